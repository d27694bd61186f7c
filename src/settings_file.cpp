// settings.ini: where it lives, how its section "display" is read and how its keys become flags.

#include <array>
#include <filesystem>
#include <fstream>
#include <optional>
#include <system_error>

#include "hostapi/environment.h"
#include "hostapi/module.h"
#include "hostapi/profile_ini.h"
#include "hostapi/text_compare.h"
#include "runtime/cvar/cvar.h"
#include "runtime/text/utf.h"
#include "runtime/ui/window.h"
#include "src/host_settings.h"
#include "src/host_settings_state.h"
#include "src/settings_tables.h"

namespace kel_settings {
namespace {

using hostapi::EqualsIgnoreCase;

constexpr uint32_t kSectionBufferSize = 32768;
constexpr uint32_t kLegacyBufferSize = 16;
constexpr uint32_t kKeybindBufferSize = 192;
constexpr uint32_t kLocalAppDataBufferSize = 520;
constexpr uint32_t kModuleNameBufferSize = 1040;

// Keys of the section "display" that are read for the display settings or kept for older readers, never
// applied as flags of their own.
constexpr const char* kReservedDisplayKeys[] = {"schema", "fullscreen", "fullscreen_exclusive",
                                                "present_effect"};

// Flags the settings file may not set: each names a library to load, a folder the game reads its code
// and data from or writes to, a file the game creates or truncates, or a handle of another process. A
// file that other programs write must not be able to change them; the command line still can.
constexpr const char* kFileRefusedFlags[] = {
    "gpu_plugin", "game_data_root", "user_data_root",          "update_data_root",
    "cache_root", "metadata_root",  "kel_restart_wait_handle", "kel_frame_log",
};

constexpr const char* kScaleDependentFlags[] = {"draw_resolution_scaled_texture_offsets",
                                                "resolve_resolution_scale_fill_half_pixel_offset"};

template <size_t N>
bool IsOneOf(std::string_view key, const char* const (&names)[N]) {
    for (const char* n : names) {
        if (EqualsIgnoreCase(key, n)) return true;
    }
    return false;
}

bool IsBlankOrTab(char c) { return c == ' ' || c == '\t'; }

// A short printable copy of a line of the file, for the warning.
std::string Printable(std::string_view text) {
    constexpr size_t kMax = 32;
    std::string out;
    for (char c : text.substr(0, kMax)) {
        unsigned char u = static_cast<unsigned char>(c);
        out += (u < 0x20 || u == 0x7f) ? '?' : c;
    }
    if (text.size() > kMax) out += "...";
    return out;
}

// What a read of the section "display" had to leave out.
struct SectionReadReport {
    int junk_lines = 0;
    std::string first_junk;
    bool cut = false;
};

std::vector<std::pair<std::string, std::string>> ReadDisplaySectionReporting(std::string_view path,
                                                                             SectionReadReport& report) {
    std::vector<std::pair<std::string, std::string>> entries;
    std::vector<char> buffer(kSectionBufferSize, '\0');
    std::string path_text(path);
    uint32_t length =
        hostapi::GetPrivateProfileSectionA("display", buffer.data(), kSectionBufferSize, path_text.c_str());
    // A section too long for the buffer comes back as the buffer size less two, cut inside its last
    // entry; that entry is not applied half read. A section that fits exactly can give the same length,
    // but then its last entry ends with its own terminator inside the returned length.
    if (length == kSectionBufferSize - 2 && buffer[length - 1] != '\0') report.cut = true;
    size_t pos = 0;
    while (pos < length) {
        std::string_view entry(buffer.data() + pos);
        size_t next = pos + entry.size() + 1;
        bool last = next >= length;
        pos = next;
        if (report.cut && last) break;
        // An empty entry is skipped; the entries after it still count.
        if (entry.empty()) continue;
        size_t eq = entry.find('=');
        // A section header without its "]" opens no section: the lines after it stay outside
        // [display], and the line itself is no setting the file meant to give.
        if (entry.front() == '[' && eq == std::string_view::npos) continue;
        if (eq == std::string_view::npos || eq == 0) {
            if (report.junk_lines++ == 0) report.first_junk = Printable(entry);
            continue;
        }
        std::string_view key = entry.substr(0, eq);
        while (!key.empty() && IsBlankOrTab(key.back())) key.remove_suffix(1);
        std::string_view value = entry.substr(eq + 1);
        while (!value.empty() && IsBlankOrTab(value.front())) value.remove_prefix(1);
        while (!value.empty() && (IsBlankOrTab(value.back()) || value.back() == '\r')) value.remove_suffix(1);
        entries.emplace_back(std::string(key), std::string(value));
    }
    return entries;
}

std::string ReadIniText(const char* section, const char* key, uint32_t size, const std::string& path) {
    std::vector<char> buffer(size, '\0');
    hostapi::GetPrivateProfileStringA(section, key, "", buffer.data(), size, path.c_str());
    return std::string(buffer.data());
}

// Whether the file can be opened for reading as a regular file.
bool IsReadableFile(const std::string& path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return false;
    std::ifstream in(path, std::ios::binary);
    return in.good();
}

std::string JoinNames(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
    return out;
}

// The lines of both sections that a NUL byte ends early.
std::vector<std::string> LinesEndedByNul(const std::string& path) {
    std::vector<std::string> lines = hostapi::GetProfileLinesEndedByNul("display", path.c_str());
    for (std::string& line : hostapi::GetProfileLinesEndedByNul("keybinds", path.c_str()))
        lines.push_back(std::move(line));
    return lines;
}

// A window size the file gives that the display cannot hold (the window system would end the game
// at start-up) is cut to the largest it can; the text says what was asked and what is used.
std::string FitFileWindowSizeToDisplay() {
    constexpr const char* kSizeFlags[] = {"window_width", "window_height"};
    const detail::State& s = detail::state();
    auto from_file = [&s](const char* flag) {
        for (const std::string& name : s.ini_flag_names) {
            if (EqualsIgnoreCase(name, flag)) return true;
        }
        return false;
    };
    if (!from_file(kSizeFlags[0]) && !from_file(kSizeFlags[1])) return {};
    std::optional<tern::ui::LogicalSize> largest =
        tern::ui::Window::LargestOnDisplay(detail::LeadingInt(tern::cvar::GetFlagByName("monitor")));
    if (!largest) return {};
    const int64_t limits[] = {largest->width, largest->height};
    std::vector<std::string> asked;
    for (int i = 0; i < 2; ++i) {
        const std::string value = tern::cvar::GetFlagByName(kSizeFlags[i]);
        if (!from_file(kSizeFlags[i]) || detail::LeadingInt(value) <= limits[i]) continue;
        asked.push_back(std::string(kSizeFlags[i]) + "=" + value);
        ApplyFlag(kSizeFlags[i], std::to_string(limits[i]), false);
    }
    if (asked.empty()) return {};
    return "settings.ini: " + JoinNames(asked) + (asked.size() > 1 ? " are" : " is") +
           " more than the display holds; the window opens at " + tern::cvar::GetFlagByName("window_width") +
           "x" + tern::cvar::GetFlagByName("window_height");
}

}  // namespace

std::filesystem::path GetExeFolder() {
    std::array<char16_t, kModuleNameBufferSize> buffer{};
    uint32_t n = hostapi::GetModuleFileNameW(nullptr, buffer.data(), kModuleNameBufferSize);
    if (n == 0 || n >= kModuleNameBufferSize) {
        std::error_code error;
        return std::filesystem::current_path(error);
    }
    return std::filesystem::path(tern::text::Utf16ToUtf8(std::u16string_view(buffer.data(), n)))
        .parent_path();
}

std::filesystem::path GetSettingsFolder() {
    std::array<char16_t, kLocalAppDataBufferSize> buffer{};
    uint32_t n = hostapi::GetEnvironmentVariableW(u"LOCALAPPDATA", buffer.data(), kLocalAppDataBufferSize);
    if (n == 0 || n >= kLocalAppDataBufferSize) return GetExeFolder() / "settings";
    return std::filesystem::path(tern::text::Utf16ToUtf8(std::u16string_view(buffer.data(), n))) /
           "KELTalvane";
}

std::string GetSettingsIniPath() { return (GetSettingsFolder() / "settings.ini").string(); }

std::vector<std::pair<std::string, std::string>> ReadDisplaySection(std::string_view path) {
    SectionReadReport ignored;
    return ReadDisplaySectionReporting(path, ignored);
}

std::string DisplayModeFromFlags(OptionalText fullscreen, OptionalText exclusive) {
    return DisplayModeFromLegacy(fullscreen.value_or(""), exclusive.value_or(""));
}

void ApplySetting(OptionalText key_text, OptionalText value_text) {
    if (!key_text || !value_text) return;
    std::string_view key = *key_text, value = *value_text;
    auto set = [](std::string_view flag, std::string_view v) { ApplyFlag(flag, v, false); };
    if (key == "display_mode") {
        bool exclusive = EqualsIgnoreCase(value, "exclusive");
        bool borderless = EqualsIgnoreCase(value, "borderless");
        set("fullscreen", exclusive || borderless ? "true" : "false");
        set("fullscreen_exclusive", exclusive ? "true" : "false");
    } else if (EqualsIgnoreCase(key, "frame_rate")) {
        if (EqualsIgnoreCase(value, "30")) {
            set("kel_frame_limit", "30");
            set("video_mode_refresh_rate", "30");
        } else if (EqualsIgnoreCase(value, "unlimited")) {
            set("kel_frame_limit", "0");
            set("video_mode_refresh_rate", "120");
        } else {
            set("kel_frame_limit", "60");
            set("video_mode_refresh_rate", "60");
        }
    } else if (EqualsIgnoreCase(key, "anti_aliasing")) {
        if (EqualsIgnoreCase(value, "fxaa")) {
            set("swap_post_effect", "fxaa");
            set("native_2x_msaa", "false");
        } else if (EqualsIgnoreCase(value, "fxaa_extreme")) {
            set("swap_post_effect", "fxaa_extreme");
            set("native_2x_msaa", "false");
        } else if (EqualsIgnoreCase(value, "msaa2x")) {
            set("swap_post_effect", "none");
            set("native_2x_msaa", "true");
        } else {
            set("swap_post_effect", "none");
            set("native_2x_msaa", "false");
        }
    } else if (EqualsIgnoreCase(key, "resolution_scale")) {
        set("resolution_scale", value);
        ApplyScaleDependentFlags();
    } else {
        set(key, value);
    }
}

void ApplyScaleDependentFlags() {
    detail::State& s = detail::state();
    if (!tern::cvar::GetFlagInfo("resolution_scale")) {
        s.scale_flags_pending = true;
        return;
    }
    s.scale_flags_pending = false;
    int scale = detail::LeadingInt(tern::cvar::GetFlagByName("resolution_scale"));
    for (const char* flag : kScaleDependentFlags) {
        if (s.ini_flag_names.count(flag) || s.command_line_flag_names.count(flag)) continue;
        if (!tern::cvar::GetFlagInfo(flag)) continue;
        auto original = s.scale_flag_originals.try_emplace(flag, tern::cvar::GetFlagByName(flag)).first;
        ApplyFlag(flag, scale >= 2 ? std::string("true") : original->second, false);
    }
}

void LoadSettingsIni() {
    detail::State& s = detail::state();
    const std::string path = GetSettingsIniPath();
    std::error_code error;
    std::filesystem::file_status status = std::filesystem::status(path, error);
    if (!std::filesystem::exists(status)) {
        ApplyScaleDependentFlags();
        return;
    }
    if (!IsReadableFile(path)) {
        s.ini_flag_names.clear();
        detail::NoteWarning("settings.ini could not be read (" + path + "); the defaults apply");
        ApplyScaleDependentFlags();
        return;
    }

    // Older files stored the display mode as two booleans; the file gets the newer key once.
    if (ReadIniText("display", "display_mode", kLegacyBufferSize, path).empty()) {
        std::string fullscreen = ReadIniText("display", "fullscreen", kLegacyBufferSize, path);
        if (!fullscreen.empty()) {
            std::string exclusive = ReadIniText("display", "fullscreen_exclusive", kLegacyBufferSize, path);
            hostapi::WritePrivateProfileStringA(
                "display", "display_mode", DisplayModeFromFlags(fullscreen, exclusive).c_str(), path.c_str());
        }
    }

    SectionReadReport report;
    const auto entries = ReadDisplaySectionReporting(path, report);
    for (const VideoSettingRow& row : kVideoSettingRows) {
        for (const auto& [key, value] : entries) {
            if (value.empty() || !EqualsIgnoreCase(key, row.key)) continue;
            ApplySetting(row.key, row.values[MatchVideoValue(row, value)]);
        }
    }

    s.ini_flag_names.clear();
    std::vector<std::string> refused;
    for (const auto& [key, value] : entries) {
        if (value.empty() || IsOneOf(key, kReservedDisplayKeys)) continue;
        bool table_key = false;
        for (const VideoSettingRow& row : kVideoSettingRows)
            table_key = table_key || EqualsIgnoreCase(key, row.key);
        if (table_key) continue;
        if (IsOneOf(key, kFileRefusedFlags)) {
            refused.push_back(key);
            continue;
        }
        if (ApplyFlag(key, value, false)) s.ini_flag_names.insert(key);
    }

    const std::string window_fit = FitFileWindowSizeToDisplay();
    if (!window_fit.empty()) detail::NoteWarning(window_fit);

    ApplyScaleDependentFlags();

    for (const KeybindRow& row : kKeybindRows) {
        std::string keys = ReadIniText("keybinds", row.flag, kKeybindBufferSize, path);
        if (keys.empty()) continue;
        ApplyFlag(row.flag, keys == kNoKeys ? std::string() : keys, false);
    }

    std::vector<std::string> ignored;
    if (report.junk_lines > 0) {
        ignored.push_back(std::to_string(report.junk_lines) +
                          " line(s) of [display] that are not key=value (first: \"" + report.first_junk +
                          "\")");
    }
    if (report.cut)
        ignored.push_back("the end of [display] beyond " + std::to_string(kSectionBufferSize) + " bytes");
    if (!refused.empty()) ignored.push_back("keys the settings file may not set: " + JoinNames(refused));
    if (const std::vector<std::string> cut = LinesEndedByNul(path); !cut.empty()) {
        ignored.push_back("the rest of " + std::to_string(cut.size()) +
                          " line(s) after a NUL byte (first: \"" + Printable(cut.front()) + "\")");
    }
    if (!ignored.empty()) {
        std::string text = "settings.ini: ignored ";
        for (size_t i = 0; i < ignored.size(); ++i) text += (i ? "; " : "") + ignored[i];
        detail::NoteWarning(text);
    }
}

}  // namespace kel_settings
