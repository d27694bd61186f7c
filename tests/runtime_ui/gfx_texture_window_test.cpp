// Every texture format the title makes is sampled right by the real GPU
// plugin in a real window, and a tiled pass drawn offscreen, resolved and
// drawn again shows what it drew. The expected texels are decoded here, in
// floating point, apart from the library's own readings.

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "generated/default/sdk/gfx/pgl_device.h"
#include "generated/default/sdk/gfx/pgl_present.h"
#include "runtime/ui/presenter.h"
#include "runtime/ui/sdl_windowed_app_context.h"
#include "runtime/ui/window.h"
#include "tests/support/gfx_window_fixture.h"
#include "tests/support/plugin_window.h"
#include "tests/support/screen_pixel.h"

namespace gfx_texture_window_test {

using namespace title::pgl;

using Fixture = test::GfxWindowFixture;
constexpr int kWidth = Fixture::kWidth;
constexpr int kHeight = Fixture::kHeight;
constexpr uint32_t kBackground = Fixture::kBackground;
using Vertex = Fixture::Vertex;

constexpr const char* kTexelColourPixelShader = R"(pgl-shader pixel
in vec4 colour;
in vec2 uv;
void main() { out_color = vec4(texture(s[0], uv).rgb, 1.0); }
)";
// The texel's alpha as grey, so that the screen shows it.
constexpr const char* kTexelAlphaPixelShader = R"(pgl-shader pixel
in vec4 colour;
in vec2 uv;
void main() { out_color = vec4(vec3(texture(s[0], uv).a), 1.0); }
)";

// Every texture here is 8 x 4 texels: two 4 x 4 blocks side by side.
constexpr uint32_t kTexelsWide = 8, kTexelsHigh = 4, kTexelPixels = 16;

struct Rgba {
    int r, g, b, a;
};

int Expand(uint32_t value, uint32_t bits) {
    return int(std::lround(double(value) * 255.0 / double((1u << bits) - 1)));
}

// A 5:6:5 colour as floats 0..255.
std::array<double, 3> Colour565(uint32_t v) {
    return {double(v >> 11) * 255.0 / 31.0, double((v >> 5) & 63) * 255.0 / 63.0,
            double(v & 31) * 255.0 / 31.0};
}

// A colour block's 16 texels; `one_bit_alpha` lets c0 <= c1 mean three
// colours and a transparent black.
std::array<Rgba, 16> DecodeColourBlock(uint16_t c0, uint16_t c1, uint32_t indices, bool one_bit_alpha) {
    const auto a = Colour565(c0), b = Colour565(c1);
    std::array<std::array<double, 4>, 4> palette{};
    const bool four = !one_bit_alpha || c0 > c1;
    for (int k = 0; k < 3; ++k) {
        palette[0][k] = a[k];
        palette[1][k] = b[k];
        palette[2][k] = four ? (2 * a[k] + b[k]) / 3 : (a[k] + b[k]) / 2;
        palette[3][k] = four ? (a[k] + 2 * b[k]) / 3 : 0;
    }
    palette[0][3] = palette[1][3] = palette[2][3] = 255;
    palette[3][3] = four ? 255 : 0;
    std::array<Rgba, 16> out{};
    for (int i = 0; i < 16; ++i) {
        const auto& p = palette[(indices >> (2 * i)) & 3];
        out[size_t(i)] = {int(std::lround(p[0])), int(std::lround(p[1])), int(std::lround(p[2])),
                          int(std::lround(p[3]))};
    }
    return out;
}

void PutLE16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v)), out.push_back(uint8_t(v >> 8));
}
void PutLE32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

// Two-bit indices of a block, texel k taking pick(k).
template <typename Pick>
uint32_t Indices(Pick pick) {
    uint32_t bits = 0;
    for (uint32_t k = 0; k < 16; ++k) bits |= (pick(k) & 3u) << (2 * k);
    return bits;
}

// A texture's guest bytes and the texels they must show, row by row.
struct Pattern {
    const char* name;
    uint32_t format;
    std::vector<uint8_t> bytes;
    std::vector<Rgba> texels;
};

