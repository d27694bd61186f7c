/*
 * Turns lists of key names into pad states. SetKeys parses the comma-separated names of one input
 * into bindings, each a virtual key and whether it needs Shift, and Evaluate asks the caller's
 * predicate which keys are down and builds a PadState from the bindings. The tables of default
 * lists and button bits are indexed by PadInput, so both must follow the order of the enum.
 * Nothing here locks; SDLInputDriver guards its mapping with its own mutex.
 */
#include "runtime/input/keyboard_mapping.h"

#include <algorithm>
#include <cctype>

#include "runtime/ui/virtual_key.h"

namespace tern::input {

namespace {

constexpr std::string_view kDefaultKeys[] = {
    "Space,Semicolon",
    "Backspace,Quote",
    "L",
    "P",
    "2,X,Return",
    "Z,Tab",
    "Q,I",
    "E,O",
    "1",
    "3",
    "W,Up",
    "S,Down",
    "A,Left",
    "D,Right",
    "F",
    "K",
    "Shift+Up",
    "Shift+Down",
    "Shift+Left",
    "Shift+Right",
    "Numpad8",
    "Numpad2",
    "Numpad4",
    "Numpad6",
};
static_assert(std::size(kDefaultKeys) == size_t(PadInput::kCount));

// Zero marks the triggers and stick directions, which have no button bit; Evaluate fills their
// analog fields separately.
constexpr uint16_t kButtonOf[] = {
    kButtonA,
    kButtonB,
    kButtonX,
    kButtonY,
    kButtonStart,
    kButtonBack,
    0,
    0,
    kButtonLeftShoulder,
    kButtonRightShoulder,
    0,
    0,
    0,
    0,
    kButtonLeftThumb,
    kButtonRightThumb,
    kButtonDpadUp,
    kButtonDpadDown,
    kButtonDpadLeft,
    kButtonDpadRight,
    0,
    0,
    0,
    0,
};
static_assert(std::size(kButtonOf) == size_t(PadInput::kCount));

std::string_view Trim(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    return text;
}

// A bare "Shift+" fails the length test, so the substr(6) in SetKeys always leaves at least one
// character. Letter case is ignored, but a space before the plus breaks the match.
bool StartsWithShift(std::string_view name) {
    constexpr std::string_view kPrefix = "shift+";
    if (name.size() <= kPrefix.size()) return false;
    for (size_t i = 0; i < kPrefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(name[i])) != kPrefix[i]) return false;
    }
    return true;
}

// Opposite directions held together cancel to 0, the same as neither.
int16_t Axis(bool negative, bool positive) {
    if (negative == positive) return 0;
    return positive ? int16_t(32767) : int16_t(-32768);
}

}  // namespace

std::string_view DefaultKeyList(PadInput input) {
    return size_t(input) < size_t(PadInput::kCount) ? kDefaultKeys[size_t(input)] : std::string_view();
}

KeyboardMapping::KeyboardMapping() {
    for (size_t i = 0; i < size_t(PadInput::kCount); ++i) SetKeys(PadInput(i), kDefaultKeys[i]);
}

// The old bindings are dropped before parsing, and known names stay bound even when the result is
// false. A caller that wants all or nothing has to work on a copy, as
// SDLInputDriver::SetKeyboardKeys does.
bool KeyboardMapping::SetKeys(PadInput input, std::string_view key_list, std::vector<std::string>* unknown) {
    if (input >= PadInput::kCount) return false;
    auto& bindings = bindings_[size_t(input)];
    bindings.clear();
    bool all_known = true;
    while (!key_list.empty()) {
        size_t comma = key_list.find(',');
        std::string_view name = Trim(key_list.substr(0, comma));
        // Without the npos case, npos + 1 would wrap to 0 and the last name would be parsed
        // forever.
        key_list = comma == std::string_view::npos ? std::string_view{} : key_list.substr(comma + 1);
        if (name.empty()) continue;
        bool shift = StartsWithShift(name);
        uint32_t vk = ui::VirtualKeyFromName(shift ? name.substr(6) : name);
        if (vk == ui::kVkNone) {
            all_known = false;
            if (unknown) unknown->emplace_back(name);
            continue;
        }
        bindings.push_back({vk, shift});
    }
    return all_known;
}

PadState KeyboardMapping::Evaluate(const std::function<bool(uint32_t)>& is_down) const {
    bool shift = is_down(ui::kVkShift);
    auto shifted_elsewhere = [this](uint32_t vk) {
        for (const auto& bindings : bindings_) {
            for (const auto& binding : bindings) {
                if (binding.needs_shift && binding.virtual_key == vk) return true;
            }
        }
        return false;
    };
    std::array<bool, size_t(PadInput::kCount)> pressed{};
    for (size_t i = 0; i < bindings_.size(); ++i) {
        for (const auto& binding : bindings_[i]) {
            if (!is_down(binding.virtual_key)) continue;
            // With the default keys, Shift and Up press D-pad up but not left stick up, while
            // Shift and W still push the stick, since no list has "Shift+W".
            if (binding.needs_shift ? shift : !(shift && shifted_elsewhere(binding.virtual_key))) {
                pressed[i] = true;
                break;
            }
        }
    }
    PadState pad;
    for (size_t i = 0; i < pressed.size(); ++i) {
        if (pressed[i]) pad.buttons |= kButtonOf[i];
    }
    auto at = [&pressed](PadInput input) { return pressed[size_t(input)]; };
    pad.left_trigger = at(PadInput::kLeftTrigger) ? 255 : 0;
    pad.right_trigger = at(PadInput::kRightTrigger) ? 255 : 0;
    pad.thumb_lx = Axis(at(PadInput::kLeftStickLeft), at(PadInput::kLeftStickRight));
    pad.thumb_ly = Axis(at(PadInput::kLeftStickDown), at(PadInput::kLeftStickUp));
    pad.thumb_rx = Axis(at(PadInput::kRightStickLeft), at(PadInput::kRightStickRight));
    pad.thumb_ry = Axis(at(PadInput::kRightStickDown), at(PadInput::kRightStickUp));
    return pad;
}

}  // namespace tern::input
