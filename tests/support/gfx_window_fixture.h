#pragma once
// A small window drawn by the real GPU plugin, with a graphics-library device
// presenting into it: what the window tests of the title's recorded draws set
// up, draw with and read back.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/guest_fixture.h"
#include "tests/support/plugin_window.h"
#include "tests/support/screen_pixel.h"

namespace tern::ui {
class SDLWindowedAppContext;
}

namespace test {

class GfxWindowFixture : public GuestFixture {
  public:
    static constexpr int kWidth = 320;
    static constexpr int kHeight = 180;
    static constexpr uint32_t kBackground = 0xFF202020;

    // Positions in target pixels (y down) and depth; vertex register 0 holds
    // the target's size.
    static constexpr const char* kPixelSpaceVertexShader = R"(pgl-shader vertex
out vec4 colour;
out vec2 uv;
void main() {
    vec2 ndc = in_position.xy / c[0].xy * vec2(2.0, -2.0) + vec2(-1.0, 1.0);
    gl_Position = vec4(ndc, in_position.z * 2.0 - 1.0, 1.0);
    colour = in_color;
    uv = in_texcoord0;
}
)";
    static constexpr const char* kVertexColourPixelShader = R"(pgl-shader pixel
in vec4 colour;
in vec2 uv;
void main() { out_color = colour; }
)";

    // One vertex of the declaration every draw here uses.
    struct Vertex {
        float x, y, z;
        uint32_t argb;
        float u, v;
    };

    GfxWindowFixture();
    ~GfxWindowFixture() override;

  protected:
    // Opens the window and a device (colour and depth) drawing into it, with
    // the position, colour and texture-coordinate declaration set.
    void OpenDrawingWindow(const char* title);
    void TearDown() override;

    uint32_t Shader(const std::string& blob, bool vertex);
    void Constant(uint32_t reg, std::array<float, 4> value, bool vertex);
    void DrawTriangles(const std::vector<Vertex>& vertices);
    // A rectangle of two triangles, textured corner to corner.
    void DrawRect(float x0, float y0, float x1, float y1, float z, uint32_t argb);
    void BeginFrame();
    // Resolves into the front buffer, presents it and waits until the window
    // has painted it a few times.
    void ShowFrame();
    // The window's pixels, row by row.
    std::vector<Pixel> Screen();
    static Pixel At(const std::vector<Pixel>& pixels, int x, int y);

    std::unique_ptr<tern::ui::SDLWindowedAppContext> owned_context_;
    tern::ui::SDLWindowedAppContext& context_;
    PluginWindow shown_;
    uint32_t device_ = 0, front_ = 0, declaration_ = 0;
};

}  // namespace test