// Texel (x, y) of a block grid, block b's texel k.
size_t BlockTexel(uint32_t block, uint32_t k) { return size_t(k / 4) * kTexelsWide + block * 4 + k % 4; }

Pattern Uncompressed(const char* name, uint32_t format) {
    Pattern p{name, format, {}, std::vector<Rgba>(kTexelsWide * kTexelsHigh)};
    for (uint32_t i = 0; i < kTexelsWide * kTexelsHigh; ++i) {
        Rgba& t = p.texels[i];
        if (format == kFormatA8R8G8B8) {
            const uint8_t argb[4] = {uint8_t(255 - i * 7), uint8_t(i * 8), uint8_t(255 - i * 5),
                                     uint8_t(i * 37)};
            p.bytes.insert(p.bytes.end(), argb, argb + 4);
            t = {argb[1], argb[2], argb[3], argb[0]};
        } else if (format == kFormatR5G6B5) {
            const uint32_t v = (i * 2117 + 0x1234) & 0xFFFF;
            p.bytes.push_back(uint8_t(v >> 8)), p.bytes.push_back(uint8_t(v));
            t = {Expand(v >> 11, 5), Expand((v >> 5) & 63, 6), Expand(v & 31, 5), 255};
        } else if (format == kFormatA1R5G5B5) {
            const uint32_t v = ((i * 3001 + 0x4321) & 0x7FFF) | (i % 3 == 0 ? 0x8000 : 0);
            p.bytes.push_back(uint8_t(v >> 8)), p.bytes.push_back(uint8_t(v));
            t = {Expand((v >> 10) & 31, 5), Expand((v >> 5) & 31, 5), Expand(v & 31, 5), (v >> 15) ? 255 : 0};
        } else {  // L8
            const int l = int(i * 8 + 3);
            p.bytes.push_back(uint8_t(l));
            t = {l, l, l, 255};
        }
    }
    return p;
}

// Two colour blocks: the first with c0 > c1, the second with c0 <= c1 (three
// colours and transparent black in DXT1, still four in DXT3 and DXT5).
struct ColourBlock {
    uint16_t c0, c1;
    uint32_t indices;
};
const ColourBlock kColourBlocks[2] = {
    {0xF800, 0x001F, Indices([](uint32_t k) { return k + k / 4; })},
    {0x07E0, 0xFFE0, Indices([](uint32_t k) { return k * 3; })},
};

Pattern Dxt1() {
    Pattern p{"DXT1", kFormatDxt1, {}, std::vector<Rgba>(kTexelsWide * kTexelsHigh)};
    for (uint32_t b = 0; b < 2; ++b) {
        const ColourBlock& c = kColourBlocks[b];
        PutLE16(p.bytes, c.c0), PutLE16(p.bytes, c.c1), PutLE32(p.bytes, c.indices);
        const auto texels = DecodeColourBlock(c.c0, c.c1, c.indices, true);
        for (uint32_t k = 0; k < 16; ++k) p.texels[BlockTexel(b, k)] = texels[k];
    }
    return p;
}

Pattern Dxt3() {
    Pattern p{"DXT3", kFormatDxt3, {}, std::vector<Rgba>(kTexelsWide * kTexelsHigh)};
    for (uint32_t b = 0; b < 2; ++b) {
        uint64_t alpha_bits = 0;
        for (uint32_t k = 0; k < 16; ++k) alpha_bits |= uint64_t(b == 0 ? k : 15 - k) << (4 * k);
        for (int i = 0; i < 8; ++i) p.bytes.push_back(uint8_t(alpha_bits >> (8 * i)));
        const ColourBlock& c = kColourBlocks[b];
        PutLE16(p.bytes, c.c0), PutLE16(p.bytes, c.c1), PutLE32(p.bytes, c.indices);
        auto texels = DecodeColourBlock(c.c0, c.c1, c.indices, false);
        for (uint32_t k = 0; k < 16; ++k) {
            texels[k].a = Expand((alpha_bits >> (4 * k)) & 15, 4);
            p.texels[BlockTexel(b, k)] = texels[k];
        }
    }
    return p;
}

