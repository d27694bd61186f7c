#pragma once
// Process-wide state of the settings code, shared by its source files. Not for other callers.

#include <deque>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/logging/logging.h"

namespace kel_settings::detail {

struct PendingFlag {
    std::string name;
    std::string value;
    bool respect_user = false;
};

struct StartupNote {
    spdlog::level::level_enum level = tern::ToSpdlogLevel(tern::LogLevel::info);
    std::string text;
};

struct BootGpuState {
    std::string resolution_scale = "1";
    std::string msaa = "false";
    bool captured = false;
};

struct State {
    std::set<std::string> command_line_flag_names;
    bool big_picture_mode = false;
    std::set<std::string> ini_flag_names;
    std::map<std::string, std::string> scale_flag_originals;
    bool scale_flags_pending = false;
    std::deque<PendingFlag> pending_flags;
    std::filesystem::path missing_entry_xex_path;
    BootGpuState boot_gpu;
    std::vector<StartupNote> startup_notes;
    // Every text noted this run: the file is read again when the overlay comes up or reloads, and
    // what it says about the same file is said once.
    std::set<std::string> noted;
    bool flushed = false;
};

State& state();

// Back to the state of a fresh process; for tests.
void ResetState();

// A note logged at warning level (what the settings file could not use).
void NoteWarning(std::string_view text);

// Adds the names of the flags whose value came from the command line.
void ScanCommandLineFlags();

// Whether the text is "true", "1" or "on" ignoring case.
bool IsTrueText(std::string_view text);

// The leading integer of a text, as a C conversion reads it (0 when it does not start with one).
int LeadingInt(std::string_view text);

// Logs at info (or the given level) on the "core" category when that level is let through.
void LogCore(spdlog::level::level_enum level, std::string_view text);

}  // namespace kel_settings::detail

namespace kel_settings::detail {
// Applies the values the host forces at every start, each only while no user source set the flag.
void ApplyForcedDefaults();
}  // namespace kel_settings::detail
