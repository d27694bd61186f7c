#include <gtest/gtest.h>

#include "runtime/cvar/cvar.h"
#include "src/frame_times.h"
#include "src/host_settings.h"
#include "tests/host/settings_fixture.h"

namespace {

using FrameLogSetting = test::SettingsTest;

// The frame log's path is created or truncated: a file that other programs
// write must not point it at a file of the player's.
TEST_F(FrameLogSetting, SettingsFileCannotSetItButTheCommandLineCan) {
    RegisterVideoFlags();
    const std::string before = tern::cvar::GetFlagByName("kel_frame_log");
    WriteIni("[display]\nkel_frame_log=/tmp/some-players-file\nvsync=false\n");
    kel_settings::LoadSettingsIni();
    kel_settings::ApplyPendingFlags();
    EXPECT_EQ(tern::cvar::GetFlagByName("kel_frame_log"), before);
    EXPECT_EQ(tern::cvar::GetFlagByName("vsync"), "false");

    test::CommandLine({"--kel_frame_log=frames.csv"});
    EXPECT_EQ(tern::cvar::GetFlagByName("kel_frame_log"), "frames.csv");
}

}  // namespace