Pattern Dxt5() {
    Pattern p{"DXT5", kFormatDxt5, {}, std::vector<Rgba>(kTexelsWide * kTexelsHigh)};
    // The first block interpolates eight alphas, the second six with 0 and 255.
    const uint8_t ends[2][2] = {{240, 16}, {32, 200}};
    for (uint32_t b = 0; b < 2; ++b) {
        const double a0 = ends[b][0], a1 = ends[b][1];
        double alphas[8] = {a0, a1};
        if (a0 > a1) {
            for (int i = 1; i < 7; ++i) alphas[i + 1] = ((7 - i) * a0 + i * a1) / 7;
        } else {
            for (int i = 1; i < 5; ++i) alphas[i + 1] = ((5 - i) * a0 + i * a1) / 5;
            alphas[6] = 0, alphas[7] = 255;
        }
        uint64_t index_bits = 0;
        for (uint32_t k = 0; k < 16; ++k) index_bits |= uint64_t(b == 0 ? k % 8 : (k * 5) % 8) << (3 * k);
        p.bytes.push_back(ends[b][0]), p.bytes.push_back(ends[b][1]);
        for (int i = 0; i < 6; ++i) p.bytes.push_back(uint8_t(index_bits >> (8 * i)));
        const ColourBlock& c = kColourBlocks[b];
        PutLE16(p.bytes, c.c0), PutLE16(p.bytes, c.c1), PutLE32(p.bytes, c.indices);
        auto texels = DecodeColourBlock(c.c0, c.c1, c.indices, false);
        for (uint32_t k = 0; k < 16; ++k) {
            texels[k].a = int(std::lround(alphas[(index_bits >> (3 * k)) & 7]));
            p.texels[BlockTexel(b, k)] = texels[k];
        }
    }
    return p;
}

class TexturesInTheWindow : public test::GfxWindowFixture {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(OpenDrawingWindow("keltalvane textures"));
        vertex_shader_ = Shader(kPixelSpaceVertexShader, true);
    }
    void UsePixelShader(const std::string& blob) {
        SetVertexShader(guest(), device_, vertex_shader_);
        SetPixelShader(guest(), device_, Shader(blob, false));
    }
    void TargetSize(float width, float height) {
        const uint32_t at = Alloc(16);
        const float value[4] = {width, height, 0, 0};
        for (int i = 0; i < 4; ++i) StoreF32(at + 4 * i, value[i]);
        SetVertexShaderConstantF(guest(), device_, 0, at, 1, ~0ull);
    }
    // Texels read at their centres, not mixed with their neighbours.
    void PointSampling(uint32_t stage) {
        EditFetchField(guest(), device_, stage, FetchField::kMagFilter, 0);
        EditFetchField(guest(), device_, stage, FetchField::kMinFilter, 0);
        EditFetchField(guest(), device_, stage, FetchField::kClampU, 2);
        EditFetchField(guest(), device_, stage, FetchField::kClampV, 2);
    }
    uint32_t TextureWith(uint32_t format, const std::vector<uint8_t>& bytes) {
        const uint32_t texture = CreateTexture(guest(), kTexelsWide, kTexelsHigh, 1, 1, 0, format, 0, 0);
        EXPECT_NE(texture, 0u);
        const uint32_t locked = Alloc(8);
        EXPECT_EQ(LockTextureRect(guest(), texture, 0, locked, 0, 0), kOk);
        std::memcpy(GuestToHost(Load32(locked + 4)), bytes.data(), bytes.size());
        UnlockTextureRect(guest(), texture, 0);
        return texture;
    }

    uint32_t vertex_shader_ = 0;
};

bool Near(const test::Pixel& p, int r, int g, int b, int tolerance) {
    return std::abs(p.r - r) <= tolerance && std::abs(p.g - g) <= tolerance && std::abs(p.b - b) <= tolerance;
}

