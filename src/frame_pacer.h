#pragma once
// Frame pacing of the game's Present, and the process tuning that goes with it.

#include "runtime/cvar/cvar.h"

// Frames per second the pacer holds the game to; 0 turns pacing off.
TERN_DECLARE_int32(kel_frame_limit);

// Opts the process out of the system's power throttling of its timers; a
// failure is logged as a warning and changes nothing else.
void DisableProcessPowerThrottling();
