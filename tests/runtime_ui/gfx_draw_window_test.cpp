// What the title draws through the graphics library is rasterised by the real
// GPU plugin in a real window: the screen is read back and compared with what
// the draws must cover, sample, order and mix.

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "generated/default/sdk/gfx/pgl_device.h"
#include "generated/default/sdk/gfx/pgl_helper.h"
#include "generated/default/sdk/gfx/pgl_present.h"
#include "runtime/ui/presenter.h"
#include "runtime/ui/sdl_windowed_app_context.h"
#include "runtime/ui/window.h"
#include "tests/support/gfx_window_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/plugin_window.h"
#include "tests/support/screen_pixel.h"
#include "tests/support/temp_dir.h"
#include "tools/demo_game/shader_files.h"

namespace {

using namespace title::pgl;

using Fixture = test::GfxWindowFixture;
constexpr int kWidth = Fixture::kWidth;
constexpr int kHeight = Fixture::kHeight;
constexpr uint32_t kBackground = Fixture::kBackground;
using Vertex = Fixture::Vertex;

constexpr const char* kFlatPixelShader = R"(pgl-shader pixel
in vec4 colour;
in vec2 uv;
void main() { out_color = c[1]; }
)";
constexpr const char* kTexturedPixelShader = R"(pgl-shader pixel
in vec4 colour;
in vec2 uv;
void main() { out_color = texture(s[0], uv); }
)";

// A place on the screen and the colour it should show there.
struct ColourProbe {
    int x, y, r, g, b;
};

class DrawsInTheWindow : public test::GfxWindowFixture {
  protected:
    static void ExpectColours(const std::vector<test::Pixel>& pixels, std::span<const ColourProbe> probes);
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(OpenDrawingWindow("keltalvane draws"));
        Constant(0, {float(kWidth), float(kHeight), 0, 0}, true);
    }
    void UseShaders(const std::string& vertex, const std::string& pixel) {
        SetVertexShader(guest(), device_, Shader(vertex, true));
        SetPixelShader(guest(), device_, Shader(pixel, false));
    }
    void SetViewportTo(uint32_t x, uint32_t y, uint32_t w, uint32_t h) {
        auto viewport = New<Viewport>();
        viewport->x = x, viewport->y = y, viewport->width = w, viewport->height = h;
        viewport->min_z = 0.0f, viewport->max_z = 1.0f;
        SetViewport(guest(), device_, viewport);
    }
    // A 64 x 64 offscreen surface of the library, colour or depth.
    uint32_t Surface64(uint32_t base, uint32_t format = kFormatA8R8G8B8) {
        auto parameters = New<SurfaceParameters>();
        parameters->surface_base = base;
        return CreateSurface(guest(), 64, 64, format, 0, parameters);
    }
    // Back on the device's own surfaces, with the whole window as the viewport.
    void BackOnTheScreen() {
        UnbindAll(guest(), device_);
        SetVertexDeclaration(guest(), device_, declaration_);
        SetViewportTo(0, 0, kWidth, kHeight);
    }
    // A texture over x0,y0 - x1,y1 of the window, its texels read at their centres.
    void ShowTexture(uint32_t texture, float x0, float y0, float x1, float y1) {
        UseShaders(kPixelSpaceVertexShader, kTexturedPixelShader);
        Constant(0, {float(kWidth), float(kHeight), 0, 0}, true);
        SetTexture(guest(), device_, 0, texture);
        EditFetchField(guest(), device_, 0, FetchField::kMagFilter, 0);
        EditFetchField(guest(), device_, 0, FetchField::kMinFilter, 0);
        DrawRect(x0, y0, x1, y1, 0.5f, 0);
    }
    // Back on the screen, a frame of one resolved texture over x0,y0 - x1,y1: the window's pixels.
    std::vector<test::Pixel> ShowResolved(uint32_t texture, float x0, float y0, float x1, float y1) {
        BackOnTheScreen();
        BeginFrame();
        ShowTexture(texture, x0, y0, x1, y1);
        ShowFrame();
        return Screen();
    }
};

bool Near(const test::Pixel& p, int r, int g, int b, int tolerance = 3) {
    return std::abs(p.r - r) <= tolerance && std::abs(p.g - g) <= tolerance && std::abs(p.b - b) <= tolerance;
}

void DrawsInTheWindow::ExpectColours(const std::vector<test::Pixel>& pixels,
                                     std::span<const ColourProbe> probes) {
    for (const ColourProbe& p : probes) {
        const test::Pixel seen = At(pixels, p.x, p.y);
        EXPECT_TRUE(Near(seen, p.r, p.g, p.b))
            << p.x << "," << p.y << " shows " << seen.r << "," << seen.g << "," << seen.b;
    }
}