std::string Show(const test::Pixel& p) {
    return std::to_string(p.r) + "," + std::to_string(p.g) + "," + std::to_string(p.b);
}

TEST_F(TexturesInTheWindow, EveryFormatShowsItsTexelsAtTheirCentres) {
    const Pattern patterns[] = {
        Uncompressed("A8R8G8B8", kFormatA8R8G8B8),
        Uncompressed("R5G6B5", kFormatR5G6B5),
        Uncompressed("A1R5G5B5", kFormatA1R5G5B5),
        Uncompressed("L8", kFormatL8),
        Dxt1(),
        Dxt3(),
        Dxt5(),
    };
    // The colours on the left, the alphas as grey on the right.
    constexpr float kColourX = 24, kAlphaX = 168, kTop = 40;
    constexpr float kQuadWidth = kTexelsWide * kTexelPixels, kQuadHeight = kTexelsHigh * kTexelPixels;
    for (const Pattern& pattern : patterns) {
        SCOPED_TRACE(pattern.name);
        SetVertexDeclaration(guest(), device_, declaration_);
        TargetSize(float(kWidth), float(kHeight));
        SetTexture(guest(), device_, 0, TextureWith(pattern.format, pattern.bytes));
        PointSampling(0);
        BeginFrame();
        UsePixelShader(kTexelColourPixelShader);
        DrawRect(kColourX, kTop, kColourX + kQuadWidth, kTop + kQuadHeight, 0.5f, 0);
        UsePixelShader(kTexelAlphaPixelShader);
        DrawRect(kAlphaX, kTop, kAlphaX + kQuadWidth, kTop + kQuadHeight, 0.5f, 0);
        ShowFrame();

        const auto pixels = Screen();
        ASSERT_EQ(pixels.size(), size_t(kWidth * kHeight));
        int wrong = 0;
        for (uint32_t ty = 0; ty < kTexelsHigh; ++ty) {
            for (uint32_t tx = 0; tx < kTexelsWide; ++tx) {
                const Rgba& want = pattern.texels[ty * kTexelsWide + tx];
                const int y = int(kTop) + int(ty * kTexelPixels + kTexelPixels / 2);
                const test::Pixel colour =
                    At(pixels, int(kColourX) + int(tx * kTexelPixels + kTexelPixels / 2), y);
                const test::Pixel alpha =
                    At(pixels, int(kAlphaX) + int(tx * kTexelPixels + kTexelPixels / 2), y);
                if (!Near(colour, want.r, want.g, want.b, 3) && ++wrong <= 4)
                    ADD_FAILURE() << "texel " << tx << "," << ty << " shows " << Show(colour) << ", not "
                                  << want.r << "," << want.g << "," << want.b;
                if (!Near(alpha, want.a, want.a, want.a, 3) && ++wrong <= 4)
                    ADD_FAILURE() << "texel " << tx << "," << ty << " has alpha " << alpha.r << ", not "
                                  << want.a;
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

// A pass drawn in tiles is drawn once over the whole surface: the tiled begin
// starts its depth at the far plane (as the single-tile pass's depth clear
// does), and the tiled end's resolve is what a later draw samples.
TEST_F(TexturesInTheWindow, ATiledPassResolvedIntoATextureIsDrawnAgainWhole) {
    auto colour_parameters = New<SurfaceParameters>();
    colour_parameters->surface_base = 600u;
    const uint32_t tile_colour = CreateSurface(guest(), 64, 64, kFormatA8R8G8B8, 0, colour_parameters);
    auto depth_parameters = New<SurfaceParameters>();
    depth_parameters->surface_base = 700u;
    const uint32_t tile_depth = CreateSurface(guest(), 64, 64, kFormatD24S8, 0, depth_parameters);
    ASSERT_NE(tile_colour, 0u);
    ASSERT_NE(tile_depth, 0u);
    const uint32_t picture = CreateTexture(guest(), 64, 64, 1, 1, 1, kFormatA8R8G8B8, 0, 3);

    SetRenderTarget(guest(), device_, 0, tile_colour);
    SetDepthStencilSurface(guest(), device_, tile_depth);
    TargetSize(64.0f, 64.0f);
    // Depth left at the near plane: only a tiled begin that resets it lets anything through.
    Clear(guest(), device_, 0, 0, 0x31, 0xFF0000FF, 0.0f, 0);
    const uint32_t tiles = Alloc(32);
    const uint32_t rects[8] = {0, 0, 64, 32, 0, 32, 64, 64};
    for (uint32_t i = 0; i < 8; ++i) Store32(tiles + 4 * i, rects[i]);
    BeginTiling(guest(), device_, 0, 2, tiles, 0, 1.0f, 0);
    UsePixelShader(kVertexColourPixelShader);
    // A near red triangle over the upper left half, then a far green square
    // that the depth test keeps out of it; both cross the line between the tiles.
    DrawTriangles(
        {{0, 0, 0.2f, 0xFFFF0000, 0, 0}, {64, 0, 0.2f, 0xFFFF0000, 0, 0}, {0, 64, 0.2f, 0xFFFF0000, 0, 0}});
    DrawRect(0, 0, 64, 64, 0.8f, 0xFF00FF00);
    ASSERT_EQ(EndTiling(guest(), device_, 0x300, 0, picture, 0, 1.0f, 0, 0), kOk);

    UnbindAll(guest(), device_);
    SetVertexDeclaration(guest(), device_, declaration_);
    TargetSize(float(kWidth), float(kHeight));
    SetTexture(guest(), device_, 0, picture);
    PointSampling(0);
    BeginFrame();
    UsePixelShader(kTexelColourPixelShader);
    DrawRect(96, 26, 224, 154, 0.5f, 0);
    ShowFrame();

    const auto pixels = Screen();
    ASSERT_EQ(pixels.size(), size_t(kWidth * kHeight));
    // Two texture pixels a screen pixel: sampled away from the diagonal, in both tiles.
    struct Probe {
        int x, y;
        int r, g, b;
    };
    const Probe probes[] = {
        {110, 40, 255, 0, 0},   // upper left, upper tile
        {104, 120, 255, 0, 0},  // left, lower tile
        {210, 40, 0, 255, 0},   // upper right, upper tile
        {200, 140, 0, 255, 0},  // lower right, lower tile
        {40, 90, 0x20, 0x20, 0x20},
    };
    for (const Probe& p : probes) {
        const test::Pixel got = At(pixels, p.x, p.y);
        EXPECT_TRUE(Near(got, p.r, p.g, p.b, 3)) << p.x << "," << p.y << " shows " << Show(got);
    }
}

// A Present of the front buffer with nothing resolved into it since (the
// frames drawn while the title waits for its loader) shows the last picture again.
TEST_F(TexturesInTheWindow, APresentWithoutAResolveShowsTheFrontBufferAsItWas) {
    SetVertexDeclaration(guest(), device_, declaration_);
    TargetSize(float(kWidth), float(kHeight));
    UsePixelShader(kVertexColourPixelShader);
    BeginFrame();
    DrawRect(60, 40, 200, 140, 0.5f, 0xFFFF0000);
    ShowFrame();
    for (int frame = 0; frame < 2; ++frame) {
        const uint64_t painted = shown_.presenter()->painted_frame_count();
        CallPresent(guest(), device_, front_, 0);
        ASSERT_TRUE(test::PumpUntil(context_,
                                    [&] { return shown_.presenter()->painted_frame_count() > painted + 2; }));
    }
    test::PumpFor(context_, std::chrono::milliseconds(150));

    const auto pixels = Screen();
    ASSERT_EQ(pixels.size(), size_t(kWidth * kHeight));
    EXPECT_TRUE(Near(At(pixels, 130, 90), 255, 0, 0, 3)) << Show(At(pixels, 130, 90));
    EXPECT_TRUE(Near(At(pixels, 20, 20), 0x20, 0x20, 0x20, 3)) << Show(At(pixels, 20, 20));
}

}  // namespace gfx_texture_window_test
