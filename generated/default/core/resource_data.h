#pragma once
// Guest addresses of the constants and globals of the resource objects, image
// loading, the profiler and the text sinks. Those the image gives no address
// for live in this part of the title-data region (0x84630000-0x8463FFFF).

#include <cstdint>

namespace title::resource_data {

// Resource objects.
inline constexpr uint32_t kCreateTraceFormat = 0x820195f8;
inline constexpr uint32_t kBadKindMessage = 0x820195c4;
inline constexpr uint32_t kFileDataKeptMessage = 0x8201959c;

// Globals.
inline constexpr uint32_t kProfilerState = 0x84630000;         // 652 bytes
inline constexpr uint32_t kMemoryTextSinkVtable = 0x84630300;  // 2 slots

// Image loading.
inline constexpr uint32_t kPngSuffix = 0x84630400;
inline constexpr uint32_t kJpegSuffix = 0x84630410;
inline constexpr uint32_t kDdsSuffix = 0x84630420;
inline constexpr uint32_t kPngSignature = 0x84630430;  // 4 bytes
inline constexpr uint32_t kTextureNotReleasedMessage = 0x84630440;
inline constexpr uint32_t kPngLayoutMessage = 0x84630480;
inline constexpr uint32_t kJpegComponentsMessage = 0x846304c0;
inline constexpr uint32_t kJpegDataEndedMessage = 0x84630500;
inline constexpr uint32_t kDdsMagicMessage = 0x84630540;
inline constexpr uint32_t kImageCorruptMessage = 0x84630580;
inline constexpr uint32_t kImageTooLargeMessage = 0x846305c0;
inline constexpr uint32_t kDdsTooShortMessage = 0x84630600;
inline constexpr uint32_t kTextureStillBoundMessage = 0x84630640;

// Profiler.
inline constexpr uint32_t kProfileNameTooLongMessage = 0x84630700;
inline constexpr uint32_t kProfileRegistryFullMessage = 0x84630740;
inline constexpr uint32_t kProfileStackFullMessage = 0x84630780;

// Text sinks and the text tree writer.
inline constexpr uint32_t kTextIndentUnit = 0x84630800;     // 1 character
inline constexpr uint32_t kTextCloseStartTag = 0x84630808;  // 2 characters
inline constexpr uint32_t kTextSelfClose = 0x84630810;      // 3 characters
inline constexpr uint32_t kTextSectionStartFormat = 0x84630820;
inline constexpr uint32_t kTextEntryFormat = 0x84630840;
inline constexpr uint32_t kTextEntryPrefix = 0x84630860;
inline constexpr uint32_t kTextLineEnd = 0x84630870;
inline constexpr uint32_t kTextSectionEndFormat = 0x84630880;
inline constexpr uint32_t kTextOutputRootFormat = 0x846308a0;
inline constexpr uint32_t kTextSinkOpenFailedMessage = 0x846308c0;

// Class tables of the text sink base and of FileTextSink.
inline constexpr uint32_t kTextSinkVtable = 0x82015514;
inline constexpr uint32_t kFileTextSinkVtable = 0x8201559c;

}  // namespace title::resource_data
