#pragma once
// Bitmap font files in the title's little-endian layout: a header by version
// and 16-byte glyph records.

#include <cstdint>
#include <string>
#include <vector>

namespace test {

struct FontGlyphSpec {
    uint16_t code;
    int16_t texture_x, texture_y, width, height, x_offset, advance;
};

// Header of 20 bytes (version 1), 22 (version 2) or 24 (any other version),
// then the glyph records. `count` overrides the written glyph count.
std::string FontFile(uint16_t version, int16_t line_height, int16_t top_offset,
                     const std::vector<FontGlyphSpec>& glyphs, int32_t count = -1);

}  // namespace test
