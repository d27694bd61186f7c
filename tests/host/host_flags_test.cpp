// The assignment rule: the command line wins, user values survive forced defaults, assignments to flags
// that do not exist yet wait for them.

#include <gtest/gtest.h>

#include "runtime/cvar/cvar.h"
#include "src/host_settings.h"
#include "src/host_settings_state.h"
#include "tests/host/settings_fixture.h"

namespace {

using tern::cvar::GetFlagByName;
using HostFlags = test::SettingsTest;

// The guard works flag by flag: frame_rate=30 in the file sets video_mode_refresh_rate, while
// kel_frame_limit keeps the 45 from the command line. Both arguments must be in place before
// ConfigurePathsAndDefaults runs.
TEST_F(HostFlags, CommandLineSurvivesForcedDefaultsAndTheFile) {
    RegisterVideoFlags();
    test::CommandLine({"--vsync=true", "--kel_frame_limit=45"});
    WriteIni("[display]\nvsync=false\nframe_rate=30\n");
    tern::PathConfig paths;
    kel_settings::ConfigurePathsAndDefaults(paths);
    EXPECT_EQ(GetFlagByName("vsync"), "true");
    EXPECT_EQ(GetFlagByName("kel_frame_limit"), "45");
    EXPECT_EQ(GetFlagByName("video_mode_refresh_rate"), "30");  // not given on the command line
}

TEST_F(HostFlags, FileOverridesForcedDefaultsWhichOnlyFillUnsetFlags) {
    RegisterVideoFlags();
    WriteIni("[display]\nvsync=true\n");
    tern::PathConfig paths;
    kel_settings::ConfigurePathsAndDefaults(paths);
    EXPECT_EQ(GetFlagByName("vsync"), "true");
    EXPECT_EQ(GetFlagByName("mnk_mode"), "true");
    EXPECT_EQ(GetFlagByName("use_fuzzy_alpha_epsilon"), "true");
    // A user value already set keeps a forced default out.
    tern::cvar::SetFlagByName("kel_disable_live_menu", "false");
    // The third argument marks a forced default. A false return means that the value was not
    // applied now, so the "false" set by name stays.
    EXPECT_FALSE(kel_settings::ApplyFlag("kel_disable_live_menu", "true", true));
    EXPECT_EQ(GetFlagByName("kel_disable_live_menu"), "false");
}

TEST_F(HostFlags, AssignmentBeforeRegistrationIsAppliedOnceTheFlagExists) {
    EXPECT_FALSE(kel_settings::ApplyFlag("test_late_vsync", "false", true));  // forced default first
    EXPECT_FALSE(kel_settings::ApplyFlag("test_late_vsync", "true", false));  // then the file
    // Assignments to one missing flag are queued separately, not merged, because their order
    // decides the result.
    ASSERT_EQ(kel_settings::detail::state().pending_flags.size(), 2u);
    kel_settings::ApplyPendingFlags();
    EXPECT_EQ(kel_settings::detail::state().pending_flags.size(), 2u);  // still not registered: kept in order

    flags_.Bool("test_late_vsync", false);
    // The queue is replayed in order, "false" and then "true", and each entry leaves it once
    // applied.
    kel_settings::ApplyPendingFlags();
    EXPECT_TRUE(kel_settings::detail::state().pending_flags.empty());
    EXPECT_EQ(GetFlagByName("test_late_vsync"), "true");  // the later assignment wins
}

TEST_F(HostFlags, CommandLineValueForALateFlagIsKeptAndFound) {
    test::CommandLine({"--test_late_limit=7"});
    // Registration with default 60 already takes the 7 given on the command line. The scan that
    // follows records the name, and that makes ApplyFlag refuse the file's 30.
    flags_.Int("test_late_limit", 60);
    EXPECT_EQ(GetFlagByName("test_late_limit"), "7");
    kel_settings::detail::ScanCommandLineFlags();
    EXPECT_TRUE(kel_settings::detail::state().command_line_flag_names.count("test_late_limit"));
    EXPECT_FALSE(kel_settings::ApplyFlag("test_late_limit", "30", false));
    EXPECT_EQ(GetFlagByName("test_late_limit"), "7");
}

TEST_F(HostFlags, ConversionsAndRefusalNote) {
    flags_.Bool("test_bool", false);
    flags_.Int("test_int", 0);
    // A true return says the text was accepted, not that it switched the flag on: "TRUE" is
    // accepted and reads "false", while "yes" reads "true".
    EXPECT_TRUE(kel_settings::ApplyFlag("test_bool", "TRUE", false));
    EXPECT_EQ(GetFlagByName("test_bool"), "false");
    EXPECT_TRUE(kel_settings::ApplyFlag("test_bool", "yes", false));
    EXPECT_EQ(GetFlagByName("test_bool"), "true");
    // Leading digits are enough for a number, so "60fps" gives 60. "fps" has none, so it is
    // refused and the 60 from before stays.
    EXPECT_TRUE(kel_settings::ApplyFlag("test_int", "60fps", false));
    EXPECT_EQ(GetFlagByName("test_int"), "60");
    EXPECT_FALSE(kel_settings::ApplyFlag("test_int", "fps", false));
    EXPECT_EQ(GetFlagByName("test_int"), "60");
    // The note of the refusal is looked for only after the startup log has been flushed.
    kel_settings::FlushStartupLog();
    auto lines = SettingsLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "settings: rejected test_int=fps");
}

TEST_F(HostFlags, GpuPluginIsAFrameworkTextFlag) {
    // The test body registers nothing, so the flag has to exist already.
    auto info = tern::cvar::GetFlagInfo("gpu_plugin");
    ASSERT_TRUE(info);
    EXPECT_EQ(info->type, tern::cvar::FlagType::kString);
    EXPECT_EQ(info->category, "GPU");
    EXPECT_EQ(info->default_value, "");
    EXPECT_EQ(info->lifecycle, tern::cvar::Lifecycle::kStartup);
}

}  // namespace
