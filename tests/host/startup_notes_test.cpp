// Start-up notes reach the log once logging is up, in the order they were made.

#include <gtest/gtest.h>

#include "runtime/cvar/cvar.h"
#include "src/host_settings.h"
#include "src/host_settings_state.h"
#include "tests/host/settings_fixture.h"

namespace {

using StartupNotes = test::SettingsTest;

// Searching backwards from position 0 leaves index 0 as the only place a match can start, so this
// is a prefix check.
bool StartsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

TEST_F(StartupNotes, WrittenAtTheFlushInTheirOrder) {
    // The video flags are registered before the ini is read, so vsync finds its cvar, while
    // test_never_registered has none and becomes the "not applied yet" note.
    RegisterVideoFlags();
    test::ScopedEnv mode("HARBORLAUNCHER_MODE", "bigpicture");
    WriteIni("[display]\nvsync=false\ntest_never_registered=5\n");
    tern::PathConfig paths;
    kel_settings::ConfigurePathsAndDefaults(paths);
    // The text fps is not a number, so the flag is rejected with a note, and the summary below
    // still shows frame_limit=60.
    kel_settings::ApplyFlag("kel_frame_limit", "fps", false);
    EXPECT_TRUE(SettingsLines().empty());  // nothing before logging is up

    kel_settings::FlushStartupLog();
    auto lines = SettingsLines();
    // This must stop the test on a wrong count, because the lines after it index up to lines[6].
    ASSERT_EQ(lines.size(), 7u) << ::testing::PrintToString(lines);
    EXPECT_EQ(lines[0], "settings: command-line flags: (none)");
    EXPECT_TRUE(StartsWith(lines[1], "settings: sdk path defaults: game= user= cache= metadata="));
    EXPECT_EQ(lines[2], "settings: game_data_root=" + paths.game_root.string());
    EXPECT_EQ(lines[3],
              "settings: HarborLauncher Big Picture: forced borderless fullscreen for this session");
    EXPECT_EQ(lines[4], "settings: rejected kel_frame_limit=fps");
    EXPECT_EQ(lines[5], "settings: not applied yet (cvar not registered): test_never_registered=5");
    EXPECT_TRUE(StartsWith(lines[6],
                           "settings: effective vsync=false frame_limit=60 refresh=60 resolution_scale=1 "
                           "fullscreen=true excl=false msaa2x=true swap_fx=none present_effect= aniso=3 "
                           "letterbox=true scale_tex_fix=false scale_fill_fix=false"))
        << lines[6];
    // The queue is still retried later.
    EXPECT_FALSE(kel_settings::detail::state().pending_flags.empty());
}

TEST_F(StartupNotes, OnlyTheSummaryWithoutNotesAndANoteAfterTheFlushAtOnce) {
    // With no notes queued, the flush still writes its summary, so the expected count is one and
    // not zero.
    kel_settings::FlushStartupLog();
    auto lines = SettingsLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(StartsWith(lines[0], "settings: effective vsync="));
    kel_settings::Note("late");
    // The lines are fetched again because the first result was taken before the late note was
    // made.
    lines = SettingsLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], "settings: late");
}

}  // namespace
