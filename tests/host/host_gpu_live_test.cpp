// The live post effect: the name picks the value, both of the presenter's values take it, and nothing
// happens before there is a running graphics system.

#include "src/host_gpu_live.h"

#include <gtest/gtest.h>

#include <memory>

#include "generated/default/image_info.h"
#include "runtime/runtime.h"
#include "runtime/ui/presenter.h"
#include "tests/support/log_capture.h"

namespace {

// Both overrides only report success. What the tests look at are the two post effect values
// inherited from the base class.
class LivePresenter : public tern::ui::Presenter {
  public:
    bool SetWindowFromUIThread(tern::ui::Window*) override { return true; }
    bool PaintFromUIThread() override { return true; }
};

// Hands out a presenter it does not own, so the presenter must outlive it. Setup returns 0, which
// lets the runtime's own Setup succeed.
class LiveGraphics : public tern::system::IGraphicsSystem {
  public:
    explicit LiveGraphics(tern::ui::Presenter* presenter) : presenter_(presenter) {}
    tern::Status Setup(tern::ui::WindowedAppContext*) override { return 0; }
    tern::ui::Presenter* presenter() override { return presenter_; }
    ImmediateDrawerFactory immediate_drawer_factory() override { return {}; }
    bool SetupShaderStorage(const std::filesystem::path&, uint32_t, bool) override { return true; }

  private:
    tern::ui::Presenter* presenter_;
};

TEST(LivePostEffect, NothingBeforeARunningGraphicsSystem) {
    test::LogCapture log;
    {
        // Two stages of not being ready are tried: no runtime at all, then a runtime on which
        // Setup was never called. Both calls must return false and leave the log empty.
        ASSERT_EQ(tern::Runtime::instance(), nullptr);
        EXPECT_FALSE(kel_gpu_live::SetSwapPostEffect("fxaa"));
    }
    {
        tern::Runtime runtime("", "", "", "", "");  // no graphics system yet
        EXPECT_FALSE(kel_gpu_live::SetSwapPostEffect("fxaa"));
    }
    EXPECT_TRUE(log.Texts("core").empty());
}

TEST(LivePostEffect, TheNamePicksTheValueOfBothPresenterValues) {
    // Declared before the runtime so that it is destroyed after it; the graphics system inside the
    // runtime keeps a plain pointer to it.
    LivePresenter presenter;
    tern::Runtime runtime("", "", "", "", "");
    tern::RuntimeConfig config;
    config.graphics_system = std::make_unique<LiveGraphics>(&presenter);
    ASSERT_EQ(runtime.Setup(title::MakeImageInfo(), std::move(config)), 0u);

    struct Case {
        std::optional<std::string_view> name;
        int32_t value;
        const char* line;
    };
    // Case is ignored when the name is matched, an unknown name such as msaa2x gives 0 just as no
    // name does, and the log repeats the name as it was passed.
    const Case cases[] = {
        {"FXAA", 1, "settings: swap post effect -> FXAA (live)"},
        {"fxaa_extreme", 2, "settings: swap post effect -> fxaa_extreme (live)"},
        {"msaa2x", 0, "settings: swap post effect -> msaa2x (live)"},
        {"Fxaa_Extreme", 2, "settings: swap post effect -> Fxaa_Extreme (live)"},
        {std::nullopt, 0, "settings: swap post effect -> none (live)"},
    };
    for (const Case& c : cases) {
        // No case expects -1, so a call that leaves either value untouched fails, even where
        // neighbouring cases expect the same number.
        presenter.swap_post_effect_requested = -1;
        presenter.swap_post_effect_in_use = -1;
        // A new capture for each case, so that exactly one line is expected each time.
        test::LogCapture log;
        EXPECT_TRUE(kel_gpu_live::SetSwapPostEffect(c.name)) << c.line;
        EXPECT_EQ(presenter.swap_post_effect_requested.load(), c.value) << c.line;
        EXPECT_EQ(presenter.swap_post_effect_in_use.load(), c.value) << c.line;
        EXPECT_EQ(log.Texts("core"), std::vector<std::string>{c.line});
    }
}

}  // namespace
