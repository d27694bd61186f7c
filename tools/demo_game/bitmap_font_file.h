#pragma once
// Bitmap font files in the title's little-endian layout: a header by version
// and 16-byte glyph records, each placing one code unit's rectangle of the
// font's texture (the companion image of the same name with ".dds").

#include <cstdint>
#include <string>
#include <vector>

namespace demo_game {

struct BitmapGlyph {
    uint16_t code;
    int16_t texture_x, texture_y, width, height, x_offset, advance;
};

// Header of 20 bytes (version 1), 22 (version 2) or 24 (any other version),
// then the glyph records. `count` overrides the written glyph count.
std::string BitmapFontFile(uint16_t version, int16_t line_height, int16_t top_offset,
                           const std::vector<BitmapGlyph>& glyphs, int32_t count = -1);

// A font rasterised from a TrueType file: the .fnt bytes and its texture.
struct RasterFont {
    std::string font_file;
    std::string texture;  // DDS, white glyphs whose alpha is their coverage
    int16_t line_height = 0, top_offset = 0;
    std::vector<BitmapGlyph> glyphs;  // as written, in file order
};

// The printable ASCII characters of `ttf_bytes` at `pixel_height`, packed
// into a `texture_width` wide texture. Throws std::runtime_error when the
// typeface cannot be read or the glyphs do not fit.
RasterFont RasteriseFont(const std::string& ttf_bytes, int pixel_height, int texture_width = 512);

// The game's bitmap fonts by path without extension ("fonts/label",
// "fonts/main"), made from the demo's body typeface.
struct NamedRasterFont {
    std::string path;
    std::string reader;
    RasterFont font;
};
std::vector<NamedRasterFont> DemoBitmapFonts();

}  // namespace demo_game