// Edge functions of a triangle, evaluated at pixel centres: a pixel is covered
// when its centre is inside, and "near an edge" when it lies within a pixel of one.
struct EdgeRaster {
    std::array<std::array<float, 2>, 3> v;
    float Edge(int i, float x, float y) const {
        const auto& a = v[size_t(i)];
        const auto& b = v[size_t((i + 1) % 3)];
        return (b[0] - a[0]) * (y - a[1]) - (b[1] - a[1]) * (x - a[0]);
    }
    float Length(int i) const {
        const auto& a = v[size_t(i)];
        const auto& b = v[size_t((i + 1) % 3)];
        return std::hypot(b[0] - a[0], b[1] - a[1]);
    }
    bool Inside(int px, int py) const {
        const float x = float(px) + 0.5f, y = float(py) + 0.5f;
        const float e0 = Edge(0, x, y), e1 = Edge(1, x, y), e2 = Edge(2, x, y);
        return (e0 >= 0 && e1 >= 0 && e2 >= 0) || (e0 <= 0 && e1 <= 0 && e2 <= 0);
    }
    bool NearEdge(int px, int py) const {
        const float x = float(px) + 0.5f, y = float(py) + 0.5f;
        for (int i = 0; i < 3; ++i) {
            if (std::abs(Edge(i, x, y)) / Length(i) <= 1.0f) return true;
        }
        return false;
    }
};

TEST_F(DrawsInTheWindow, AFlatTriangleCoversThePixelsItsEdgesEnclose) {
    UseShaders(kPixelSpaceVertexShader, kFlatPixelShader);
    Constant(1, {1.0f, 0.5f, 0.0f, 1.0f}, false);
    BeginFrame();
    const EdgeRaster expected{{{{37.3f, 21.8f}, {290.6f, 60.2f}, {101.1f, 163.7f}}}};
    std::vector<Vertex> triangle;
    for (const auto& p : expected.v) triangle.push_back({p[0], p[1], 0.5f, 0, 0, 0});
    DrawTriangles(triangle);
    ShowFrame();

    const auto pixels = Screen();
    ASSERT_EQ(pixels.size(), size_t(kWidth * kHeight));
    int covered = 0, wrong = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const bool inside = expected.Inside(x, y);
            const test::Pixel p = At(pixels, x, y);
            const bool painted = Near(p, 255, 128, 0, 4);
            covered += inside;
            if (painted != inside && !expected.NearEdge(x, y)) {
                if (++wrong <= 5)
                    ADD_FAILURE() << "pixel " << x << "," << y << " is " << p.r << "," << p.g << "," << p.b
                                  << (inside ? ", not covered" : ", covered");
            }
            if (!painted && !inside) {
                EXPECT_TRUE(Near(p, 0x20, 0x20, 0x20)) << x << "," << y;
            }
        }
    }
    EXPECT_GT(covered, 10000);
    EXPECT_EQ(wrong, 0);
}

TEST_F(DrawsInTheWindow, ATexturedQuadShowsThePixelsOfItsPng) {
    // A 2 x 2 picture: red, green on top; blue, white below.
    test::TempDir dir;
    const std::string make = "cd '" + dir.path() +
                             "' && convert \\( xc:'#ff0000' xc:'#00ff00' +append \\) "
                             "\\( xc:'#0000ff' xc:'#ffffff' +append \\) -append PNG32:q.png";
    ASSERT_EQ(std::system(make.c_str()), 0) << make;
    const std::string png = test::TempDir::Read(dir / "q.png");
    const uint32_t data = Alloc(uint32_t(png.size()));
    std::memcpy(GuestToHost(data), png.data(), png.size());
    const uint32_t out = Alloc(4);
    ASSERT_EQ(helper::CreateTextureFromFileInMemory(guest(), device_, data, uint32_t(png.size()), 0, 0, 0, 0,
                                                    kFormatUnknown, 0, 0, 0, 0, 0, 0, out),
              kOk);
    SetTexture(guest(), device_, 0, Load32(out));
    EditFetchField(guest(), device_, 0, FetchField::kMagFilter, 0);  // point sampling
    EditFetchField(guest(), device_, 0, FetchField::kClampU, 2);
    EditFetchField(guest(), device_, 0, FetchField::kClampV, 2);
    UseShaders(kPixelSpaceVertexShader, kTexturedPixelShader);
    BeginFrame();
    const float x0 = 60, y0 = 20, x1 = 260, y1 = 160;
    DrawRect(x0, y0, x1, y1, 0.5f, 0);
    ShowFrame();

    const auto pixels = Screen();
    ASSERT_EQ(pixels.size(), size_t(kWidth * kHeight));
    const ColourProbe probes[] = {
        {110, 55, 255, 0, 0},      {210, 55, 0, 255, 0},       {110, 125, 0, 0, 255},
        {210, 125, 255, 255, 255}, {30, 90, 0x20, 0x20, 0x20},  // outside the quad
    };
    ExpectColours(pixels, probes);
}

