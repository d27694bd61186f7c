/*
 * Defines one string flag for each input of the emulated pad and maps an input back to the name of
 * its flag. Each flag starts with the key list that DefaultKeyList gives for the same input, so
 * the defaults are kept in one place, the mapping's own table. SDLInputDriver walks the inputs,
 * asks KeybindFlagName for each flag, reads it and watches it for changes. The definitions and the
 * name table are separate lists and must spell the names alike.
 */
#include "runtime/input/keybind_flags.h"

#include <iterator>
#include <string>

#include "runtime/cvar/cvar.h"

// DefaultKeyList returns a view, so the macro copies it into a std::string for the flag. The names
// are fully qualified because the macro is used outside tern::input.
#define KEL_KEYBIND_FLAG(name, pad_input, help)                                                              \
    TERN_DEFINE_string(name, std::string(::tern::input::DefaultKeyList(::tern::input::PadInput::pad_input)), \
                       "Input", help)

KEL_KEYBIND_FLAG(keybind_a, kA, "Keys that press A (confirm)");
KEL_KEYBIND_FLAG(keybind_b, kB, "Keys that press B (back / cancel)");
KEL_KEYBIND_FLAG(keybind_x, kX, "Keys that press X");
KEL_KEYBIND_FLAG(keybind_y, kY, "Keys that press Y");
KEL_KEYBIND_FLAG(keybind_start, kStart, "Keys that press Start");
KEL_KEYBIND_FLAG(keybind_back, kBack, "Keys that press Back");
KEL_KEYBIND_FLAG(keybind_left_trigger, kLeftTrigger, "Keys that pull the left trigger");
KEL_KEYBIND_FLAG(keybind_right_trigger, kRightTrigger, "Keys that pull the right trigger");
KEL_KEYBIND_FLAG(keybind_left_shoulder, kLeftShoulder, "Keys that press the left shoulder");
KEL_KEYBIND_FLAG(keybind_right_shoulder, kRightShoulder, "Keys that press the right shoulder");
KEL_KEYBIND_FLAG(keybind_lstick_up, kLeftStickUp, "Keys that push the left stick up");
KEL_KEYBIND_FLAG(keybind_lstick_down, kLeftStickDown, "Keys that push the left stick down");
KEL_KEYBIND_FLAG(keybind_lstick_left, kLeftStickLeft, "Keys that push the left stick left");
KEL_KEYBIND_FLAG(keybind_lstick_right, kLeftStickRight, "Keys that push the left stick right");
KEL_KEYBIND_FLAG(keybind_lstick_press, kLeftStickPress, "Keys that click the left stick");
KEL_KEYBIND_FLAG(keybind_rstick_press, kRightStickPress, "Keys that click the right stick");
KEL_KEYBIND_FLAG(keybind_dpad_up, kDpadUp, "Keys that press D-pad up");
KEL_KEYBIND_FLAG(keybind_dpad_down, kDpadDown, "Keys that press D-pad down");
KEL_KEYBIND_FLAG(keybind_dpad_left, kDpadLeft, "Keys that press D-pad left");
KEL_KEYBIND_FLAG(keybind_dpad_right, kDpadRight, "Keys that press D-pad right");
KEL_KEYBIND_FLAG(keybind_rstick_up, kRightStickUp, "Keys that push the right stick up");
KEL_KEYBIND_FLAG(keybind_rstick_down, kRightStickDown, "Keys that push the right stick down");
KEL_KEYBIND_FLAG(keybind_rstick_left, kRightStickLeft, "Keys that push the right stick left");
KEL_KEYBIND_FLAG(keybind_rstick_right, kRightStickRight, "Keys that push the right stick right");

namespace tern::input {

namespace {
// Indexed by the value of PadInput, so the order has to follow the enum: kStart is 4 and picks the
// fifth entry, "keybind_start".
constexpr std::string_view kFlagNames[] = {
    "keybind_a",
    "keybind_b",
    "keybind_x",
    "keybind_y",
    "keybind_start",
    "keybind_back",
    "keybind_left_trigger",
    "keybind_right_trigger",
    "keybind_left_shoulder",
    "keybind_right_shoulder",
    "keybind_lstick_up",
    "keybind_lstick_down",
    "keybind_lstick_left",
    "keybind_lstick_right",
    "keybind_lstick_press",
    "keybind_rstick_press",
    "keybind_dpad_up",
    "keybind_dpad_down",
    "keybind_dpad_left",
    "keybind_dpad_right",
    "keybind_rstick_up",
    "keybind_rstick_down",
    "keybind_rstick_left",
    "keybind_rstick_right",
};
// Catches a missing or extra name but not two swapped ones, which would tie each flag to the
// other's input.
static_assert(std::size(kFlagNames) == size_t(PadInput::kCount));
}  // namespace

// kCount and anything above it give an empty view instead of a read past the table.
std::string_view KeybindFlagName(PadInput input) {
    return size_t(input) < size_t(PadInput::kCount) ? kFlagNames[size_t(input)] : std::string_view();
}

}  // namespace tern::input
