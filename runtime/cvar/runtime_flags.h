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