TEST_F(DrawsInTheWindow, DepthAndBlendOrderAndMixTwoTriangles) {
    // Two overlapping triangles: the first red, the second blue half
    // transparent, drawn after it; the overlap shows what the states make.
    struct Case {
        const char* name;
        float first_z, second_z;
        uint32_t z_func;
        uint32_t blend, src, dest;
        std::array<int, 3> overlap;
        std::array<int, 3> first_alone;
    };
    const Case cases[] = {
        {"the nearer first hides the farther", 0.2f, 0.8f, 3, 0, 1, 0, {255, 0, 0}, {255, 0, 0}},
        {"the nearer second covers", 0.8f, 0.2f, 3, 0, 1, 0, {0, 0, 255}, {255, 0, 0}},
        {"depth always: the last drawn covers", 0.2f, 0.8f, 7, 0, 1, 0, {0, 0, 255}, {255, 0, 0}},
        {"source alpha over", 0.5f, 0.5f, 7, 1, 6, 7, {128, 0, 128}, {255, 0, 0}},
        {"additive", 0.5f, 0.5f, 7, 1, 1, 1, {255, 0x20, 255}, {255, 0x20, 0x20}},  // over the background too
    };
    UseShaders(kPixelSpaceVertexShader, kVertexColourPixelShader);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetRenderState(guest(), device_, RenderState::kZFunc, c.z_func);
        SetRenderState(guest(), device_, RenderState::kZWriteEnable, 1);
        SetRenderState(guest(), device_, RenderState::kAlphaBlendEnable, c.blend);
        SetRenderState(guest(), device_, RenderState::kSrcBlend, c.src);
        SetRenderState(guest(), device_, RenderState::kDestBlend, c.dest);
        BeginFrame();
        DrawTriangles({{20, 20, c.first_z, 0xFFFF0000, 0, 0},
                       {200, 20, c.first_z, 0xFFFF0000, 0, 0},
                       {20, 160, c.first_z, 0xFFFF0000, 0, 0}});
        DrawTriangles({{120, 20, c.second_z, 0x800000FF, 0, 0},
                       {300, 160, c.second_z, 0x800000FF, 0, 0},
                       {120, 160, c.second_z, 0x800000FF, 0, 0}});
        ShowFrame();
        const auto pixels = Screen();
        ASSERT_EQ(pixels.size(), size_t(kWidth * kHeight));
        const test::Pixel overlap = At(pixels, 130, 40);
        EXPECT_TRUE(Near(overlap, c.overlap[0], c.overlap[1], c.overlap[2], 4))
            << overlap.r << "," << overlap.g << "," << overlap.b;
        const test::Pixel first = At(pixels, 40, 40);
        EXPECT_TRUE(Near(first, c.first_alone[0], c.first_alone[1], c.first_alone[2], 4))
            << "the first alone: " << first.r << "," << first.g << "," << first.b;
    }
}

// The window's depth is at the far plane as each frame begins, cleared or
// not: a far square drawn where the last frame drew a near one shows.
TEST_F(DrawsInTheWindow, TheWindowsDepthStartsEachFrameAtTheFarPlane) {
    UseShaders(kPixelSpaceVertexShader, kVertexColourPixelShader);
    SetRenderState(guest(), device_, RenderState::kZFunc, 3);
    SetRenderState(guest(), device_, RenderState::kZWriteEnable, 1);
    BeginFrame();
    DrawRect(100, 40, 200, 140, 0.2f, 0xFFFF0000);
    ShowFrame();
    // No clear this time.
    DrawRect(100, 40, 200, 140, 0.8f, 0xFF00FF00);
    ShowFrame();
    const auto pixels = Screen();
    ASSERT_EQ(pixels.size(), size_t(kWidth * kHeight));
    const test::Pixel square = At(pixels, 150, 90);
    EXPECT_TRUE(Near(square, 0, 255, 0)) << square.r << "," << square.g << "," << square.b;
}

