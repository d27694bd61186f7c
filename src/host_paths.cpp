// The path hook: big-picture mode, the data roots, the game-file check, the early GPU plugin load and the
// order in which defaults and settings.ini are applied.

#include <array>
#include <optional>
#include <string>
#include <system_error>

#include "generated/default/sdk/xapi/xapi_paths.h"
#include "hostapi/environment.h"
#include "hostapi/exit_process.h"
#include "hostapi/folders.h"
#include "hostapi/message_box.h"
#include "hostapi/module.h"
#include "hostapi/text_compare.h"
#include "runtime/cvar/cvar.h"
#include "runtime/logging/logging.h"
#include "runtime/text/utf.h"
#include "src/host_settings.h"
#include "src/host_settings_state.h"

namespace kel_settings {
namespace {

// Counted in UTF-16 units including the terminator, which leaves ample room for the one value that
// matters.
constexpr uint32_t kModeBufferSize = 24;
constexpr const char* kPluginLibrary = "terngpu-xenos.dll";

bool ReadBigPictureMode() {
    std::array<char16_t, kModeBufferSize> buffer{};
    uint32_t n = hostapi::GetEnvironmentVariableW(u"HARBORLAUNCHER_MODE", buffer.data(), kModeBufferSize);
    // The call returns 0 for an unset or empty variable and the required size for one that does
    // not fit, so both ends are turned away before the buffer is read.
    if (n < 1 || n >= kModeBufferSize) return false;
    return hostapi::EqualsIgnoreCase(tern::text::Utf16ToUtf8(std::u16string_view(buffer.data(), n)),
                                     "bigpicture");
}

// Errors are dropped here, so callers must not take the folder's existence for granted.
void CreateFolders(const std::filesystem::path& folder) {
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
}

// Keeps a root the user gave; otherwise replaces it with the default and records that in its flag.
bool DecideRoot(std::filesystem::path& root, const char* flag, const std::filesystem::path& fallback) {
    std::optional<tern::cvar::FlagEntry> entry = tern::cvar::GetFlagInfo(flag);
    // A path alone does not prove a user's choice, since the SDK fills in defaults of its own; the
    // flag's origin must also differ from the default.
    if (!root.empty() && entry && entry->origin != tern::cvar::kOriginDefault) return false;
    root = fallback;
    ApplyFlag(flag, root.string(), false);
    return true;
}

}  // namespace

// Loads the GPU library ahead of time so that its video flags exist before settings are applied. A
// registered vsync flag shows that they already do, and then nothing is loaded.
void LoadGpuPluginEarly() {
    if (tern::cvar::GetFlagInfo("vsync")) return;
    std::string plugin = tern::cvar::GetFlagByName("gpu_plugin");
    // An empty name counts as xenos; any other plugin is left alone.
    if (!plugin.empty() && plugin != "xenos") return;
    std::filesystem::path library = GetExeFolder() / kPluginLibrary;
    std::error_code error;
    if (!std::filesystem::exists(std::filesystem::status(hostapi::MapLibraryName(library.string()), error)))
        return;
    std::u16string name = tern::text::Utf8ToUtf16(library.string());
    // Never freed: the flags it registers live in it.
    if (hostapi::LoadLibraryW(name.c_str())) Note("loaded terngpu-xenos.dll early to register video cvars");
}

std::filesystem::path GetLogFolder() { return GetSettingsFolder() / "logs"; }

// Settles the data roots first, then the flags. The order matters: later steps rely on the folders
// and on the flags registered by earlier ones.
void ConfigurePathsAndDefaults(tern::PathConfig& paths) {
    detail::State& s = detail::state();
    s.big_picture_mode = ReadBigPictureMode();

    s.command_line_flag_names.clear();
    detail::ScanCommandLineFlags();
    std::string names;
    for (const std::string& n : s.command_line_flag_names) names += (names.empty() ? "" : " ") + n;
    Note("command-line flags: " + (names.empty() ? std::string("(none)") : names));

    const std::filesystem::path settings = GetSettingsFolder();
    CreateFolders(settings);
    Note("sdk path defaults: game=" + paths.game_root.string() + " user=" + paths.user_root.string() +
         " cache=" + paths.cache_root.string() + " metadata=" + paths.metadata_root.string());

    // Remembered because only the default game folder is checked for its image below; a folder
    // chosen by the user is not.
    bool game_defaulted = DecideRoot(paths.game_root, "game_data_root", GetExeFolder() / "game");
    DecideRoot(paths.user_root, "user_data_root", settings / "user");
    DecideRoot(paths.cache_root, "cache_root", settings / "cache");
    DecideRoot(paths.metadata_root, "metadata_root", settings / "metadata");
    CreateFolders(paths.user_root);
    CreateFolders(paths.cache_root);
    CreateFolders(paths.metadata_root);
    Note("game_data_root=" + paths.game_root.string());

    if (game_defaulted) {
        // The title's paths are found without regard to case, its image too.
        const std::optional<std::string> found =
            hostapi::FindNameNoCase(paths.game_root.string(), "default.xex");
        // If no name matches, the plain name is used, and the file check below then fails on it.
        const std::filesystem::path xex = paths.game_root / found.value_or("default.xex");
        std::error_code error;
        if (!std::filesystem::is_regular_file(std::filesystem::status(xex, error)) || error) {
            // Only recorded here; ReportMissingGameFiles shows the message and ends the process.
            s.missing_entry_xex_path = paths.game_root / "default.xex";
        }
    }

    // The plugin comes first because it registers more flags, and the command line is scanned
    // again now that they exist. Defaults go in before settings.ini is loaded, and pending flags
    // are applied last.
    LoadGpuPluginEarly();
    detail::ScanCommandLineFlags();
    detail::ApplyForcedDefaults();
    LoadSettingsIni();
    ApplyPendingFlags();
    if (s.big_picture_mode) Note("HarborLauncher Big Picture: forced borderless fullscreen for this session");
}

// Hands over the final roots, so it belongs after ConfigurePathsAndDefaults, which may replace
// them. The metadata root is not passed on.
void ShareDataRootsWithTitle(const tern::PathConfig& paths) {
    title::xapi::SetDataRoot("game", paths.game_root);
    title::xapi::SetDataRoot("user", paths.user_root);
    title::xapi::SetDataRoot("cache", paths.cache_root);
}

// Does nothing unless ConfigurePathsAndDefaults recorded a missing image; otherwise it ends the
// process with code 1.
void ReportMissingGameFiles() {
    const std::filesystem::path& missing = detail::state().missing_entry_xex_path;
    if (missing.empty()) return;
    TERN_LOG_ERROR("core", "Startup: game files missing (expected game/default.xex beside the executable)");
    // Flushed before the message box blocks and the process exits, so that the error reaches the
    // log.
    tern::FlushLogging();
    // A headless run may have nobody to dismiss the box, so it goes straight to the exit.
    if (tern::cvar::GetFlagByName("headless") != "true") {
        std::string text = "The game files are missing.\n\nExpected: " + missing.string() +
                           "\n\nRun Setup again and select your game ZIP or extracted folder.";
        std::u16string wide_text = tern::text::Utf8ToUtf16(text);
        hostapi::MessageBoxW(nullptr, wide_text.c_str(), u"Kel Talvane",
                             hostapi::kMbIconError | hostapi::kMbSetForeground);
    }
    hostapi::ExitProcess(1);
}

}  // namespace kel_settings
