// The path hook: settings folder, big-picture mode, data roots and the game-file check.

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "generated/default/sdk/xapi/xapi_paths.h"
#include "runtime/cvar/cvar.h"
#include "runtime/logging/logging.h"
#include "src/host_settings.h"
#include "src/host_settings_state.h"
#include "tests/host/settings_fixture.h"

namespace {

using tern::cvar::GetFlagByName;
using HostPaths = test::SettingsTest;

TEST_F(HostPaths, SettingsFolderFollowsLocalAppData) {
    char exe[4096] = {};
    ASSERT_GT(::readlink("/proc/self/exe", exe, sizeof exe - 1), 0);
    // readlink writes no terminating null. Reading at most one byte less than the zeroed buffer
    // holds keeps the path a valid C string.
    const std::filesystem::path exe_folder = std::filesystem::path(exe).parent_path();
    EXPECT_EQ(kel_settings::GetExeFolder(), exe_folder);
    EXPECT_EQ(kel_settings::GetSettingsFolder(), std::filesystem::path(temp_.path()) / "KELTalvane");
    EXPECT_EQ(kel_settings::GetSettingsIniPath(),
              (std::filesystem::path(temp_.path()) / "KELTalvane/settings.ini").string());
    EXPECT_EQ(kel_settings::GetLogFolder(), std::filesystem::path(temp_.path()) / "KELTalvane/logs");
    {
        // Missing, empty and overlong values share one fallback: a settings folder beside the
        // executable instead of KELTalvane under the variable's folder.
        test::ScopedEnv unset("LOCALAPPDATA", nullptr);
        EXPECT_EQ(kel_settings::GetSettingsFolder(), exe_folder / "settings");
    }
    {
        test::ScopedEnv empty("LOCALAPPDATA", "");
        EXPECT_EQ(kel_settings::GetSettingsFolder(), exe_folder / "settings");
    }
    {
        // The slash plus 519 letters makes 520 characters. The value has to be dropped as a whole,
        // because a truncated one would send the settings to a different folder.
        std::string too_long = "/" + std::string(519, 'a');
        test::ScopedEnv long_value("LOCALAPPDATA", too_long.c_str());
        EXPECT_EQ(kel_settings::GetSettingsFolder(), exe_folder / "settings");
    }
}

// With no root chosen by the user, the game root falls beside the executable, while user, cache
// and metadata go under the settings folder.
TEST_F(HostPaths, DefaultRootsAndMissingEntryExecutable) {
    RegisterVideoFlags();
    const std::filesystem::path settings = std::filesystem::path(temp_.path()) / "KELTalvane";
    const std::filesystem::path game = kel_settings::GetExeFolder() / "game";
    // The missing-file expectation at the end holds only if the test binary has no real game file
    // beside it.
    ASSERT_FALSE(std::filesystem::exists(game / "default.xex"));
    tern::PathConfig paths;
    // Set beforehand to show that the call leaves the update root alone while it fills in the
    // others.
    paths.update_root = "/keep/update";
    kel_settings::ConfigurePathsAndDefaults(paths);
    EXPECT_EQ(paths.game_root, game);
    EXPECT_EQ(paths.user_root, settings / "user");
    EXPECT_EQ(paths.cache_root, settings / "cache");
    EXPECT_EQ(paths.metadata_root, settings / "metadata");
    EXPECT_EQ(paths.update_root, "/keep/update");
    // The decided root is also written back to the flag, so code that reads the flag and code that
    // reads the struct agree.
    EXPECT_EQ(GetFlagByName("game_data_root"), game.string());
    EXPECT_TRUE(std::filesystem::is_directory(settings / "user"));
    EXPECT_TRUE(std::filesystem::is_directory(settings / "metadata"));
    EXPECT_FALSE(std::filesystem::exists(game));  // the game root is never created
    EXPECT_EQ(kel_settings::detail::state().missing_entry_xex_path, game / "default.xex");
}

TEST_F(HostPaths, AnEntryExecutableNamedInCapitalsIsNotMissing) {
    RegisterVideoFlags();
    const std::filesystem::path game = kel_settings::GetExeFolder() / "game";
    // The test deletes this folder again below, so it must not start with one that already holds
    // somebody's files.
    ASSERT_FALSE(std::filesystem::exists(game));
    std::filesystem::create_directories(game);
    // The temporary stream closes at the end of the statement, so the file is complete on disk
    // before the check looks for it.
    std::ofstream(game / "DEFAULT.XEX") << "image";
    tern::PathConfig paths;
    kel_settings::ConfigurePathsAndDefaults(paths);
    // The check has already run inside ConfigurePathsAndDefaults and left its result in the state.
    // Removing the folder before the expectation keeps it away from later tests, which need it
    // absent.
    std::filesystem::remove_all(game);
    EXPECT_TRUE(kel_settings::detail::state().missing_entry_xex_path.empty());
}

TEST_F(HostPaths, TheTitlesDevicesAreTheDecidedRoots) {
    RegisterVideoFlags();
    const std::filesystem::path settings = std::filesystem::path(temp_.path()) / "KELTalvane";
    tern::PathConfig paths;
    kel_settings::ConfigurePathsAndDefaults(paths);
    // This must follow ConfigurePathsAndDefaults, since it passes on the roots which that call put
    // into paths.
    kel_settings::ShareDataRootsWithTitle(paths);
    EXPECT_EQ(title::xapi::DataRoot("game"), kel_settings::GetExeFolder() / "game");
    EXPECT_EQ(title::xapi::DataRoot("user"), settings / "user");
    EXPECT_EQ(title::xapi::DataRoot("cache"), settings / "cache");
    EXPECT_FALSE(title::xapi::IsWritableDevice("game"));
    // The device prefix is replaced by its root and the guest's backslashes become path
    // separators.
    EXPECT_EQ(title::xapi::ResolveGuestPath("user:\\saves\\a.dat", title::xapi::PathAccess::Write),
              settings / "user" / "saves" / "a.dat");
    // The roots are held outside the fixture and would otherwise stay set for the tests that run
    // after this one.
    title::xapi::ClearDataRoots();
}

TEST_F(HostPaths, RootGivenByTheUserIsTrustedAndNotChecked) {
    RegisterVideoFlags();
    // The folder has no default.xex, so the default root's check would report it missing. An empty
    // result shows that the check is skipped for a root the user gave.
    test::TempDir empty_game;
    std::string arg = "--game_data_root=" + empty_game.path();
    test::CommandLine({arg.c_str()});
    tern::PathConfig paths;
    paths.game_root = empty_game.path();
    kel_settings::ConfigurePathsAndDefaults(paths);
    EXPECT_EQ(paths.game_root, empty_game.path());
    EXPECT_TRUE(kel_settings::detail::state().missing_entry_xex_path.empty());
}

TEST_F(HostPaths, BigPictureForcesBorderlessOverTheCommandLine) {
    RegisterVideoFlags();
    test::ScopedEnv mode("HARBORLAUNCHER_MODE", "BigPicture");
    // The flags and the ini file each ask for something other than borderless, so the expected
    // pair true and false can only come from big-picture mode.
    test::CommandLine({"--fullscreen_exclusive=true", "--fullscreen=false"});
    WriteIni("[display]\ndisplay_mode=windowed\n");
    tern::PathConfig paths;
    kel_settings::ConfigurePathsAndDefaults(paths);
    EXPECT_TRUE(kel_settings::detail::state().big_picture_mode);
    EXPECT_EQ(GetFlagByName("fullscreen"), "true");
    EXPECT_EQ(GetFlagByName("fullscreen_exclusive"), "false");
    // The menu shows the player's own choice, the stored file is unchanged.
    EXPECT_EQ(kel_settings::GetSettingValue("display_mode"), "windowed");
    EXPECT_NE(ReadIni().find("display_mode=windowed"), std::string::npos);
    // The startup lines have to be flushed before SettingsLines can find the one with the final
    // fullscreen values.
    kel_settings::FlushStartupLog();
    auto lines = SettingsLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find(" fullscreen=true excl=false "), std::string::npos) << lines.back();
}