// Two whole clears in a row of one surface: what the second clears takes its
// values, what only the first clears keeps the first's.
TEST_F(DrawsInTheWindow, AClearRightAfterAClearTakesOverOnlyWhatItClears) {
    const uint32_t surface = Surface64(600u), depth = Surface64(700u, kFormatD24S8);
    ASSERT_NE(surface, 0u);
    ASSERT_NE(depth, 0u);
    const uint32_t picture = CreateTexture(guest(), 64, 64, 1, 1, 1, kFormatA8R8G8B8, 0, 3);
    SetRenderTarget(guest(), device_, 0, surface);
    SetDepthStencilSurface(guest(), device_, depth);
    UseShaders(kPixelSpaceVertexShader, kVertexColourPixelShader);
    Constant(0, {64.0f, 64.0f, 0, 0}, true);
    SetRenderState(guest(), device_, RenderState::kZFunc, 3);
    // Red at the near plane, then the depth alone at the far plane.
    Clear(guest(), device_, 0, 0, 0x11, 0xFFFF0000, 0.0f, 0);
    Clear(guest(), device_, 0, 0, 0x10, 0xFF0000FF, 1.0f, 0);
    DrawRect(0, 0, 32, 64, 0.5f, 0xFF00FF00);
    Resolve(guest(), device_, 0, 0, picture, 0, 0, 0, 0, 0.0f, 0, 0);

    const auto pixels = ShowResolved(picture, 100, 40, 164, 104);
    ASSERT_EQ(pixels.size(), size_t(kWidth * kHeight));
    const test::Pixel drawn = At(pixels, 110, 72), cleared = At(pixels, 154, 72);
    EXPECT_TRUE(Near(drawn, 0, 255, 0))
        << "past the far depth: " << drawn.r << "," << drawn.g << "," << drawn.b;
    EXPECT_TRUE(Near(cleared, 255, 0, 0))
        << "the first clear's colour: " << cleared.r << "," << cleared.g << "," << cleared.b;
}

TEST_F(DrawsInTheWindow, ABlobInAnotherFormIsRefusedOnceAndDrawsNothing) {
    test::LogCapture log;
    // What a console compiler makes: binary words, no stage header.
    const std::string compiled("\x10\x2A\x11\x00\x00\x00\x01\x5C\x00\x00\x00\x00", 12);
    const uint32_t refused = Shader(compiled, true);
    SetVertexShader(guest(), device_, refused);
    SetPixelShader(guest(), device_, Shader(kFlatPixelShader, false));
    Constant(1, {1.0f, 1.0f, 1.0f, 1.0f}, false);
    for (int frame = 0; frame < 2; ++frame) {
        BeginFrame();
        DrawTriangles({{20, 20, 0.5f, 0, 0, 0}, {300, 20, 0.5f, 0, 0, 0}, {20, 160, 0.5f, 0, 0, 0}});
        ShowFrame();
    }
    const auto pixels = Screen();
    ASSERT_EQ(pixels.size(), size_t(kWidth * kHeight));
    EXPECT_TRUE(std::all_of(pixels.begin(), pixels.end(), [](const test::Pixel& p) {
        return Near(p, 0x20, 0x20, 0x20);
    })) << "nothing of the refused draw shows";
    int refusals = 0;
    for (const std::string& line : log.Texts("core")) {
        if (line.find("refused") != std::string::npos) {
            ++refusals;
            EXPECT_NE(line.find("vertex shader"), std::string::npos) << line;
        }
    }
    EXPECT_EQ(refusals, 1) << "one line for the shader, however many frames use it";
}

TEST_F(DrawsInTheWindow, AShaderFileThatDoesNotCompileIsNamedOnceHoweverOftenItIsLoaded) {
    test::LogCapture log;
    const std::string broken = "pgl-shader pixel\nvoid main() { out_color = vec4(1.0) +; }\n";
    SetVertexShader(guest(), device_, Shader(kPixelSpaceVertexShader, true));
    // The file loaded twice (two scenes ask for it) makes two shaders of one blob.
    for (int load = 0; load < 2; ++load) {
        const uint32_t pixel = Shader(broken, false);
        SetShaderFile(pixel, "shaders/broken.psh");
        SetPixelShader(guest(), device_, pixel);
        BeginFrame();
        DrawTriangles({{20, 20, 0.5f, 0, 0, 0}, {300, 20, 0.5f, 0, 0, 0}, {20, 160, 0.5f, 0, 0, 0}});
        ShowFrame();
    }
    std::vector<std::string> naming;
    for (const std::string& line : log.Texts("core")) {
        if (line.find("shaders/broken.psh") != std::string::npos) naming.push_back(line);
    }
    ASSERT_EQ(naming.size(), 1u);
    EXPECT_NE(naming[0].find("GPU: shaders/broken.psh: pixel shader"), std::string::npos) << naming[0];
    EXPECT_NE(naming[0].find("refused, it does not compile: "), std::string::npos) << naming[0];
}

