#pragma once
// The host's settings code: settings.ini, the one rule by which the host assigns flags, the forced
// defaults, the data roots and the game-file check, the live video settings, and the start-up notes
// that wait for logging. Everything here runs on the UI thread.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/system/path_config.h"

namespace kel_settings {

// A text that a caller may leave out (std::nullopt).
using OptionalText = std::optional<std::string_view>;

// ---- settings.ini ----

// LOCALAPPDATA joined with "KELTalvane", or the executable's folder joined with "settings" when the
// variable is missing, empty or 520 characters or longer.
std::filesystem::path GetSettingsFolder();
// The folder of the running program; the current folder when it cannot be found.
std::filesystem::path GetExeFolder();
// "settings.ini" in the settings folder.
std::string GetSettingsIniPath();

// The entries of the section "display" in file order, duplicates kept; keys and values trimmed.
std::vector<std::pair<std::string, std::string>> ReadDisplaySection(std::string_view path);

// "exclusive", "borderless" or "windowed" from the older keys (a missing text counts as false).
std::string DisplayModeFromFlags(OptionalText fullscreen, OptionalText exclusive);

// Maps one display setting onto its flags; nothing when either text is missing.
void ApplySetting(OptionalText key, OptionalText value);
// Sets the two flags that follow resolution_scale.
void ApplyScaleDependentFlags();
// Reads settings.ini and applies it.
void LoadSettingsIni();

// ---- flag assignment ----

// The one way the settings code assigns a flag: never over a command-line value, with respect_user
// never over any user-set value, and queued while the flag is not registered. True only when the
// value was stored now.
bool ApplyFlag(std::string_view name, std::string_view value, bool respect_user);
// Retries the queued assignments in order.
void ApplyPendingFlags();

// ---- paths, defaults and the game-file check ----

// The path hook: big-picture mode, the data roots, the early GPU plugin load, the forced defaults and
// settings.ini.
void ConfigurePathsAndDefaults(tern::PathConfig& paths);
// Loads the GPU plugin beside the executable (when gpu_plugin names it or is empty) so that the video
// flags it declares are registered; kept loaded for the life of the process.
void LoadGpuPluginEarly();
// Gives the title's file calls the decided roots as its "game", "user" and "cache" devices.
void ShareDataRootsWithTitle(const tern::PathConfig& paths);
// The settings folder joined with "logs".
std::filesystem::path GetLogFolder();
// When the game files were found missing: error line, message box (unless headless), exit code 1.
void ReportMissingGameFiles();

// ---- live video settings ----

// Records resolution_scale and native_2x_msaa as the running game started with them.
void CaptureBootGpuState();
// The value the settings menu shows for a key.
std::string GetSettingValue(std::string_view key);
// The value the running flags give for a key.
std::string GetEffectiveSettingValue(std::string_view key);
// Whether the value can only take effect after a restart.
bool NeedsRestart(OptionalText key, OptionalText value);
// Applies a value to the running game; true when it needs a restart to take effect.
bool ApplyVideoSettingLive(OptionalText key, OptionalText value);

// ---- start-up notes ----

// Kept until FlushStartupLog, logged at once after it.
void Note(std::string_view text);
// Writes the notes, the assignments that never found their flag and the effective video settings.
void FlushStartupLog();

}  // namespace kel_settings
