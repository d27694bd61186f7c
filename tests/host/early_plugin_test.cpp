// The path hook in a program folder of its own: the GPU plugin beside the program is loaded early so its
// video flags take the host's values at once, and a present game/default.xex passes the check. The test
// program is copied into a temporary folder with the plugin and runs the child case there.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "runtime/cvar/cvar.h"
#include "src/host_settings.h"
#include "src/host_settings_state.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr const char* kChildMark = "KEL_HOST_SETTINGS_CHILD";

TEST(EarlyPluginChild, PluginFlagsTakeTheirValuesAtOnce) {
    if (!std::getenv(kChildMark)) GTEST_SKIP() << "runs in the copied program only";
    ASSERT_FALSE(tern::cvar::GetFlagInfo("vsync"));
    const char* args[] = {"keltalvane", "--resolution_scale=2"};
    tern::cvar::Init(2, args);
    tern::PathConfig paths;
    kel_settings::ConfigurePathsAndDefaults(paths);
    ASSERT_TRUE(tern::cvar::GetFlagInfo("vsync"));
    EXPECT_EQ(tern::cvar::GetFlagByName("vsync"), "false");
    for (const auto& p : kel_settings::detail::state().pending_flags) EXPECT_NE(p.name, "vsync");
    // A plugin flag given on the command line counts as given once the plugin has registered it.
    EXPECT_TRUE(kel_settings::detail::state().command_line_flag_names.count("resolution_scale"));
    EXPECT_EQ(tern::cvar::GetFlagByName("draw_resolution_scaled_texture_offsets"), "true");
    bool noted = false;
    for (const auto& n : kel_settings::detail::state().startup_notes) {
        noted = noted || n.text == "loaded terngpu-xenos.dll early to register video cvars";
    }
    EXPECT_TRUE(noted);
    EXPECT_TRUE(kel_settings::detail::state().missing_entry_xex_path.empty());
}

TEST(EarlyPlugin, LoadedFromTheProgramFolder) {
    if (std::getenv(kChildMark)) GTEST_SKIP();
    test::TempDir dir;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe");
    std::filesystem::copy_file(exe, dir / "test_host");
    std::filesystem::copy_file(std::filesystem::path(KEL_BUILD_DIR) / "terngpu-xenos.so",
                               dir / "terngpu-xenos.so");
    dir.Write("game/default.xex", "XEX2");
    std::string command = "cd '" + dir.path() + "' && env -u HARBORLAUNCHER_MODE " + kChildMark +
                          "=1 LOCALAPPDATA='" + dir.path() +
                          "/appdata' ./test_host --gtest_filter=EarlyPluginChild.* > child.txt 2>&1";
    int status = std::system(command.c_str());
    EXPECT_EQ(status, 0) << test::TempDir::Read(dir / "child.txt");
    EXPECT_NE(test::TempDir::Read(dir / "child.txt").find("[  PASSED  ] 1 test"), std::string::npos)
        << test::TempDir::Read(dir / "child.txt");
}

}  // namespace
