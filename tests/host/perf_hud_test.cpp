/*
 * Checks the performance HUD in two ways: the pure formatting functions get hand-built stats, and
 * the live HUD is created, toggled and sampled with either a missing GPU library or a fake one.
 * The live tests share process-wide state, namely the flags, the library path and the fake's
 * answers, so the path and flags must be set before the HUD is created. The sampler works in the
 * background, so its results are polled for with a time limit.
 */
#include "src/perf_hud.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "runtime/ui/imgui_drawer.h"
#include "tests/support/log_capture.h"
#include "tests/support/wait_until.h"

namespace {

constexpr const char* kFakeNvml = KEL_BUILD_DIR "/tests/libfake_nvml.so";

using FakeSet = void (*)(int, int, unsigned, unsigned, int, unsigned, unsigned long long);

// The sampler loads the same copy, so answers set here are the ones it reads.
FakeSet FakeNvml() {
    // The handle is never closed, so the library and the answers set in it stay loaded when the
    // sampler opens the same path.
    void* lib = dlopen(kFakeNvml, RTLD_NOW | RTLD_LOCAL);
    if (!lib) return nullptr;
    return reinterpret_cast<FakeSet>(dlsym(lib, "fake_nvml_set"));
}

// Clock and power are fixed, so the expected lines differ only through the three arguments.
PerfHudStats GpuStats(int percent, int pstate, uint64_t reasons) {
    PerfHudStats s;
    s.gpu_valid = true;
    s.gpu_percent = percent;
    s.clock_mhz = 1500;
    s.pstate = pstate;
    s.power_w = 120.5;
    s.reasons = reasons;
    return s;
}

// Waits for the sampler to store a sample that satisfies `done`.
template <typename F>
PerfHudStats WaitForSample(F done) {
    // Each poll overwrites the sample, so after a timeout the caller gets the last one read, which
    // does not satisfy `done`; callers that depend on it must check again.
    PerfHudStats s;
    test::WaitUntil([&] { return done(s = GetPerfHudStats()); }, std::chrono::seconds(20));
    return s;
}

}  // namespace

class PerfHudTest : public ::testing::Test {
  protected:
    void TearDown() override {
        // Goes first: it joins the sampler before the library path and flags change, and the HUD
        // holds a pointer to the fixture's drawer.
        DestroyPerfHud();
        SetPerfHudNvmlLibrary("");
        // The F3 test sets neither flag and relies on these values.
        tern::cvar::SetFlagByName("kel_perf_hud", "false");
        tern::cvar::SetFlagByName("kel_perf_hud_hotkey", "true");
    }
    tern::ui::ImGuiDrawer drawer_{nullptr, 0};
};

