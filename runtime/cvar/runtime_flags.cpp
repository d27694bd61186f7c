#include "runtime/cvar/runtime_flags.h"

TERN_DEFINE_string_LC(game_data_root, "", "Storage", "Folder of the game files (default.xex and its data)",
                      ::tern::cvar::Lifecycle::kStartup);
TERN_DEFINE_string_LC(user_data_root, "", "Storage", "Folder of the user's data (save games, profiles)",
                      ::tern::cvar::Lifecycle::kStartup);
TERN_DEFINE_string_LC(update_data_root, "", "Storage", "Folder of title updates",
                      ::tern::cvar::Lifecycle::kStartup);
TERN_DEFINE_string_LC(cache_root, "", "Storage", "Folder of caches (shader storage)",
                      ::tern::cvar::Lifecycle::kStartup);
TERN_DEFINE_string_LC(metadata_root, "", "Storage", "Folder of title metadata",
                      ::tern::cvar::Lifecycle::kStartup);
TERN_DEFINE_string(log_level, "info", "Logging",
                   "Log level (trace, debug, info, warn, error, critical, off), optionally followed by "
                   "category levels: info,krnl=debug");
TERN_DEFINE_bool(log_verbose, false, "Logging", "Log at trace level when log_level is info");
