// Live video settings: what needs a restart against the boot state, and what is applied at once.

#include <gtest/gtest.h>

#include "runtime/cvar/cvar.h"
#include "src/host_settings.h"
#include "src/host_settings_state.h"
#include "tests/host/settings_fixture.h"

namespace {

using tern::cvar::GetFlagByName;
using tern::cvar::SetFlagByName;
using LiveVideo = test::SettingsTest;

// Without a captured boot state there is nothing to compare with, so even a new resolution scale
// reports no restart. A missing key or value is accepted and also answers false.
TEST_F(LiveVideo, NothingNeedsARestartBeforeTheCapture) {
    RegisterVideoFlags();
    EXPECT_FALSE(kel_settings::NeedsRestart("resolution_scale", "3"));
    EXPECT_FALSE(kel_settings::NeedsRestart("anti_aliasing", "off"));
    EXPECT_FALSE(kel_settings::NeedsRestart(std::nullopt, "3"));
    EXPECT_FALSE(kel_settings::ApplyVideoSettingLive("vsync", std::nullopt));
}

TEST_F(LiveVideo, CaptureReadsTheBootTexts) {
    flags_.Text("native_2x_msaa", "");  // a text flag here, to see the texts the capture accepts
    flags_.Text("resolution_scale", "");
    RegisterVideoFlags();
    struct Case {
        const char* msaa;
        bool on;
    };
    // The capture takes "1" and "ON" as on but "yes" as off, and stores the result as "true" or
    // "false" rather than the text it read.
    for (Case c : {Case{"1", true}, Case{"ON", true}, Case{"yes", false}}) {
        // Clears the previous case's capture, so each text is judged from a fresh state.
        kel_settings::detail::ResetState();
        SetFlagByName("native_2x_msaa", c.msaa);
        kel_settings::CaptureBootGpuState();
        EXPECT_EQ(kel_settings::detail::state().boot_gpu.msaa, c.on ? "true" : "false") << c.msaa;
    }
    EXPECT_EQ(kel_settings::detail::state().boot_gpu.resolution_scale, "1");  // empty boot scale
}

// The comparison is with the scale at the capture: booted at 2, asking for 2 needs no restart and
// asking for 3 does. ApplyVideoSettingLive then returns true and leaves the flag at 2, because the
// running scale cannot change.
TEST_F(LiveVideo, ResolutionScaleAgainstBootScale) {
    RegisterVideoFlags();
    SetFlagByName("resolution_scale", "2");
    kel_settings::CaptureBootGpuState();
    EXPECT_FALSE(kel_settings::NeedsRestart("resolution_scale", "2"));
    EXPECT_TRUE(kel_settings::NeedsRestart("resolution_scale", "3"));
    EXPECT_TRUE(kel_settings::ApplyVideoSettingLive("resolution_scale", "3"));
    EXPECT_EQ(GetFlagByName("resolution_scale"), "2");
}

// One setting drives two flags. The post effect changes at once, while native_2x_msaa keeps its
// boot value and a differing choice is answered with true, for restart. Booted with MSAA on,
// "fxaa" therefore sets swap_post_effect but still asks for a restart.
TEST_F(LiveVideo, AntiAliasingSplitsEffectAndMsaa) {
    RegisterVideoFlags();
    SetFlagByName("native_2x_msaa", "true");
    kel_settings::CaptureBootGpuState();
    EXPECT_TRUE(kel_settings::ApplyVideoSettingLive("anti_aliasing", "fxaa"));
    EXPECT_EQ(GetFlagByName("swap_post_effect"), "fxaa");
    EXPECT_EQ(GetFlagByName("native_2x_msaa"), "true");

    kel_settings::detail::ResetState();
    SetFlagByName("native_2x_msaa", "false");
    kel_settings::CaptureBootGpuState();
    EXPECT_TRUE(kel_settings::ApplyVideoSettingLive("anti_aliasing", "msaa2x"));
    EXPECT_EQ(GetFlagByName("swap_post_effect"), "none");
    // MSAA was off at boot and this choice leaves it off, so no restart is needed. The upper-case
    // text is accepted and stored as "fxaa".
    EXPECT_FALSE(kel_settings::ApplyVideoSettingLive("anti_aliasing", "FXAA"));
    EXPECT_EQ(GetFlagByName("swap_post_effect"), "fxaa");
    EXPECT_EQ(GetFlagByName("native_2x_msaa"), "false");
}

TEST_F(LiveVideo, ShownValues) {
    RegisterVideoFlags();
    SetFlagByName("kel_frame_limit", "45");
    // A limit of 45 is shown as "60", not as the raw number, while 0 stands for no limit.
    EXPECT_EQ(kel_settings::GetSettingValue("frame_rate"), "60");
    SetFlagByName("kel_frame_limit", "0");
    EXPECT_EQ(kel_settings::GetSettingValue("frame_rate"), "unlimited");
    // False means the frame limit took effect without a restart, which the flag confirms.
    EXPECT_FALSE(kel_settings::ApplyVideoSettingLive("frame_rate", "30"));
    EXPECT_EQ(GetFlagByName("kel_frame_limit"), "30");
    // Saved choices for the two restart settings are shown as written.
    WriteIni("[display]\nanti_aliasing=FXAA_Extreme\n");
    EXPECT_EQ(kel_settings::GetSettingValue("anti_aliasing"), "FXAA_Extreme");
    EXPECT_EQ(kel_settings::GetEffectiveSettingValue("anti_aliasing"), "msaa2x");
    // Big-picture mode without a stored display mode shows borderless.
    kel_settings::detail::state().big_picture_mode = true;
    SetFlagByName("fullscreen", "false");
    EXPECT_EQ(kel_settings::GetSettingValue("display_mode"), "borderless");
}

}  // namespace
