/*
 * Assembles a font file in memory, appending 16-bit little-endian fields to a filler start; the
 * version decides how many header fields come before the glyph records.
 */
#include "tests/support/font_file_writer.h"

namespace test {
namespace {

void PutLE16(std::string& out, int32_t value) {
    out.push_back(char(value & 0xFF));
    out.push_back(char((value >> 8) & 0xFF));
}

}  // namespace

std::string FontFile(uint16_t version, int16_t line_height, int16_t top_offset,
                     const std::vector<FontGlyphSpec>& glyphs, int32_t count) {
    std::string out(8, 'F');
    PutLE16(out, version);
    // Zero counts as an override too. Only this field changes, so a count of 500 with two glyphs
    // still writes two records.
    PutLE16(out, count >= 0 ? count : int32_t(glyphs.size()));
    for (int i = 0; i < 3; ++i) PutLE16(out, 0);
    PutLE16(out, line_height);
    if (version != 1) PutLE16(out, top_offset);
    if (version != 1 && version != 2) PutLE16(out, 7);
    for (const auto& glyph : glyphs) {
        // Eight fields of two bytes make the 16-byte record, so their order is the layout.
        for (int32_t field :
             {int32_t(glyph.code), 0, int32_t(glyph.texture_x), int32_t(glyph.texture_y),
              int32_t(glyph.width), int32_t(glyph.height), int32_t(glyph.x_offset), int32_t(glyph.advance)}) {
            PutLE16(out, field);
        }
    }
    return out;
}

}  // namespace test
