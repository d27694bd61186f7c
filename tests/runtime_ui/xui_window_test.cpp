// What the title's UI framework presents reaches the window: two buttons drawn
// through a scale-2 view transform, seen in a screenshot.

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <bit>
#include <chrono>
#include <functional>

#include "generated/default/sdk/xui/xui_framework.h"
#include "generated/default/sdk/xui/xui_inspect.h"
#include "runtime/system/gpu_plugin.h"
#include "runtime/ui/presenter.h"
#include "runtime/ui/sdl_windowed_app_context.h"
#include "runtime/ui/window.h"
#include "tests/support/plugin_window.h"
#include "tests/support/screen_pixel.h"
#include "tests/support/xui_fixture.h"

namespace {

using test::PumpFor;
using test::PumpUntil;

using namespace title::xui;

// Joins an SDL context to the fixture that supplies guest memory, game files and scenes, so that
// one test can run from a scene file to pixels on the screen.
class XuiWindow : public test::XuiFixture {
  protected:
    void SetUp() override { ASSERT_TRUE(context_.Initialize()); }
    tern::ui::SDLWindowedAppContext context_;
};

TEST_F(XuiWindow, TheFocusedButtonShowsItsFocusFillAtTheScaledPlace) {
    // Each button has its own plain and focus fill, so a pixel tells both which button it belongs
    // to and whether that button has the focus.
    WriteGameFile("two.scn",
                  "TestScene two rect=0,0,160,120\n"
                  "  Button one rect=10,10,40,30 fill=#FFFF0000 focusfill=#FF00FF00\n"
                  "  Button other rect=80,10,40,30 fill=#FF0000FF focusfill=#FFFFFF00\n");
    const uint32_t layer = NewLayer();
    const uint32_t scene = OpenScene("two.scn");
    ASSERT_NE(scene, 0u);
    ASSERT_EQ(UiNavigateFirst(guest(), layer, scene, 0), 0u);
    ASSERT_EQ(UiSetFocus(guest(), Element(scene, "one"), 0), 0u);

    test::PluginWindow shown;
    ASSERT_TRUE(test::OpenPluginWindow(context_, "keltalvane [ui test]", 320, 240, shown));
    tern::ui::Presenter* presenter = shown.presenter();
    tern::ui::Window* window = shown.window.get();
    SetUiPresenter(presenter);

    // One frame the way the front end draws a layer.
    uint32_t context_out = Alloc(4);
    // The handle comes back through guest memory, so it is read from context_out after the call.
    ASSERT_EQ(UiCreateDrawContext(context_out), 0u);
    const uint32_t context = Load32(context_out);
    uint32_t matrix = Alloc(64);
    const float scale[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // Guest memory takes 32-bit words, so each float goes in as its bit pattern: 2.0f is stored as
    // 0x40000000.
    for (int i = 0; i < 16; ++i) Store32(matrix + 4 * uint32_t(i), std::bit_cast<uint32_t>(scale[i]));
    uint32_t message = Alloc(20), block = Alloc(20);
    // Message and block are 20 bytes each. The message ends with the block's address, and the
    // block starts with the draw context, which tells the layer where to draw.
    Store32(message, 20);
    Store32(message + 12, 20);
    Store32(message + 16, block);
    Store32(block, context);
    UiRenderBegin(context, 0xFF202040);
    // Must come before the message, since the message is what makes the layer draw.
    UiSetViewTransform(context, matrix);
    UiSendMessage(guest(), layer, message);
    UiRenderEnd(context);
    UiRenderPresent(context, 0, 0, 0);
    // The list is shown with the frame the title presents next.
    presenter->SubmitGuestFrame({0.1f, 0.1f, 0.1f, 1.0f, 320, 240, {}, {}});
    ASSERT_EQ(presenter->guest_frame().ui_lists.size(), 1u);

    const uint64_t painted = presenter->painted_frame_count();
    ASSERT_TRUE(PumpUntil(context_, [&] { return presenter->painted_frame_count() > painted + 2; }));
    SDL_RaiseWindow(window->native_handle());
    auto settle = std::chrono::steady_clock::now() + std::chrono::milliseconds(150);
    while (std::chrono::steady_clock::now() < settle) context_.PumpOnce(5);
    int x = 0, y = 0;
    SDL_GetWindowPosition(window->native_handle(), &x, &y);
    test::Pixel focused{}, other{}, unscaled{}, between{};
    // Halving a point gives its place in the scene. (90, 70) becomes (45, 35), inside the first
    // button, and (230, 70) becomes (115, 35), inside the second. (15, 15) becomes (7.5, 7.5),
    // outside both, though unscaled it would hit the first. (130, 50) becomes (65, 25), in the
    // gap.
    ASSERT_TRUE(test::ScreenPixel(x + 90, y + 70, focused)) << "ImageMagick import failed";
    ASSERT_TRUE(test::ScreenPixel(x + 230, y + 70, other));
    ASSERT_TRUE(test::ScreenPixel(x + 15, y + 15, unscaled));
    ASSERT_TRUE(test::ScreenPixel(x + 130, y + 50, between));
    EXPECT_LT(focused.r, 10);
    EXPECT_GT(focused.g, 245) << "focus fill of the focused button, at twice its place";
    EXPECT_LT(focused.b, 10);
    EXPECT_LT(other.r, 10);
    EXPECT_LT(other.g, 10);
    EXPECT_GT(other.b, 245) << "plain fill of the other button";
    // The frame's own clear colour is about 26 per channel (0.1 x 255), outside 32 plus or minus
    // 3, so a match can only be the list's background.
    EXPECT_NEAR(unscaled.r, 0x20, 3) << "nothing at the unscaled place: the list's background";
    EXPECT_NEAR(unscaled.b, 0x40, 3);
    EXPECT_NEAR(between.g, 0x20, 3);

    // The presenter belongs to the local shown, so the UI side lets go of it before the test ends.
    SetUiPresenter(nullptr);
    window->SetPresenter(nullptr);
}

}  // namespace
