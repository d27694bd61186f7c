#pragma once
// Addresses of the constants and globals of the draw-description library, the
// bitmap fonts and the text drawing. The library pointer is the image's; the
// rest live in the graphics layer's part of the title-data region
// (0x84654000 onward), apart from the text vertex array, which is too large for
// that part and has a block of its own.

#include <cstdint>

namespace title::text_data {

// The DrawDescriptionLibrary pointer (the image's global).
inline constexpr uint32_t kDrawDescriptionLibraryPointer = 0x823aa240;

// Globals.
inline constexpr uint32_t kShaderFileCache = 0x84654000;         // 64 records of 268 bytes
inline constexpr uint32_t kFontDrawDescription = 0x84658400;     // DrawDescription pointer
inline constexpr uint32_t kEllipsisAssertDone = 0x84658404;      // byte
inline constexpr uint32_t kTextProfileSectionMade = 0x84658408;  // byte
inline constexpr uint32_t kTextProfileSection = 0x84658440;      // ProfileSection, 96 bytes
// 6144 vertices of 24 bytes (0x24000), clear of the timed-entry pool below it.
inline constexpr uint32_t kTextVertexBuffer = 0x847C0000;

// Vtables of the classes (slots filled with synthetic entries).
inline constexpr uint32_t kBitmapFontVtable = 0x846584c0;  // 4 slots
inline constexpr uint32_t kDescriptionStartHandlerVtable = 0x846584e0;
inline constexpr uint32_t kDescriptionAttributeHandlerVtable = 0x846584e8;
inline constexpr uint32_t kDescriptionEndHandlerVtable = 0x846584f0;

// Draw-description file: path, the six attribute names, the nine format keywords.
inline constexpr uint32_t kDefinitionPath = 0x84658500;
inline constexpr uint32_t kAttributeName = 0x84658580;
inline constexpr uint32_t kAttributeVertexFile = 0x84658590;
inline constexpr uint32_t kAttributePixelFile = 0x846585a0;
inline constexpr uint32_t kAttributeOptionA = 0x846585b0;
inline constexpr uint32_t kAttributeOptionB = 0x846585c0;
inline constexpr uint32_t kAttributeFormat = 0x846585d0;
inline constexpr uint32_t kFormatKeywords = 0x84658600;  // nine texts of 16 bytes each
inline constexpr uint32_t kFormatKeywordStride = 16;

// Text drawing.
inline constexpr uint32_t kTextDescriptionName = 0x846586a0;
inline constexpr uint32_t kTextProfileName = 0x846586c0;
inline constexpr uint32_t kEllipsisText = 0x846586e0;      // wide; drawn from its second unit on
inline constexpr uint32_t kColourScaleRgb = 0x84658700;    // float: c0..c2
inline constexpr uint32_t kColourScaleAlpha = 0x84658704;  // float: c3
inline constexpr uint32_t kNoEllipsisWidth = 0x84658708;   // float, never above 0
inline constexpr uint32_t kAlignFactor = 0x8465870c;       // float: centring factor

// Messages.
inline constexpr uint32_t kUnknownFormatMessage = 0x84658800;        // value
inline constexpr uint32_t kNoDescriptionMessage = 0x84658840;        // name, code
inline constexpr uint32_t kShaderCacheFullMessage = 0x84658880;      // file
inline constexpr uint32_t kTooManyDescriptionsMessage = 0x846588c0;  // name
inline constexpr uint32_t kLibraryNotEmptyMessage = 0x84658900;
inline constexpr uint32_t kDescriptionInUseMessage = 0x84658940;
inline constexpr uint32_t kShortFontMessage = 0x84658980;    // name
inline constexpr uint32_t kFontSizeMessage = 0x846589c0;     // name
inline constexpr uint32_t kTextTooLongMessage = 0x84658a00;  // units
inline constexpr uint32_t kNoEllipsisGlyphMessage = 0x84658a40;
inline constexpr uint32_t kTooManyLinesMessage = 0x84658a80;
inline constexpr uint32_t kMissingGlyphMessage = 0x84658b00;  // wide: code (twice), font name

}  // namespace title::text_data