TEST_F(DrawsInTheWindow, EveryDemoGameShaderIsTakenAndDraws) {
    test::LogCapture log;
    // The title's matrix registers hold identity: positions are clip space.
    for (uint32_t row = 0; row < 4; ++row) {
        std::array<float, 4> r{};
        r[row] = 1.0f;
        Constant(77 + row, r, true);
    }
    for (const auto& d : demo_game::DemoDrawDescriptions()) {
        SCOPED_TRACE(d.name);
        const std::string vs = demo_game::ShaderFileText(d.vertex_shader);
        const std::string ps = demo_game::ShaderFileText(d.pixel_shader);
        ASSERT_FALSE(vs.empty());
        ASSERT_FALSE(ps.empty());
        UseShaders(vs, ps);
        BeginFrame();
        DrawTriangles({{-0.8f, -0.8f, 0.5f, 0xFF00FF00, 0, 0},
                       {0.8f, -0.8f, 0.5f, 0xFF00FF00, 0, 0},
                       {0.0f, 0.8f, 0.5f, 0xFF00FF00, 0, 0}});
        ShowFrame();
        if (d.vertex_shader == "shaders/colour.vsh") {
            const auto pixels = Screen();
            ASSERT_EQ(pixels.size(), size_t(kWidth * kHeight));
            const test::Pixel centre = At(pixels, kWidth / 2, kHeight / 2);
            EXPECT_TRUE(Near(centre, 0, 255, 0)) << centre.r << "," << centre.g << "," << centre.b;
        }
    }
    for (const std::string& line : log.Texts("core")) {
        EXPECT_EQ(line.find("refused"), std::string::npos) << line;
        EXPECT_EQ(line.find("do not link"), std::string::npos) << line;
    }
}

// Textured vertices drawn by their format alone (the figures' floor marks and
// name labels, the loading images) get the first description of that format.
// Their callers set the world, view and projection registers and leave the
// object matrix as the last placed model had it: the shader places them by
// the former.
TEST_F(DrawsInTheWindow, TexturedVerticesAskedForByFormatArePlacedByWorldViewAndProjection) {
    const auto& all = demo_game::DemoDrawDescriptions();
    const auto by_format =
        std::find_if(all.begin(), all.end(), [](const auto& d) { return d.format == "PCT"; });
    ASSERT_NE(by_format, all.end());
    test::TempDir dir;
    const std::string make = "cd '" + dir.path() + "' && convert xc:'#ffffff' PNG32:w.png";
    ASSERT_EQ(std::system(make.c_str()), 0) << make;
    const std::string png = test::TempDir::Read(dir / "w.png");
    const uint32_t data = Alloc(uint32_t(png.size()));
    std::memcpy(GuestToHost(data), png.data(), png.size());
    const uint32_t out = Alloc(4);
    ASSERT_EQ(helper::CreateTextureFromFileInMemory(guest(), device_, data, uint32_t(png.size()), 0, 0, 0, 0,
                                                    kFormatUnknown, 0, 0, 0, 0, 0, 0, out),
              kOk);
    SetTexture(guest(), device_, 0, Load32(out));
    // World, view and projection: identity, so positions are clip space; the
    // object matrix: nothing placed yet.
    for (uint32_t row = 0; row < 12; ++row) {
        std::array<float, 4> r{};
        r[row % 4] = 1.0f;
        Constant(row, r, true);
    }
    for (uint32_t row = 77; row < 81; ++row) Constant(row, {0, 0, 0, 0}, true);
    UseShaders(demo_game::ShaderFileText(by_format->vertex_shader),
               demo_game::ShaderFileText(by_format->pixel_shader));
    BeginFrame();
    DrawTriangles({{-0.6f, -0.6f, 0.5f, 0xFF00FF00, 0, 0},
                   {0.6f, -0.6f, 0.5f, 0xFF00FF00, 1, 0},
                   {0.0f, 0.6f, 0.5f, 0xFF00FF00, 0.5f, 1}});
    ShowFrame();
    const auto pixels = Screen();
    ASSERT_EQ(pixels.size(), size_t(kWidth * kHeight));
    const test::Pixel centre = At(pixels, kWidth / 2, kHeight / 2);
    EXPECT_TRUE(Near(centre, 0, 255, 0))
        << by_format->name << ": " << centre.r << "," << centre.g << "," << centre.b;
}

