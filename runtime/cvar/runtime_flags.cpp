/*
 * Defines the storage and the registration of the runtime's flags. Each macro use creates an
 * accessor function and a registrar object, whose constructor runs during static initialisation
 * and hands the registry an entry pointing at that storage. The accessor allocates the storage on
 * its first call, so initialisers elsewhere may use it whichever runs first. Nothing deletes the
 * storage, so references to it stay valid through exit.
 */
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
// The storage is a plain std::string, not an atomic, so a thread other than the one setting flags
// must read it through GetFlagByName.
TERN_DEFINE_string(log_level, "info", "Logging",
                   "Log level (trace, debug, info, warn, error, critical, off), optionally followed by "
                   "category levels: info,krnl=debug");
TERN_DEFINE_bool(log_verbose, false, "Logging", "Log at trace level when log_level is info");

TERN_DEFINE_bool(headless, false, "General", "Run without message boxes: errors are only logged");
TERN_DEFINE_bool_LC(
    paint_title_draws, true, "General",
    "Capture and paint what the title draws itself (false: only its backdrop and UI, for checks "
    "of what it does)",
    ::tern::cvar::Lifecycle::kStartup);
TERN_DEFINE_bool(mnk_mode, false, "Input", "Keyboard and mouse stand in for the first controller");
TERN_DEFINE_string_LC(input_backend, "sdl", "Input", "Input driver", ::tern::cvar::Lifecycle::kStartup);
TERN_DEFINE_bool(fullscreen, false, "Display", "Full screen (borderless unless fullscreen_exclusive)");
TERN_DEFINE_bool(fullscreen_exclusive, false, "Display", "Exclusive full screen");
TERN_DEFINE_int32(monitor, 0, "Display", "Display index of the window; out of range means the primary one");
TERN_DEFINE_int32(window_width, 0, "Display", "Window width in logical pixels (0: from resolution)");
TERN_DEFINE_int32(window_height, 0, "Display", "Window height in logical pixels (0: from resolution)");
TERN_DEFINE_string(resolution, "", "Display", "Window size: WIDTHxHEIGHT, 720p, 1080p, 1440p or 4k");
// Code that turns this into bytes must widen it first: 256 MiB is 268435456 bytes, but 2048 MiB
// already exceeds the int32 maximum of 2147483647.
TERN_DEFINE_int32_LC(terncrt_heap_size_mb, 256, "Memory", "Guest C run-time heap size in MiB",
                     ::tern::cvar::Lifecycle::kStartup);
