#pragma once
// The performance HUD: one panel per process, drawn by the host's ImGui drawer.

#include "runtime/cvar/cvar.h"

TERN_DECLARE_bool(kel_perf_hud);

namespace tern::ui {
class ImGuiDrawer;
class Window;
}  // namespace tern::ui

// Creates the panel when a drawer is given and none exists yet; otherwise nothing.
void CreatePerfHud(tern::ui::ImGuiDrawer* drawer, tern::ui::Window* window);
// Destroys the panel if it exists.
void DestroyPerfHud();
bool PerfHudExists();

// One presented frame, from the Present hook.
void RecordPerfHudFrame();
// The next frame starts the HUD's frame timing anew (after a host pause).
void RequestPerfHudTimingReset();