// Sprites (markers, icons, screen-facing particles): four corners at one
// world point, each with its corner offset in world units. The demo's sprite
// shader puts the point through the world and view registers, adds the
// offset there and projects: the square keeps its world size at its depth,
// whatever the last placed object left in the combined matrix.
TEST_F(DrawsInTheWindow, TheSpriteShaderExpandsCornerOffsetsAtTheirWorldSize) {
    std::string vs, ps;
    for (const auto& d : demo_game::DemoDrawDescriptions()) {
        if (d.name == "particle") vs = demo_game::ShaderFileText(d.vertex_shader);
    }
    ASSERT_FALSE(vs.empty());
    UseShaders(vs, kVertexColourPixelShader);
    const std::array<VertexElement, 5> elements = {{
        {0, 0, kTypeFloat3, 0, kUsagePosition, 0, 0},
        {0, 12, kTypeColor, 0, kUsageColor, 0, 0},
        {0, 16, kTypeFloat2, 0, kUsageTexCoord, 0, 0},
        {0, 24, kTypeFloat2, 0, kUsageTexCoord, 1, 0},
        {kEndStream, 0, kTypeUnused, 0, 0, 0, 0},
    }};
    const uint32_t table = Alloc(sizeof(elements));
    std::memcpy(GuestToHost(table), elements.data(), sizeof(elements));
    SetVertexDeclaration(guest(), device_, CreateVertexDeclaration(guest(), device_, table));
    const auto matrix = [&](uint32_t first, const std::array<float, 16>& m) {
        for (uint32_t row = 0; row < 4; ++row)
            Constant(first + row, {m[4 * row], m[4 * row + 1], m[4 * row + 2], m[4 * row + 3]}, true);
    };
    // World: identity. View: the camera 10 units behind the point. Projection:
    // x scale 2, y scale 2 x 320 / 180 (square pixels), depth 1 to 100.
    matrix(0, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    matrix(4, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 10, 1});
    const float n = 1, f = 100;
    matrix(8,
           {2, 0, 0, 0, 0, 2.0f * kWidth / kHeight, 0, 0, 0, 0, f / (f - n), 1, 0, 0, -n * f / (f - n), 0});
    // A placed object's combined matrix, scaled and moved: not the sprite's.
    matrix(77, {40, 0, 0, 0, 0, 40, 0, 0, 0, 0, 1, 0, 5, 5, 0, 1});

    BeginFrame();
    // Corner offsets of one world unit: at depth 10 the half-size is
    // 2 / 10 of half the width, 32 pixels.
    const float corners[6][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};
    const uint32_t at = Alloc(6 * 32);
    for (uint32_t i = 0; i < 6; ++i) {
        const uint32_t v = at + 32 * i;
        StoreF32(v, 0), StoreF32(v + 4, 0), StoreF32(v + 8, 0);
        Store32(v + 12, 0xFF00FF00);
        StoreF32(v + 16, 0), StoreF32(v + 20, 0);
        StoreF32(v + 24, corners[i][0]), StoreF32(v + 28, corners[i][1]);
    }
    DrawPrimitiveUP(guest(), device_, kPrimitiveTriangleList, 6, at, 32);
    ShowFrame();

    const auto pixels = Screen();
    ASSERT_EQ(pixels.size(), size_t(kWidth * kHeight));
    int green = 0, left = kWidth, right = 0, top = kHeight, bottom = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            if (!Near(At(pixels, x, y), 0, 255, 0, 8)) continue;
            ++green;
            left = std::min(left, x), right = std::max(right, x);
            top = std::min(top, y), bottom = std::max(bottom, y);
        }
    }
    ASSERT_GT(green, 0) << "the sprite is drawn";
    EXPECT_NEAR(left, 128, 1);
    EXPECT_NEAR(right, 191, 1);
    EXPECT_NEAR(top, 58, 1);
    EXPECT_NEAR(bottom, 121, 1);
    EXPECT_NEAR(green, 64 * 64, 2 * 64 * 2) << "a filled square";
}

