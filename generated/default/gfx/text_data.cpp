// Values of the draw-description library's, the fonts' and the text drawing's
// constants. The virtual tables are listed beside their functions.

#include "generated/default/gfx/text_data.h"

#include "generated/default/title_data.h"

namespace title {

namespace {

using namespace text_data;
using data_origin::C;

// Keywords sit at a fixed stride so a reader can step through them by index: Keyword(3) is
// 0x84658600 + 3 * 16 = 0x84658630. A slot holds at most 15 characters and the terminator; the
// longest here, "PNT_TB_SKIN", takes 12 bytes. Index 8 is the last one, and its slot ends at
// 0x84658690, below the description name at 0x846586a0.
constexpr uint32_t Keyword(uint32_t i) { return kFormatKeywords + i * kFormatKeywordStride; }

// Each text has to end before the next address in text_data.h: the narrow messages have 64 bytes
// each, and the longest takes 59 with its terminator. Some values are tied to code in
// text_drawing.cpp. The rgb scale is negative because PackTextColour subtracts the packed sum. The
// width used without an ellipsis must not be above 0, since the layout tests for a positive width
// to allow truncation. The ellipsis text needs its leading unit, because drawing starts at the
// second one. Keyword 13, "PCT", names the format of TextVertex.
const TitleDatum kTextData[] = {
    DatumU32("text: font draw description", kFontDrawDescription, 0, C),

    DatumText("text: definition path", kDefinitionPath, "shaders/draw_descriptions.xml", C),
    DatumText("text: attribute name", kAttributeName, "name", C),
    DatumText("text: attribute vertex file", kAttributeVertexFile, "vertexShader", C),
    DatumText("text: attribute pixel file", kAttributePixelFile, "pixelShader", C),
    DatumText("text: attribute option a", kAttributeOptionA, "vertexState", C),
    DatumText("text: attribute option b", kAttributeOptionB, "pixelState", C),
    DatumText("text: attribute format", kAttributeFormat, "format", C),
    DatumText("text: format keyword 11", Keyword(0), "PNT", C),
    DatumText("text: format keyword 13", Keyword(1), "PCT", C),
    DatumText("text: format keyword 9", Keyword(2), "PT", C),
    DatumText("text: format keyword 5", Keyword(3), "PC", C),
    DatumText("text: format keyword 0x600B", Keyword(4), "PNT_SKIN", C),
    DatumText("text: format keyword 0x180B", Keyword(5), "PNT_TB", C),
    DatumText("text: format keyword 0x780B", Keyword(6), "PNT_TB_SKIN", C),
    DatumText("text: format keyword 0x800D", Keyword(7), "PCT_EXTRA", C),
    DatumText("text: format keyword 29", Keyword(8), "PCTT", C),

    DatumText("text: text description name", kTextDescriptionName, "text", C),
    DatumText("text: profile section name", kTextProfileName, "DrawTextRun", C),
    DatumWide("text: ellipsis text", kEllipsisText, u" \u2026", C),
    DatumF32("text: colour scale rgb", kColourScaleRgb, -255.0f, C),
    DatumF32("text: colour scale alpha", kColourScaleAlpha, 255.0f, C),
    DatumF32("text: no ellipsis width", kNoEllipsisWidth, -1.0f, C),
    DatumF32("text: align factor", kAlignFactor, 0.5f, C),

    DatumText("text: unknown format message", kUnknownFormatMessage, "draw descriptions: unknown format '%s'",
              C),
    DatumText("text: no description message", kNoDescriptionMessage,
              "FindDrawDescription: no description '%s' of format 0x%x", C),
    DatumText("text: shader cache full message", kShaderCacheFullMessage,
              "shader file cache full: cannot keep '%s'", C),
    DatumText("text: too many descriptions message", kTooManyDescriptionsMessage,
              "draw descriptions: no room for '%s'", C),
    DatumText("text: library not empty message", kLibraryNotEmptyMessage,
              "draw descriptions: library not empty", C),
    DatumText("text: description in use message", kDescriptionInUseMessage,
              "draw descriptions: released while drawn with in this frame", C),
    DatumText("text: short font message", kShortFontMessage, "LoadBitmapFont: '%s' is too short", C),
    DatumText("text: font size message", kFontSizeMessage,
              "LoadBitmapFont: '%s' does not hold its glyph records", C),
    DatumText("text: text too long message", kTextTooLongMessage, "DrawTextRun: %d code units do not fit", C),
    DatumText("text: no ellipsis glyph message", kNoEllipsisGlyphMessage, "DrawTextRun: font has no ellipsis",
              C),
    DatumText("text: too many lines message", kTooManyLinesMessage, "DrawTextRun: more than 64 lines", C),
    DatumWide("text: missing glyph message", kMissingGlyphMessage,
              u"DrawTextRun: no glyph 0x%04x (%d) in font %ls\n", C),
};
TITLE_DATA_TABLE(kTextData);

}  // namespace
}  // namespace title
