// The main menu in a real window: after one pad-down the focus fill shows on
// the second button and the plain fill on the first, as the front end draws
// its layer and the frame carries the list to the GPU plugin's presenter.

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <chrono>

#include "generated/default/core/system_services.h"
#include "generated/default/sdk/xui/xui_framework.h"
#include "generated/default/sdk/xui/xui_types.h"
#include "generated/default/ui/ui_scene_files.h"
#include "generated/default/ui/ui_system.h"
#include "runtime/ui/presenter.h"
#include "runtime/ui/sdl_windowed_app_context.h"
#include "runtime/ui/window.h"
#include "tests/support/plugin_window.h"
#include "tests/support/scene_kit.h"
#include "tests/support/screen_pixel.h"

namespace {

using namespace title;

class MainMenuWindow : public test::SceneKit {
  protected:
    void SetUp() override { ASSERT_TRUE(context_.Initialize()); }
    tern::ui::SDLWindowedAppContext context_;
};

TEST_F(MainMenuWindow, OnePadDownMovesTheFocusFillToTheSecondButton) {
    // The services give the display size the front end scales its layers to:
    // one design pixel per window pixel (with no graphics device the display
    // counts as widescreen).
    const uint32_t services = Alloc(64);
    GuestPtr<SystemServices>(services)->display_width = 1280u;
    GuestPtr<SystemServices>(services)->display_height = 720u;
    Store32(system_services_data::kSystemServices, services);
    WriteScene("main.scn",
               "MenuScene03 main rect=0,0,320,240\n"
               "  Button PlayVersus rect=20,20,120,60 fill=#FF0000FF focusfill=#FF00FF00\n"
               "  Button PlaySeason rect=20,120,120,60 fill=#FF0000FF focusfill=#FF00FF00\n");
    const uint32_t menu = Open("main.scn");
    ASSERT_NE(menu, 0u);
    Show(menu);
    // Coming in, the menu took every user's focus (on its first button); only
    // controller 0 plays here, so the others let go of it.
    ASSERT_EQ(FocusOf(0), Element(menu, "PlayVersus"));
    for (uint32_t user = 1; user < 4; ++user) xui::UiSetFocus(guest(), 0, user);

    test::PluginWindow shown;
    ASSERT_TRUE(test::OpenPluginWindow(context_, "keltalvane [main menu test]", 320, 240, shown));
    tern::ui::Presenter* presenter = shown.presenter();
    tern::ui::Window* window = shown.window.get();
    xui::SetUiPresenter(presenter);

    PressKey(0, 0x5811);  // d-pad down
    PumpKeys();
    EXPECT_EQ(FocusOf(0), Element(menu, "PlaySeason"));
    // The menu's layer, as the front end draws it, then the frame it belongs to.
    RenderUiFrame(guest(), 0);
    presenter->SubmitGuestFrame({0.1f, 0.1f, 0.1f, 1.0f, 320, 240, {}, {}});
    const uint64_t painted = presenter->painted_frame_count();
    ASSERT_TRUE(test::PumpUntil(context_, [&] { return presenter->painted_frame_count() > painted + 2; }));
    SDL_RaiseWindow(window->native_handle());
    // The window manager may take a moment to put the raised window on top:
    // read until the second button shows a fill, within a deadline.
    int x = 0, y = 0;
    SDL_GetWindowPosition(window->native_handle(), &x, &y);
    test::Pixel first{}, second{};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    do {
        context_.PumpOnce(5);
        ASSERT_TRUE(test::ScreenPixel(x + 80, y + 50, first)) << "ImageMagick import failed";
        ASSERT_TRUE(test::ScreenPixel(x + 80, y + 150, second));
    } while (second.g < 245 && std::chrono::steady_clock::now() < deadline);
    EXPECT_LT(second.r, 10);
    EXPECT_GT(second.g, 245) << "the focus fill over the second button";
    EXPECT_LT(second.b, 10);
    EXPECT_LT(first.r, 10);
    EXPECT_LT(first.g, 10);
    EXPECT_GT(first.b, 245) << "the plain fill over the first button";

    xui::SetUiPresenter(nullptr);
    window->SetPresenter(nullptr);
    Store32(system_services_data::kSystemServices, 0);
}

}  // namespace
