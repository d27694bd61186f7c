#pragma once
// The runtime's own flags that the host reads directly.

#include "runtime/cvar/cvar.h"

// Data roots; empty means the host's default.
TERN_DECLARE_string(game_data_root);
TERN_DECLARE_string(user_data_root);
TERN_DECLARE_string(update_data_root);
TERN_DECLARE_string(cache_root);
TERN_DECLARE_string(metadata_root);
// Logging: the level text (see runtime/logging/logging.h) and the verbose switch.
TERN_DECLARE_string(log_level);
TERN_DECLARE_bool(log_verbose);
// No message boxes and no waiting on the user: errors go to the log only.
TERN_DECLARE_bool(headless);
// Whether what the title draws itself is captured for the window and painted;
// without, the window shows only its backdrop and UI: a check of what a match
// does, not of what it shows, runs far cheaper so.
TERN_DECLARE_bool(paint_title_draws);
// The keyboard and mouse stand in for pad 0.
TERN_DECLARE_bool(mnk_mode);
TERN_DECLARE_string(input_backend);
// Display: full screen on the chosen monitor, or a window of the given size
// (window_width x window_height when both are positive, else resolution).
TERN_DECLARE_bool(fullscreen);
TERN_DECLARE_bool(fullscreen_exclusive);
TERN_DECLARE_int32(monitor);
TERN_DECLARE_int32(window_width);
TERN_DECLARE_int32(window_height);
TERN_DECLARE_string(resolution);
// Size of the guest C run-time heap, when the application sets it up.
TERN_DECLARE_int32(terncrt_heap_size_mb);
