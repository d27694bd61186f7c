/*
 * Holds the fixed choices for the video settings and pad keys, and turns stored texts and key
 * codes into them. MatchVideoValue maps a stored text to an index into a row's parallel value and
 * label arrays, falling back from exact text to nearest number to the row's default.
 * KeyNameFromVirtualKey spells codes the way the default key lists do, and SplitKeyList and
 * JoinKeyList convert between one comma-separated list and its primary and alternate parts.
 * Nothing here keeps changing state, so the functions can be called in any order.
 */
#include "src/settings_tables.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "hostapi/text_compare.h"

namespace kel_settings {
namespace {

// Values and labels are parallel: entry i of one belongs to entry i of the other, so an entry
// added, removed or moved in one array needs the same change in its partner and in the row's
// count.
constexpr const char* kDisplayModeValues[] = {"windowed", "borderless", "exclusive"};
constexpr const char* kDisplayModeLabels[] = {"Windowed", "Borderless fullscreen", "Exclusive fullscreen"};
constexpr const char* kFrameRateValues[] = {"30", "60", "unlimited"};
constexpr const char* kFrameRateLabels[] = {"30", "60", "Unlimited"};
constexpr const char* kOnOffValues[] = {"false", "true"};
constexpr const char* kOnOffLabels[] = {"Off", "On"};
constexpr const char* kScaleValues[] = {"1", "2", "3"};
constexpr const char* kScaleLabels[] = {"Low", "Medium", "High"};
constexpr const char* kAntiAliasValues[] = {"off", "fxaa", "fxaa_extreme", "msaa2x"};
constexpr const char* kAntiAliasLabels[] = {"Off", "FXAA", "FXAA Extreme", "2x MSAA"};
// The stored numbers are not the factors shown: "3" is labelled 4x and "5" is labelled 16x. A
// stored "1" is equally far from "0" and "2", so the nearest-number search settles on the earlier
// one, Off.
constexpr const char* kAnisoValues[] = {"0", "2", "3", "4", "5"};
constexpr const char* kAnisoLabels[] = {"Off", "2x", "4x", "8x", "16x"};

// strtol as a 32-bit long reads it: saturated to the 32-bit range.
int64_t Strtol32(const char* text, char** end) {
    errno = 0;
    long long n = std::strtoll(text, end, 10);
    // strtoll works in 64 bits, so clamping here gives the same result on platforms where long is
    // wider: "3000000000" becomes 2147483647.
    if (n > INT32_MAX) return INT32_MAX;
    if (n < INT32_MIN) return INT32_MIN;
    return n;
}

// The whole text as a base-10 integer, or nothing when anything is left over.
std::optional<int64_t> WholeInteger(std::string_view text) {
    // A string_view need not end in a null character, which strtoll relies on to stop, hence the
    // copy.
    std::string s(text);
    char* end = nullptr;
    int64_t n = Strtol32(s.c_str(), &end);
    // The first test catches text without digits, the second trailing characters: "60" passes,
    // "60fps" and "60 " do not. Leading blanks pass, because strtoll skips them.
    if (end == s.c_str() || *end != '\0') return std::nullopt;
    return n;
}

bool IsTrueText(std::string_view t) {
    return hostapi::EqualsIgnoreCase(t, "true") || hostapi::EqualsIgnoreCase(t, "1") ||
           hostapi::EqualsIgnoreCase(t, "on");
}

}  // namespace

// The count must equal the length of both arrays, since MatchVideoValue indexes up to it, and the
// last number must be a valid index below it. Display mode, for example, has 3 values and default
// 1, which is "borderless".
const std::array<VideoSettingRow, kVideoSettingCount> kVideoSettingRows = {{
    {"Display mode", "display_mode", 3, kDisplayModeLabels, kDisplayModeValues, 1},
    {"Frame rate", "frame_rate", 3, kFrameRateLabels, kFrameRateValues, 1},
    {"VSync", "vsync", 2, kOnOffLabels, kOnOffValues, 0},
    {"Internal resolution", "resolution_scale", 3, kScaleLabels, kScaleValues, 0},
    {"Anti-aliasing", "anti_aliasing", 4, kAntiAliasLabels, kAntiAliasValues, 3},
    {"Texture filtering", "anisotropic_override", 5, kAnisoLabels, kAnisoValues, 2},
    {"Keep aspect ratio", "present_letterbox", 2, kOnOffLabels, kOnOffValues, 1},
}};

// Each key list is cut at its first comma only, so "2,X,Return" gives the primary "2" and the
// alternate "X,Return".
const std::array<KeybindRow, kKeybindCount> kKeybindRows = {{
    {"keybind_a", "A (confirm)", "Space,Semicolon"},
    {"keybind_b", "B (back / cancel)", "Backspace,Quote"},
    {"keybind_x", "X", "L"},
    {"keybind_y", "Y", "P"},
    {"keybind_start", "Start", "2,X,Return"},
    {"keybind_back", "Back", "Z,Tab"},
    {"keybind_left_trigger", "Left trigger", "Q,I"},
    {"keybind_right_trigger", "Right trigger", "E,O"},
    {"keybind_left_shoulder", "Left shoulder", "1"},
    {"keybind_right_shoulder", "Right shoulder", "3"},
    {"keybind_lstick_up", "Left stick up", "W,Up"},
    {"keybind_lstick_down", "Left stick down", "S,Down"},
    {"keybind_lstick_left", "Left stick left", "A,Left"},
    {"keybind_lstick_right", "Left stick right", "D,Right"},
    {"keybind_lstick_press", "Left stick click", "F"},
    {"keybind_rstick_press", "Right stick click", "K"},
    {"keybind_dpad_up", "D-pad up", "Shift+Up"},
    {"keybind_dpad_down", "D-pad down", "Shift+Down"},
    {"keybind_dpad_left", "D-pad left", "Shift+Left"},
    {"keybind_dpad_right", "D-pad right", "Shift+Right"},
    {"keybind_rstick_up", "Right stick up", "Numpad8"},
    {"keybind_rstick_down", "Right stick down", "Numpad2"},
    {"keybind_rstick_left", "Right stick left", "Numpad4"},
    {"keybind_rstick_right", "Right stick right", "Numpad6"},
}};

int MatchVideoValue(const VideoSettingRow& row, std::string_view text) {
    if (text.empty()) return row.defaultIndex;
    for (int i = 0; i < row.count; ++i) {
        // Texts are compared before numbers so that words such as "exclusive" select their own
        // entry instead of being read as 0.
        if (hostapi::EqualsIgnoreCase(text, row.values[i])) return i;
    }
    std::optional<int64_t> wanted = WholeInteger(text);
    if (!wanted) return row.defaultIndex;
    constexpr int64_t kNever = int64_t{1} << 30;
    int best = -1;
    int64_t bestDistance = kNever;
    for (int i = 0; i < row.count; ++i) {
        // For the frame rate "10" the distances are 20, 50 and, with "unlimited" read as 0, 10, so
        // "unlimited" is chosen; "144" gives 114, 84 and 144 and selects "60".
        int64_t own = Strtol32(row.values[i], nullptr);  // a word reads as 0
        int64_t distance = own > *wanted ? own - *wanted : *wanted - own;
        // The strict comparison keeps the earlier value on a tie: "45" is 15 away from both "30"
        // and "60" and selects "30".
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    // best stays -1 when every value is too far away, as with "2000000000".
    return best >= 0 ? best : row.defaultIndex;
}

std::string KeyNameFromVirtualKey(int code, bool shiftHeld) {
    // With Shift held, other keys fall through to their plain names below. The four arrow names
    // match the default lists of the D-pad, which keeps them apart from the left stick's plain
    // arrows.
    if (shiftHeld) {
        switch (code) {
            case 37:
                return "Shift+Left";
            case 38:
                return "Shift+Up";
            case 39:
                return "Shift+Right";
            case 40:
                return "Shift+Down";
            default:
                break;
        }
    }
    switch (code) {
        case 0:
            return "";
        case 8:
            return "Backspace";
        case 9:
            return "Tab";
        case 13:
            return "Return";
        // The general, left and right codes of a modifier share one name, so key lists cannot tell
        // the two sides apart.
        case 16:
        case 160:
        case 161:
            return "Shift";
        case 17:
        case 162:
        case 163:
            return "Ctrl";
        case 18:
        case 164:
        case 165:
            return "Alt";
        case 32:
            return "Space";
        case 33:
            return "PageUp";
        case 34:
            return "PageDown";
        case 35:
            return "End";
        case 36:
            return "Home";
        case 37:
            return "Left";
        case 38:
            return "Up";
        case 39:
            return "Right";
        case 40:
            return "Down";
        case 45:
            return "Insert";
        case 46:
            return "Delete";
        case 106:
            return "NumpadMultiply";
        case 107:
            return "NumpadPlus";
        case 109:
            return "NumpadMinus";
        case 110:
            return "NumpadDecimal";
        case 111:
            return "NumpadDivide";
        case 186:
            return "Semicolon";
        case 187:
            return "Equals";
        case 188:
            return "Comma";
        case 189:
            return "Minus";
        case 190:
            return "Period";
        case 191:
            return "Slash";
        case 192:
            return "Backtick";
        case 219:
            return "LeftBracket";
        case 220:
            return "Backslash";
        case 221:
            return "RightBracket";
        case 222:
            return "Quote";
        default:
            break;
    }
    // In these two ranges the key code equals the ASCII code of the digit or capital letter, so 65
    // becomes "A".
    if ((code >= 48 && code <= 57) || (code >= 65 && code <= 90))
        return std::string(1, static_cast<char>(code));
    // 104 becomes "Numpad8", the spelling used by the default for the right stick.
    if (code >= 96 && code <= 105) return "Numpad" + std::to_string(code - 96);
    if (code >= 112 && code <= 123) return "F" + std::to_string(code - 111);
    // A code without a name still gets a distinct text, such as "Key124" for 124.
    return "Key" + std::to_string(code);
}

KeyPair SplitKeyList(std::string_view list) {
    KeyPair pair;
    size_t comma = list.find(',');
    // Without a comma the position is npos, and substr then takes the whole list as the primary
    // key.
    std::string_view primary = list.substr(0, comma);
    pair.primary = std::string(primary.substr(0, kPrimaryKeyMax));
    // Only the first comma separates; later ones stay in the alternate. A list ending in its first
    // comma gives an empty alternate.
    if (comma != std::string_view::npos)
        pair.alternate = std::string(list.substr(comma + 1, kAlternateKeyMax));
    return pair;
}

std::string JoinKeyList(std::string_view primary, std::string_view alternate) {
    // The comma is written only between two present keys. An alternate on its own therefore comes
    // back as the primary when the result is split again.
    if (!primary.empty() && !alternate.empty()) return std::string(primary) + "," + std::string(alternate);
    return std::string(primary.empty() ? alternate : primary);
}

const char* DisplayModeFromLegacy(std::string_view fullscreen, std::string_view exclusive) {
    // Exclusive is tested first, so it wins when both texts are true.
    if (IsTrueText(exclusive)) return "exclusive";
    if (IsTrueText(fullscreen)) return "borderless";
    return "windowed";
}

}  // namespace kel_settings
