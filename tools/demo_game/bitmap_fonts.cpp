// The title's bitmap fonts: the name labels over the figures
// ("fonts/label.fnt") and the render manager's shared font
// ("fonts/main.fnt"), each with its texture beside it, rasterised from the
// demo's body typeface.

#include <algorithm>
#include <fstream>
#include <stdexcept>
#include <string>

#include "tools/demo_game/bitmap_font_file.h"
#include "tools/demo_game/dds_image.h"
#include "tools/demo_game/demo_game.h"

// The TrueType rasteriser that comes with the UI library's headers; its
// functions stay private to this file.
#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <imgui/imstb_truetype.h>

namespace demo_game {

namespace {

void PutLe16(std::string& out, int32_t value) {
    out.push_back(char(value & 0xFF));
    out.push_back(char((value >> 8) & 0xFF));
}

constexpr uint16_t kFontVersion = 3;
constexpr int kFirstCode = 32, kLastCode = 126;
constexpr int kPadding = 1;  // texels between glyphs, so that filtering keeps them apart

std::string ReadFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error(std::string("demo game: cannot read ") + path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

std::string BitmapFontFile(uint16_t version, int16_t line_height, int16_t top_offset,
                           const std::vector<BitmapGlyph>& glyphs, int32_t count) {
    std::string out(8, 'F');
    PutLe16(out, version);
    PutLe16(out, count >= 0 ? count : int32_t(glyphs.size()));
    for (int i = 0; i < 3; ++i) PutLe16(out, 0);
    PutLe16(out, line_height);
    if (version != 1) PutLe16(out, top_offset);
    if (version != 1 && version != 2) PutLe16(out, 7);
    for (const BitmapGlyph& glyph : glyphs) {
        for (int32_t field : {int32_t(glyph.code), 0, int32_t(glyph.texture_x), int32_t(glyph.texture_y),
                              int32_t(glyph.width), int32_t(glyph.height), int32_t(glyph.x_offset),
                              int32_t(glyph.advance)}) {
            PutLe16(out, field);
        }
    }
    return out;
}

RasterFont RasteriseFont(const std::string& ttf_bytes, int pixel_height, int texture_width) {
    stbtt_fontinfo face;
    const auto* data = reinterpret_cast<const unsigned char*>(ttf_bytes.data());
    if (ttf_bytes.empty() || stbtt_GetFontOffsetForIndex(data, 0) < 0 || !stbtt_InitFont(&face, data, 0))
        throw std::runtime_error("bitmap font: the typeface cannot be read");
    const float scale = stbtt_ScaleForPixelHeight(&face, float(pixel_height));
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&face, &ascent, &descent, &gap);
    const int baseline = int(float(ascent) * scale + 0.5f);
    const int line_height = int(float(ascent - descent) * scale + 0.5f);
    const int cell_height = line_height + kPadding;

    // Every glyph is a cell of the full line height, so a glyph's top is the
    // line's top and the pen line lies `baseline` rows below it.
    std::vector<BitmapGlyph> glyphs;
    std::vector<std::vector<unsigned char>> coverage;
    int x = 0, y = 0;
    for (int code = kFirstCode; code <= kLastCode; ++code) {
        int advance = 0, bearing = 0, x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        stbtt_GetCodepointHMetrics(&face, code, &advance, &bearing);
        stbtt_GetCodepointBitmapBox(&face, code, scale, scale, &x0, &y0, &x1, &y1);
        const int width = std::max(x1 - x0, 1);
        if (x + width > texture_width) {
            x = 0;
            y += cell_height;
        }
        BitmapGlyph glyph{uint16_t(code), int16_t(x),     int16_t(y), int16_t(width), int16_t(line_height),
                          int16_t(-x0),   int16_t(int(float(advance) * scale + 0.5f))};
        std::vector<unsigned char> cell(size_t(width) * line_height, 0);
        const int top = baseline + y0;  // rows of the glyph's box below the line's top
        if (x1 > x0 && y1 > y0 && top >= 0 && top + (y1 - y0) <= line_height)
            stbtt_MakeCodepointBitmap(&face, cell.data() + size_t(top) * width, x1 - x0, y1 - y0, width, scale,
                                      scale, code);
        glyphs.push_back(glyph);
        coverage.push_back(std::move(cell));
        x += width + kPadding;
    }
    int texture_height = 1;
    while (texture_height < y + cell_height) texture_height *= 2;
    if (texture_height > 4096) throw std::runtime_error("bitmap font: the glyphs do not fit the texture");

    std::vector<uint32_t> pixels(size_t(texture_width) * texture_height, 0x00FFFFFFu);
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const BitmapGlyph& g = glyphs[i];
        for (int row = 0; row < g.height; ++row) {
            for (int column = 0; column < g.width; ++column) {
                const uint32_t alpha = coverage[i][size_t(row) * g.width + column];
                pixels[size_t(g.texture_y + row) * texture_width + g.texture_x + column] = alpha << 24 | 0xFFFFFFu;
            }
        }
    }
    return {BitmapFontFile(kFontVersion, int16_t(line_height), int16_t(baseline), glyphs),
            DdsPixels(uint32_t(texture_width), uint32_t(texture_height), pixels), int16_t(line_height),
            int16_t(baseline), glyphs};
}

std::vector<NamedRasterFont> DemoBitmapFonts() {
    const std::string typeface = ReadFile(KEL_DEMO_BODY_FONT);
    return {
        {"fonts/label", "the name labels over the figures in a match", RasteriseFont(typeface, 24)},
        {"fonts/main", "the render manager's shared font", RasteriseFont(typeface, 32)},
        {"fonts/card", "the controls card of the match's loading screen", RasteriseFont(typeface, 26)},
    };
}

void WriteBitmapFonts(DemoGameWriter& out) {
    for (const NamedRasterFont& named : DemoBitmapFonts()) {
        out.Put(named.path + ".fnt", named.font.font_file, named.reader);
        out.Put(named.path + ".dds", named.font.texture, "the texture of the bitmap font beside it");
    }
}

}  // namespace demo_game