TEST_F(DrawsInTheWindow, WhatIsDrawnOffscreenAndResolvedIsSampledTheRightWayUp) {
    UseShaders(kPixelSpaceVertexShader, kVertexColourPixelShader);
    // A 64 x 64 surface: green, with its upper left half red.
    const uint32_t surface = Surface64(600u);
    ASSERT_NE(surface, 0u);
    const uint32_t picture = CreateTexture(guest(), 64, 64, 1, 1, 1, kFormatA8R8G8B8, 0, 3);
    SetRenderTarget(guest(), device_, 0, surface);
    SetDepthStencilSurface(guest(), device_, 0);
    Constant(0, {64.0f, 64.0f, 0, 0}, true);
    Clear(guest(), device_, 0, 0, 0x01, 0xFF00FF00, 1.0f, 0);
    DrawTriangles(
        {{0, 0, 0.5f, 0xFFFF0000, 0, 0}, {64, 0, 0.5f, 0xFFFF0000, 0, 0}, {0, 64, 0.5f, 0xFFFF0000, 0, 0}});
    Resolve(guest(), device_, 0, 0, picture, 0, 0, 0, 0, 0.0f, 0, 0);

    // Back on the device's own surfaces: the picture on a quad.
    const auto pixels = ShowResolved(picture, 100, 30, 220, 150);
    ASSERT_EQ(pixels.size(), size_t(kWidth * kHeight));
    const test::Pixel upper_left = At(pixels, 115, 45), lower_right = At(pixels, 205, 135);
    EXPECT_TRUE(Near(upper_left, 255, 0, 0)) << upper_left.r << "," << upper_left.g << "," << upper_left.b;
    EXPECT_TRUE(Near(lower_right, 0, 255, 0))
        << lower_right.r << "," << lower_right.g << "," << lower_right.b;
    EXPECT_TRUE(Near(At(pixels, 40, 90), 0x20, 0x20, 0x20)) << "outside the quad";
}

class OffscreenPasses : public DrawsInTheWindow {
  protected:
    void ClearRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t argb) {
        const uint32_t rect = Alloc(16);
        const int32_t values[4] = {x0, y0, x1, y1};
        for (uint32_t i = 0; i < 4; ++i) Store32(rect + 4 * i, uint32_t(values[i]));
        Clear(guest(), device_, 1, rect, 0x01, argb, 1.0f, 0);
    }
    // One pass drawn at (x, y) of the bound target, in a 64 x 64 square: a
    // green square with its upper left quarter cleared blue, its lower half
    // drawn red through a viewport, then with culling on a white triangle
    // turning one way in the upper right quarter and a yellow one turning the
    // other way in the lower left.
    // On the screen the squares are drawn, not cleared: a colour clear of the
    // screen is the window's background.
    void Pass(uint32_t x, uint32_t y, bool clears) {
        UseShaders(kPixelSpaceVertexShader, kVertexColourPixelShader);
        Constant(0, {64.0f, 64.0f, 0, 0}, true);
        if (clears) {
            ClearRect(int32_t(x), int32_t(y), int32_t(x) + 64, int32_t(y) + 64, 0xFF00FF00);
            ClearRect(int32_t(x), int32_t(y), int32_t(x) + 32, int32_t(y) + 32, 0xFF0000FF);
        } else {
            SetViewportTo(x, y, 64, 64);
            DrawRect(0, 0, 64, 64, 0.5f, 0xFF00FF00);
            DrawRect(0, 0, 32, 32, 0.5f, 0xFF0000FF);
        }
        SetViewportTo(x, y + 32, 64, 32);
        DrawRect(0, 0, 64, 64, 0.5f, 0xFFFF0000);
        SetViewportTo(x, y, 64, 64);
        SetRenderState(guest(), device_, RenderState::kCullMode, 2);
        DrawTriangles({{32, 0, 0.5f, 0xFFFFFFFF, 0, 0},
                       {64, 0, 0.5f, 0xFFFFFFFF, 0, 0},
                       {64, 32, 0.5f, 0xFFFFFFFF, 0, 0}});
        DrawTriangles({{0, 32, 0.5f, 0xFFFFFF00, 0, 0},
                       {0, 64, 0.5f, 0xFFFFFF00, 0, 0},
                       {32, 64, 0.5f, 0xFFFFFF00, 0, 0}});
        SetRenderState(guest(), device_, RenderState::kCullMode, 0);
    }
};

