// A frame the title draws reaches the real window: a clear resolved into the
// front buffer and presented through the function table is shown by the GPU
// plugin's presenter (read back from the screen).

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "generated/default/sdk/gfx/pgl_device.h"
#include "generated/default/sdk/gfx/pgl_present.h"
#include "runtime/system/gpu_plugin.h"
#include "runtime/ui/presenter.h"
#include "runtime/ui/sdl_windowed_app_context.h"
#include "runtime/ui/window.h"
#include "tests/support/guest_fixture.h"
#include "tests/support/plugin_window.h"
#include "tests/support/screen_pixel.h"

namespace {

using test::PumpFor;
using test::PumpUntil;

using namespace title::pgl;

// Drives one guest frame from device creation to the desktop and checks it at two points. First
// the presenter's frame count and frame size show that the present handed the picture over. Then,
// once the host window has repainted, a pixel captured from the screen shows that the picture was
// painted. The event loop has to be pumped between the two, since painting is waited for
// separately from the present.
class PresentToWindow : public test::GuestFixture {};

TEST_F(PresentToWindow, TheClearColourOfAPresentedFrameIsOnTheScreen) {
    tern::ui::SDLWindowedAppContext context;
    ASSERT_TRUE(context.Initialize());
    test::PluginWindow shown;
    ASSERT_TRUE(test::OpenPluginWindow(context, "keltalvane present", 320, 180, shown));
    tern::ui::Presenter* presenter = shown.presenter();
    tern::ui::Window* window = shown.window.get();
    SendFramesTo(presenter);

    // What the title does for one frame, through the library.
    auto pp = New<PresentParameters>();
    pp->back_buffer_width = 1280u;
    pp->back_buffer_height = 720u;
    pp->back_buffer_format = kFormatA8R8G8B8;
    pp->auto_depth_stencil_format = kFormatD24S8;
    const uint32_t device_out = Alloc(4);
    ASSERT_EQ(CreateDevice(guest(), 0, 1, 0, 1, pp, device_out), kOk);
    // CreateDevice returns a status; the device handle comes back through the four guest bytes at
    // device_out.
    const uint32_t device = Load32(device_out);
    const uint32_t front = CreateTexture(guest(), 1280, 720, 1, 1, 0, kFormatFrontBuffer, 0, 3);
    AcquireThreadOwnership(guest(), device);
    Clear(guest(), device, 0, 0, 0x1F, 0xFF336699, 1.0f, 0);
    Resolve(guest(), device, 0x100, 0, front, 0, 0, 0, 0, 0.0f, 0, 0);
    const uint64_t frames_before = presenter->guest_frame_count();
    CallPresent(guest(), device, front, 0);
    ReleaseThreadOwnership(guest(), device);
    // Checked before any pumping, so the present itself must deliver exactly one frame.
    EXPECT_EQ(presenter->guest_frame_count(), frames_before + 1);
    tern::ui::GuestFrame frame = presenter->guest_frame();
    EXPECT_EQ(frame.width, 1280u);
    EXPECT_EQ(frame.height, 720u);

    const uint64_t painted = presenter->painted_frame_count();
    // Holds only after at least three further paints: from a count of 5, it waits for 8.
    ASSERT_TRUE(PumpUntil(context, [&] { return presenter->painted_frame_count() > painted + 2; }));
    // The capture reads the desktop, so a window lying on top would supply the pixel instead.
    SDL_RaiseWindow(window->native_handle());
    PumpFor(context, std::chrono::milliseconds(150));
    int x = 0, y = 0;
    SDL_GetWindowPosition(window->native_handle(), &x, &y);
    test::Pixel rgb{};
    // Offset (160, 90) is the middle of the 320 x 180 window.
    ASSERT_TRUE(test::ScreenPixel(x + 160, y + 90, rgb)) << "ImageMagick import failed";
    // The clear colour 0xFF336699 is alpha, red, green, blue; red 0x33 is 51, so 48 to 54 passes.
    EXPECT_NEAR(rgb.r, 0x33, 3);
    EXPECT_NEAR(rgb.g, 0x66, 3);
    EXPECT_NEAR(rgb.b, 0x99, 3);

    // The sink is cleared while the presenter still exists, as `shown` is local to this test.
    SetFrameSink(nullptr);
    window->SetPresenter(nullptr);
    window->Close();
}

}  // namespace
