// Loading the GPU plugin by path and by name.

#include "runtime/system/gpu_plugin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "runtime/ui/immediate_drawer.h"
#include "runtime/ui/presenter.h"
#include "runtime/ui/sdl_windowed_app_context.h"
#include "tests/support/log_capture.h"

namespace {

// Loads the GPU plugin library by path and by name and checks both ways out. A good library must
// give a presenter, a working drawer factory and a shader cache directory; a bad name or a wrong
// library must give a null result. Refusals are also checked by their log text, which a helper
// searches for as a substring in a copy of the captured lines.
bool AnyLineHas(const test::LogCapture& log, const std::string& text) {
    auto lines = log.lines();
    return std::any_of(lines.begin(), lines.end(),
                       [&](const auto& l) { return l.text.find(text) != std::string::npos; });
}

TEST(GpuPlugin, LoadsByPathWithPresenterAndImmediateDrawer) {
    auto graphics = tern::system::LoadGpuPluginFromPath(KEL_BUILD_DIR "/terngpu-xenos.so", "any");
    ASSERT_TRUE(graphics);
    tern::ui::SDLWindowedAppContext context;
    EXPECT_EQ(graphics->Setup(&context), tern::kStatusSuccess);
    ASSERT_NE(graphics->presenter(), nullptr);
    auto factory = graphics->immediate_drawer_factory();
    ASSERT_TRUE(factory);
    EXPECT_TRUE(factory());

    // The process id in the name keeps test processes that run at the same time out of each
    // other's directory.
    auto cache = std::filesystem::temp_directory_path() / ("tern_gpu_cache_" + std::to_string(getpid()));
    EXPECT_TRUE(graphics->SetupShaderStorage(cache, 0x4D5A31C7, true));
    // The number given to the setup names the directory in upper-case hex without a prefix, so
    // 0x4D5A31C7 becomes "4D5A31C7".
    EXPECT_TRUE(std::filesystem::is_directory(cache / "shaders" / "4D5A31C7"));
    // Zero is refused even though the same cache directory has just been accepted.
    EXPECT_FALSE(graphics->SetupShaderStorage(cache, 0, true));
    std::filesystem::remove_all(cache);

    // Both post-effect values are the presenter's and take a plain store.
    graphics->presenter()->swap_post_effect_requested = 1;
    graphics->presenter()->swap_post_effect_in_use = 1;
    EXPECT_EQ(graphics->presenter()->swap_post_effect_in_use.load(), 1);
}

TEST(GpuPlugin, AnUnknownNameGivesNothingAndALogLine) {
    test::LogCapture log;
    EXPECT_FALSE(tern::system::LoadGpuPlugin("no-such-plugin", "any"));
    EXPECT_TRUE(AnyLineHas(log, "no-such-plugin"));
}

TEST(GpuPlugin, ANameIsNeverAPath) {
    for (const char* name : {"../terngpu-xenos", "/tmp/terngpu-xenos", "", "..", "a b"}) {
        // A fresh capture for each name, so that the line logged for an earlier name cannot
        // satisfy the check for this one.
        test::LogCapture log;
        EXPECT_FALSE(tern::system::LoadGpuPlugin(name, "any")) << name;
        EXPECT_TRUE(AnyLineHas(log, "not a plugin name")) << name;
    }
}

TEST(GpuPlugin, ALibraryWithoutTheEntryPointsIsNoPlugin) {
    test::LogCapture log;
    EXPECT_FALSE(tern::system::LoadGpuPluginFromPath(KEL_BUILD_DIR "/libtitle.so", "any"));
    EXPECT_TRUE(AnyLineHas(log, "not a GPU plugin"));
    EXPECT_FALSE(tern::system::LoadGpuPluginFromPath(KEL_BUILD_DIR "/missing.so", "any"));
    EXPECT_TRUE(AnyLineHas(log, "cannot load"));
}

}  // namespace
