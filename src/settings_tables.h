#pragma once
// The video-setting table, the pad key table and the key names, shared by the in-game host overlay and
// the settings editor so that both read and write settings.ini the same way.

#include <array>
#include <string>
#include <string_view>

namespace kel_settings {

// One video setting of the section "display".
struct VideoSettingRow {
    const char* label;  // shown to the player
    const char* key;    // key in the section "display"
    int count;          // number of values
    const char* const* valueLabels;
    const char* const* values;  // the texts written to the file
    int defaultIndex;
};

inline constexpr int kVideoSettingCount = 7;
extern const std::array<VideoSettingRow, kVideoSettingCount> kVideoSettingRows;

// One input of the emulated pad; its flag name is also its key in the section "keybinds".
struct KeybindRow {
    const char* flag;
    const char* label;
    const char* defaultKeys;  // comma-separated key names
};

inline constexpr int kKeybindCount = 24;
extern const std::array<KeybindRow, kKeybindCount> kKeybindRows;

// The value of "keybinds" that stands for an input without keys.
inline constexpr const char* kNoKeys = "(none)";

// Longest primary and alternate key texts kept for one input.
inline constexpr size_t kPrimaryKeyMax = 63;
inline constexpr size_t kAlternateKeyMax = 95;

// The index of the row's value that a stored text selects: the row's default for an empty text; the
// first value equal to it ignoring case; for a whole base-10 integer, the value whose own number is
// nearest (a word reads as 0; ties go to the earlier value; a distance of 2^30 or more never counts);
// otherwise the default.
int MatchVideoValue(const VideoSettingRow& row, std::string_view text);

// The name of a Windows virtual-key code as key lists spell it; Shift names only the arrows differently.
// Code 0 has no name (empty text).
std::string KeyNameFromVirtualKey(int code, bool shiftHeld);

// A key list split at its first comma: the primary key (at most 63 characters) and the rest as the
// alternate (at most 95 characters).
struct KeyPair {
    std::string primary;
    std::string alternate;
};
KeyPair SplitKeyList(std::string_view list);

// Both keys joined by a comma, the one present alone, or an empty text.
std::string JoinKeyList(std::string_view primary, std::string_view alternate);

// The display mode the older keys "fullscreen" and "fullscreen_exclusive" stand for: "exclusive" when
// the exclusive text is true, else "borderless" when the fullscreen text is, else "windowed". A text is
// true when it is "true", "1" or "on" ignoring case.
const char* DisplayModeFromLegacy(std::string_view fullscreen, std::string_view exclusive);

}  // namespace kel_settings