TEST(PerfHudLines, GpuSuffixAndUnavailableLine) {
    struct Case {
        PerfHudStats stats;
        std::string line3;
    };
    // 0x08 is one bit of 0xE8 and is enough for THROTTLE, while 0x17 & 0xE8 is 0, so the fourth
    // case gets no suffix.
    const Case cases[] = {
        {GpuStats(60, 8, 0xE8), "GPU  60%  1500 MHz  P8  120.5 W  LOW-CLOCK!"},  // beats the throttle bits
        {GpuStats(60, 0, 0x08), "GPU  60%  1500 MHz  P0  120.5 W  THROTTLE"},
        {GpuStats(50, 8, 0x00), "GPU  50%  1500 MHz  P8  120.5 W"},  // 50 % is not above 50
        {GpuStats(90, 2, 0x17), "GPU  90%  1500 MHz  P2  120.5 W"},  // bits outside 0xE8
        {PerfHudStats{}, "GPU   n/a"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatPerfHudLines(c.stats, 60).line[2], c.line3);
}

TEST(PerfHudLines, EmptyWindowShowsZerosAndSlowFramesTurnLineOneRed) {
    PerfHudStats s;
    PerfHudLines lines = FormatPerfHudLines(s, 0);
    EXPECT_EQ(lines.line[0], "FPS   0.0   0.00 ms  (max   0.0)  cap 0");
    EXPECT_EQ(lines.line[1], "CPU    0% proc     0% sys");
    EXPECT_FALSE(lines.slow);
    // The limit itself is not slow: 20.0 stays normal, 20.5 turns red.
    s.max_ms = 20.0;
    EXPECT_FALSE(FormatPerfHudLines(s, 0).slow);
    s.max_ms = 20.5;
    EXPECT_TRUE(FormatPerfHudLines(s, 0).slow);
}

TEST(PerfHudLines, TextSizeFollowsTheDisplayHeightWithAMinimum) {
    // In proportion to 28 at 2160, a height of 720 would give about 9.3, so 11 is the minimum at
    // work. Height 0 gives 14, not that minimum.
    EXPECT_FLOAT_EQ(PerfHudTextSize(720), 11.0f);
    EXPECT_FLOAT_EQ(PerfHudTextSize(2160), 28.0f);
    EXPECT_FLOAT_EQ(PerfHudTextSize(0), 14.0f);
}

TEST_F(PerfHudTest, BothFlagsOffMeansNoSamplerAndNoToggle) {
    tern::cvar::SetFlagByName("kel_perf_hud", "false");
    tern::cvar::SetFlagByName("kel_perf_hud_hotkey", "false");
    CreatePerfHud(&drawer_, nullptr);
    ASSERT_TRUE(PerfHudExists());
    EXPECT_FALSE(PerfHudSamplerRunning());
    EXPECT_FALSE(PerfHudVisible());
}

TEST_F(PerfHudTest, HeldF3TogglesOnceAndUnfocusedF3DoesNothing) {
    SetPerfHudNvmlLibrary(KEL_BUILD_DIR "/tests/no_such_nvml.so");
    CreatePerfHud(&drawer_, nullptr);
    EXPECT_FALSE(PerfHudSamplerRunning());
    PollPerfHudHotkey(true, false);  // another window has the focus
    EXPECT_FALSE(PerfHudVisible());
    // A release makes the next press a new one, whatever the unfocused press left behind.
    PollPerfHudHotkey(false, true);
    for (int i = 0; i < 5; ++i) PollPerfHudHotkey(true, true);  // held
    EXPECT_TRUE(PerfHudVisible());
    EXPECT_TRUE(PerfHudSamplerRunning());
    PollPerfHudHotkey(false, true);
    PollPerfHudHotkey(true, true);
    EXPECT_FALSE(PerfHudVisible());
    EXPECT_TRUE(PerfHudSamplerRunning());  // hiding leaves it running
    // TearDown destroys the HUD again, so a second call must be harmless.
    DestroyPerfHud();
    EXPECT_FALSE(PerfHudSamplerRunning());  // joined
}

TEST_F(PerfHudTest, WithoutNvmlTheGpuLineIsUnavailableAndOneWarningIsLogged) {
    test::LogCapture log;
    SetPerfHudNvmlLibrary(KEL_BUILD_DIR "/tests/no_such_nvml.so");
    tern::cvar::SetFlagByName("kel_perf_hud", "true");
    CreatePerfHud(&drawer_, nullptr);
    for (int i = 0; i < 3; ++i) RecordPerfHudFrame();
    // Waiting for a non-zero rate first means the later wait for zero can only be met by a newer
    // sample, so the count below spans at least two.
    const PerfHudStats s = WaitForSample([](const PerfHudStats& st) { return st.fps > 0; });
    EXPECT_GT(s.fps, 0.0);
    EXPECT_FALSE(s.gpu_valid);
    EXPECT_EQ(FormatPerfHudLines(s, 0).line[2], "GPU   n/a");
    // The next sample, without frames since, warns no more.
    WaitForSample([](const PerfHudStats& st) { return st.fps == 0; });
    const auto texts = log.Texts("core");
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "perf HUD: NVML unavailable; GPU% hidden"), 1);
}

TEST_F(PerfHudTest, FakeNvmlDrivesTheGpuLine) {
    FakeSet set = FakeNvml();
    ASSERT_NE(set, nullptr) << dlerror();
    set(0, 0, 60, 1800, 8, 95500, 0xE8);
    // The answers are already set, so the first valid sample carries them; the power of 95500 is
    // shown as 95.5 W.
    SetPerfHudNvmlLibrary(kFakeNvml);
    tern::cvar::SetFlagByName("kel_perf_hud", "true");
    CreatePerfHud(&drawer_, nullptr);
    PerfHudStats s = WaitForSample([](const PerfHudStats& st) { return st.gpu_valid; });
    ASSERT_TRUE(s.gpu_valid);
    EXPECT_EQ(FormatPerfHudLines(s, 60).line[2], "GPU  60%  1800 MHz  P8  95.5 W  LOW-CLOCK!");
    // A failing utilisation query turns the line off for that sample.
    set(0, 3, 60, 1800, 8, 95500, 0xE8);
    s = WaitForSample([](const PerfHudStats& st) { return !st.gpu_valid; });
    EXPECT_FALSE(s.gpu_valid);
    // The earlier 60 must not linger in an invalid sample.
    EXPECT_EQ(s.gpu_percent, -1);
}