// Offscreen surfaces may be drawn another way up than the window: a pass
// drawn offscreen and resolved shows its viewport, clear rectangles and culled
// triangles where the same pass drawn on the screen shows them.
TEST_F(OffscreenPasses, APassResolvedFromASurfaceMatchesThePassDrawnOnTheScreen) {
    const uint32_t surface = Surface64(600u);
    ASSERT_NE(surface, 0u);
    const uint32_t picture = CreateTexture(guest(), 64, 64, 1, 1, 1, kFormatA8R8G8B8, 0, 3);
    SetRenderTarget(guest(), device_, 0, surface);
    SetDepthStencilSurface(guest(), device_, 0);
    Pass(0, 0, true);
    Resolve(guest(), device_, 0, 0, picture, 0, 0, 0, 0, 0.0f, 0, 0);

    BackOnTheScreen();
    BeginFrame();
    Pass(200, 40, false);
    SetViewportTo(0, 0, kWidth, kHeight);
    ShowTexture(picture, 100, 40, 164, 104);
    ShowFrame();

    const auto pixels = Screen();
    ASSERT_EQ(pixels.size(), size_t(kWidth * kHeight));
    struct Probe {
        int x, y;
        const char* what;
    };
    const Probe probes[] = {{8, 8, "cleared rectangle"}, {40, 24, "upper right, below the white triangle"},
                            {56, 8, "white triangle"},   {8, 56, "yellow triangle"},
                            {24, 40, "viewport's half"}, {56, 56, "viewport's half, right"}};
    for (const Probe& p : probes) {
        const test::Pixel offscreen = At(pixels, 100 + p.x, 40 + p.y),
                          screen = At(pixels, 200 + p.x, 40 + p.y);
        EXPECT_TRUE(Near(offscreen, screen.r, screen.g, screen.b))
            << p.what << ": offscreen " << offscreen.r << "," << offscreen.g << "," << offscreen.b
            << ", screen " << screen.r << "," << screen.g << "," << screen.b;
    }
    EXPECT_TRUE(Near(At(pixels, 108, 48), 0, 0, 255)) << "the clear rectangle, upper left";
    EXPECT_TRUE(Near(At(pixels, 140, 64), 0, 255, 0)) << "the rest of the upper half";
    EXPECT_TRUE(Near(At(pixels, 156, 96), 255, 0, 0)) << "the viewport's half, below";
    // Culling keeps exactly one of the two turns.
    const bool white = Near(At(pixels, 256, 48), 255, 255, 255),
               yellow = Near(At(pixels, 208, 96), 255, 255, 0);
    EXPECT_NE(white, yellow) << "one triangle culled";
}

// A surface drawn on again after a resolve, without a clear, still holds what
// it held; the texture resolved first keeps the first picture.
TEST_F(OffscreenPasses, ASurfaceDrawnAgainAfterItsResolveKeepsItsPictureAndTheFirstTextureKeepsItsOwn) {
    const uint32_t surface = Surface64(600u);
    ASSERT_NE(surface, 0u);
    const uint32_t first = CreateTexture(guest(), 64, 64, 1, 1, 1, kFormatA8R8G8B8, 0, 3);
    const uint32_t second = CreateTexture(guest(), 64, 64, 1, 1, 1, kFormatA8R8G8B8, 0, 3);
    SetRenderTarget(guest(), device_, 0, surface);
    SetDepthStencilSurface(guest(), device_, 0);
    UseShaders(kPixelSpaceVertexShader, kVertexColourPixelShader);
    Constant(0, {64.0f, 64.0f, 0, 0}, true);
    Clear(guest(), device_, 0, 0, 0x01, 0xFF00FF00, 1.0f, 0);
    DrawRect(0, 0, 32, 32, 0.5f, 0xFFFF0000);
    Resolve(guest(), device_, 0, 0, first, 0, 0, 0, 0, 0.0f, 0, 0);
    DrawRect(32, 32, 64, 64, 0.5f, 0xFF0000FF);
    Resolve(guest(), device_, 0, 0, second, 0, 0, 0, 0, 0.0f, 0, 0);

    BackOnTheScreen();
    BeginFrame();
    ShowTexture(first, 100, 40, 164, 104);
    ShowTexture(second, 200, 40, 264, 104);
    ShowFrame();

    const auto pixels = Screen();
    ASSERT_EQ(pixels.size(), size_t(kWidth * kHeight));
    const ColourProbe probes[] = {
        {108, 48, 255, 0, 0}, {156, 96, 0, 255, 0}, {108, 96, 0, 255, 0},  // the first picture
        {208, 48, 255, 0, 0}, {256, 96, 0, 0, 255}, {208, 96, 0, 255, 0},  // the second, drawn over the first
    };
    ExpectColours(pixels, probes);
}

}  // namespace
