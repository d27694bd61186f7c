// The framework application in the test process: the runtime-construction
// failures that need no game, and a tear-down after a failed start.

#include "ternglue/share/ternglue/tern_app.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "generated/default/image_info.h"
#include "runtime/runtime.h"
#include "runtime/ui/message_box.h"
#include "runtime/ui/sdl_windowed_app_context.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_dir.h"

namespace {

class BareApp final : public tern::TernApp {
  public:
    using tern::TernApp::TernApp;
    void OnShutdown() override { ++shutdowns; }
    int shutdowns = 0;
};

class TernAppTest : public ::testing::Test {
  protected:
    TernAppTest() { tern::SetMessageBoxesHeadless(true); }
    ~TernAppTest() override { tern::SetMessageBoxesHeadless(false); }

    bool Logged(const std::string& text) const {
        auto lines = log_.Texts("core");
        return std::find(lines.begin(), lines.end(), text) != lines.end();
    }

    tern::ui::SDLWindowedAppContext context_;
    test::LogCapture log_;
    test::TempDir dir_;
};

TEST_F(TernAppTest, GameRootNotGivenIsRefusedBeforeAnyRuntimeExists) {
    BareApp app(context_, "bare", title::MakeImageInfo());
    EXPECT_FALSE(app.ConstructRuntime(tern::PathConfig{}));
    EXPECT_TRUE(Logged("--game_data_root was not provided."));
    EXPECT_EQ(app.runtime(), nullptr);
    // Nothing was made, so the tear-down has only its hook and the binds to do.
    app.OnDestroy();
    EXPECT_EQ(app.shutdowns, 1);
}

TEST_F(TernAppTest, RuntimeSetupFailureIsLoggedWithItsStatus) {
    PPCImageInfo no_image{};  // describes no image: the runtime refuses it
    BareApp app(context_, "bare", no_image);
    tern::PathConfig paths;
    paths.game_root = dir_.path();
    EXPECT_FALSE(app.ConstructRuntime(paths));
    EXPECT_TRUE(Logged("Runtime setup failed: C0000001"));
    // The runtime made stays with the application until its tear-down.
    EXPECT_NE(app.runtime(), nullptr);
    app.OnDestroy();
    EXPECT_EQ(app.runtime(), nullptr);
}

}  // namespace
