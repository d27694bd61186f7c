/*
 * Drives the graphics library from a test and reads the result back from the real screen.
 * OpenDrawingWindow comes first, since it makes the device, front buffer and vertex declaration
 * the other helpers use. A test then makes shaders and constants, calls BeginFrame, draws, and
 * calls ShowFrame before Screen copies the window's pixels. Arguments passed by address are first
 * written into guest memory.
 */
#include "tests/support/gfx_window_fixture.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>

#include "generated/default/sdk/gfx/pgl_device.h"
#include "generated/default/sdk/gfx/pgl_present.h"
#include "runtime/ui/presenter.h"
#include "runtime/ui/sdl_windowed_app_context.h"
#include "runtime/ui/window.h"

namespace test {

using namespace title::pgl;

// The reference binds to the object the pointer owns, so owned_context_ must stay declared before
// context_.
GfxWindowFixture::GfxWindowFixture()
    : owned_context_(std::make_unique<tern::ui::SDLWindowedAppContext>()), context_(*owned_context_) {}

// Defined here because the header only forward-declares the context type, and unique_ptr needs the
// complete type to delete it.
GfxWindowFixture::~GfxWindowFixture() = default;

// A failed ASSERT returns from this method alone, so the calling test goes on unless it checks for
// a fatal failure itself.
void GfxWindowFixture::OpenDrawingWindow(const char* title) {
    ASSERT_TRUE(context_.Initialize());
    ASSERT_TRUE(OpenPluginWindow(context_, title, kWidth, kHeight, shown_));
    SendFramesTo(shown_.presenter());
    auto pp = New<PresentParameters>();
    pp->back_buffer_width = uint32_t(kWidth);
    pp->back_buffer_height = uint32_t(kHeight);
    pp->back_buffer_format = kFormatA8R8G8B8;
    pp->enable_auto_depth_stencil = 1u;
    pp->auto_depth_stencil_format = kFormatD24S8;
    const uint32_t out = Alloc(4);
    ASSERT_EQ(CreateDevice(guest(), 0, 1, 0, 1, pp, out), kOk);
    device_ = Load32(out);
    front_ = CreateTexture(guest(), kWidth, kHeight, 1, 1, 0, kFormatFrontBuffer, 0, 3);
    // The offsets 0, 12 and 16 describe the 24-byte vertex that DrawTriangles writes; the two must
    // change together.
    const std::array<VertexElement, 4> elements = {{
        {0, 0, kTypeFloat3, 0, kUsagePosition, 0, 0},
        {0, 12, kTypeColor, 0, kUsageColor, 0, 0},
        {0, 16, kTypeFloat2, 0, kUsageTexCoord, 0, 0},
        {kEndStream, 0, kTypeUnused, 0, 0, 0, 0},
    }};
    const uint32_t at = Alloc(sizeof(elements));
    std::memcpy(GuestToHost(at), elements.data(), sizeof(elements));
    declaration_ = CreateVertexDeclaration(guest(), device_, at);
    AcquireThreadOwnership(guest(), device_);
    SetVertexDeclaration(guest(), device_, declaration_);
}

void GfxWindowFixture::TearDown() {
    // Frames stop going to the presenter before the window lets go of it. The window is null when
    // opening it failed, and the library is reset in either case.
    SetFrameSink(nullptr);
    if (shown_.window) {
        shown_.window->SetPresenter(nullptr);
        shown_.window->Close();
    }
    ResetLibrary();
}

uint32_t GfxWindowFixture::Shader(const std::string& blob, bool vertex) {
    const uint32_t at = Alloc(uint32_t(blob.size()));
    std::memcpy(GuestToHost(at), blob.data(), blob.size());
    return vertex ? CreateVertexShader(guest(), device_, at, uint32_t(blob.size()))
                  : CreatePixelShader(guest(), device_, at, uint32_t(blob.size()));
}

void GfxWindowFixture::Constant(uint32_t reg, std::array<float, 4> value, bool vertex) {
    const uint32_t at = Alloc(16);
    for (int i = 0; i < 4; ++i) StoreF32(at + 4 * i, value[size_t(i)]);
    (vertex ? SetVertexShaderConstantF : SetPixelShaderConstantF)(guest(), device_, reg, at, 1, ~0ull);
}

// A vertex takes 24 bytes: 12 of position, 4 of colour, 8 of texture coordinates. Six vertices
// thus need 144 bytes, and the second starts at byte 24. Fields go through the Store helpers
// because the library reads them as guest data.
void GfxWindowFixture::DrawTriangles(const std::vector<Vertex>& vertices) {
    const uint32_t at = Alloc(uint32_t(vertices.size() * 24));
    for (size_t i = 0; i < vertices.size(); ++i) {
        const Vertex& v = vertices[i];
        const uint32_t p = at + uint32_t(i * 24);
        StoreF32(p, v.x), StoreF32(p + 4, v.y), StoreF32(p + 8, v.z);
        Store32(p + 12, v.argb);
        StoreF32(p + 16, v.u), StoreF32(p + 20, v.v);
    }
    DrawPrimitiveUP(guest(), device_, kPrimitiveTriangleList, uint32_t(vertices.size()), at, 24);
}

// Both triangles share the diagonal from (x0, y0) to (x1, y1), so six vertices cover the four
// corners.
void GfxWindowFixture::DrawRect(float x0, float y0, float x1, float y1, float z, uint32_t argb) {
    DrawTriangles({{x0, y0, z, argb, 0, 0},
                   {x1, y0, z, argb, 1, 0},
                   {x1, y1, z, argb, 1, 1},
                   {x0, y0, z, argb, 0, 0},
                   {x1, y1, z, argb, 1, 1},
                   {x0, y1, z, argb, 0, 1}});
}

void GfxWindowFixture::BeginFrame() { Clear(guest(), device_, 0, 0, 0x31, kBackground, 1.0f, 0); }

void GfxWindowFixture::ShowFrame() {
    Resolve(guest(), device_, 0x100, 0, front_, 0, 0, 0, 0, 0.0f, 0, 0);
    // The count is taken before presenting, so paints caused by this frame are included in the
    // wait. From a count of 5 the wait ends at 8.
    const uint64_t painted = shown_.presenter()->painted_frame_count();
    CallPresent(guest(), device_, front_, 0);
    ASSERT_TRUE(PumpUntil(context_, [&] { return shown_.presenter()->painted_frame_count() > painted + 2; }));
    // Screen captures an area of the desktop, so a window covering this one would end up in the
    // pixels.
    SDL_RaiseWindow(shown_.window->native_handle());
    PumpFor(context_, std::chrono::milliseconds(150));
}

std::vector<Pixel> GfxWindowFixture::Screen() {
    int x = 0, y = 0;
    SDL_GetWindowPosition(shown_.window->native_handle(), &x, &y);
    std::vector<Pixel> pixels;
    EXPECT_TRUE(ScreenArea(x, y, kWidth, kHeight, pixels)) << "ImageMagick import failed";
    return pixels;
}

// Rows are kWidth pixels long: (10, 2) is element 2 * 320 + 10 = 650. The coordinates must lie
// inside the window and the capture must have succeeded.
Pixel GfxWindowFixture::At(const std::vector<Pixel>& pixels, int x, int y) {
    return pixels[size_t(y) * kWidth + size_t(x)];
}

}  // namespace test
