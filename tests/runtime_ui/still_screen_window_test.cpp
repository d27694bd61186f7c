// A still screen in a real window drawn by the GPU plugin: the main menu
// handed over again and again unchanged, as the title does once a vertical
// blank while it waits for a key, is rasterised once and shown again; the
// first frame after a key is drawn anew and shows the key's effect.

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <chrono>

#include "generated/default/core/system_services.h"
#include "generated/default/sdk/xui/xui_framework.h"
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

constexpr int kWidth = 320, kHeight = 240;

class StillScreenWindow : public test::SceneKit {
  protected:
    void SetUp() override {
        ASSERT_TRUE(context_.Initialize());
        // One design pixel per window pixel.
        const uint32_t services = Alloc(64);
        GuestPtr<SystemServices>(services)->display_width = 1280u;
        GuestPtr<SystemServices>(services)->display_height = 720u;
        Store32(system_services_data::kSystemServices, services);
        WriteScene("main.scn",
                   "MenuScene03 main rect=0,0,320,240\n"
                   "  Button PlayVersus rect=20,20,120,60 fill=#FF0000FF focusfill=#FF00FF00\n"
                   "  Button PlaySeason rect=20,120,120,60 fill=#FF0000FF focusfill=#FF00FF00\n");
        menu_ = Open("main.scn");
        ASSERT_NE(menu_, 0u);
        Show(menu_);
        for (uint32_t user = 1; user < 4; ++user) xui::UiSetFocus(guest(), 0, user);
        ASSERT_TRUE(test::OpenPluginWindow(context_, "keltalvane [still screen test]", kWidth, kHeight, shown_));
        presenter_ = shown_.presenter();
    }
    void TearDown() override {
        xui::SetUiPresenter(nullptr);
        if (shown_.window) shown_.window->SetPresenter(nullptr);
        Store32(system_services_data::kSystemServices, 0);
    }

    // One frame as the title makes it: the menu's layer drawn, then the frame
    // it belongs to handed over.
    void HandOverFrame() {
        xui::SetUiPresenter(presenter_);
        RenderUiFrame(guest(), 0);
        xui::SetUiPresenter(nullptr);
        presenter_->SubmitGuestFrame({0.1f, 0.1f, 0.1f, 1.0f, kWidth, kHeight, {}, {}});
    }
    // Keeps handing over frames until the window has shown `paints` more.
    bool ShowFrames(uint64_t paints) {
        const uint64_t target = presenter_->painted_frame_count() + paints;
        return test::PumpUntil(context_, [&] {
            HandOverFrame();
            return presenter_->painted_frame_count() >= target;
        });
    }
    // The window's pixel over a button (0 first, 1 second), read until it is `green` or a deadline passes.
    test::Pixel ButtonPixel(int button, bool green) {
        SDL_RaiseWindow(shown_.window->native_handle());
        int x = 0, y = 0;
        SDL_GetWindowPosition(shown_.window->native_handle(), &x, &y);
        test::Pixel p{};
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        do {
            context_.PumpOnce(5);
            EXPECT_TRUE(test::ScreenPixel(x + 80, y + 50 + 100 * button, p)) << "ImageMagick import failed";
        } while ((p.g > 245) != green && std::chrono::steady_clock::now() < deadline);
        return p;
    }

    tern::ui::SDLWindowedAppContext context_;
    test::PluginWindow shown_;
    tern::ui::Presenter* presenter_ = nullptr;
    uint32_t menu_ = 0;
};

TEST_F(StillScreenWindow, AnUnchangedMenuIsDrawnOnceAndAKeyShowsInTheNextFrame) {
    ASSERT_TRUE(ShowFrames(1));
    const uint64_t drawn = presenter_->rasterised_frame_count();
    ASSERT_TRUE(ShowFrames(8));
    EXPECT_EQ(presenter_->rasterised_frame_count(), drawn) << "equal frames are shown again, not drawn again";
    EXPECT_GT(ButtonPixel(0, true).g, 245) << "the focus fill over the first button, shown again";
    EXPECT_LT(ButtonPixel(1, false).g, 10);
    EXPECT_EQ(presenter_->rasterised_frame_count(), drawn);

    PressKey(0, 0x5811);  // d-pad down
    PumpKeys();
    ASSERT_EQ(FocusOf(0), Element(menu_, "PlaySeason"));
    // The first frame after the key is drawn anew; the ones after it repeat it.
    ASSERT_TRUE(ShowFrames(1));
    EXPECT_EQ(presenter_->rasterised_frame_count(), drawn + 1);
    ASSERT_TRUE(ShowFrames(8));
    EXPECT_EQ(presenter_->rasterised_frame_count(), drawn + 1);
    EXPECT_GT(ButtonPixel(1, true).g, 245) << "the focus fill over the second button after the key";
    EXPECT_LT(ButtonPixel(0, false).g, 10);
}

}  // namespace