// The comparison ignores case but takes the whole value. A trailing space is not trimmed, and the
// 24-character value that merely begins with the right word must not match.
TEST_F(HostPaths, BigPictureModeText) {
    struct Case {
        const char* value;
        bool on;
    };
    for (Case c : {Case{"bigpicture", true}, Case{"BIGPicture", true}, Case{"bigpicture ", false},
                   Case{"desktop", false}, Case{"bigpicturebigpicturebigp", false}}) {
        // Without the reset, the true left by the first two cases could carry over into those that
        // expect false.
        kel_settings::detail::ResetState();
        test::ScopedEnv mode("HARBORLAUNCHER_MODE", c.value);
        tern::PathConfig paths;
        kel_settings::ConfigurePathsAndDefaults(paths);
        EXPECT_EQ(kel_settings::detail::state().big_picture_mode, c.on) << c.value;
    }
}

TEST_F(HostPaths, MissingGameFilesIsReportedAndEndsTheProcess) {
    RegisterVideoFlags();
    tern::PathConfig paths;
    kel_settings::ConfigurePathsAndDefaults(paths);
    ASSERT_FALSE(kel_settings::detail::state().missing_entry_xex_path.empty());
    const std::string expected = kel_settings::detail::state().missing_entry_xex_path.string();
    // In this style the child process runs the test again from its start up to the death
    // statement, so it fills in its own missing path through ConfigurePathsAndDefaults.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Headless mode reports through the log alone. The child therefore starts logging first, as
    // EXPECT_EXIT matches its pattern against the child's stderr.
    tern::cvar::SetFlagByName("headless", "true");
    EXPECT_EXIT(
        {
            tern::InitLoggingEarly();
            kel_settings::ReportMissingGameFiles();
        },
        ::testing::ExitedWithCode(1),
        "Startup: game files missing \\(expected game/default.xex beside the executable\\)");
    // Not headless: the message box names the path (shown on stderr where no dialog can be shown).
    tern::cvar::SetFlagByName("headless", "false");
    test::ScopedEnv ci("CI", "1");
    EXPECT_EXIT(kel_settings::ReportMissingGameFiles(), ::testing::ExitedWithCode(1),
                "The game files are missing.*Expected: " + expected);
}

// No paths were configured here, so no missing file is recorded. If the call exited anyway, it
// would take the whole test process down.
TEST_F(HostPaths, NothingMissingReportsNothing) {
    kel_settings::ReportMissingGameFiles();  // returns: nothing was found missing
    SUCCEED();
}

}  // namespace
