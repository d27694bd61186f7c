#pragma once
// The performance HUD: one panel per process, drawn by the host's ImGui drawer, with frame times from the
// Present hook and CPU and GPU figures from a sampler thread.

#include <cstdint>
#include <string>

#include "runtime/cvar/cvar.h"

TERN_DECLARE_bool(kel_perf_hud);
TERN_DECLARE_bool(kel_perf_hud_hotkey);

namespace tern::ui {
class ImGuiDrawer;
class Window;
}  // namespace tern::ui

struct PerfHudStats {
    double fps = 0;
    double avg_ms = 0;
    double max_ms = 0;
    double proc_cpu = 0;
    double sys_cpu = 0;
    int32_t gpu_percent = -1;
    int32_t clock_mhz = -1;
    int32_t pstate = -1;
    double power_w = -1;
    uint64_t reasons = 0;
    bool gpu_valid = false;
};

// Creates the panel when a drawer is given and none exists yet, and starts the sampler when
// kel_perf_hud is set; otherwise nothing.
void CreatePerfHud(tern::ui::ImGuiDrawer* drawer, tern::ui::Window* window);
// Stops and joins the sampler and destroys the panel, if it exists.
void DestroyPerfHud();
bool PerfHudExists();

// Shows or hides the panel; showing starts the sampler when it is not running. Hiding leaves it running.
void StartPerfHudSampler(bool visible);
bool PerfHudVisible();
bool PerfHudSamplerRunning();
PerfHudStats GetPerfHudStats();

// One presented frame, from the Present hook.
void RecordPerfHudFrame();
// The next frame starts the HUD's frame timing anew (after a host pause).
void RequestPerfHudTimingReset();

// One draw's F3 handling: toggles the panel on a press edge that counts (the game window has the focus).
void PollPerfHudHotkey(bool f3_down, bool counts);

// The panel's three lines and its text size.
struct PerfHudLines {
    std::string line[3];
    bool slow = false;  // line 1 in red
};
PerfHudLines FormatPerfHudLines(const PerfHudStats& stats, int32_t cap);
float PerfHudTextSize(float display_height);

// The NVML library the next sampler start loads; empty restores the system's own. For tests.
void SetPerfHudNvmlLibrary(const std::string& path);
