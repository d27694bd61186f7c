#pragma once
// The key lists of the emulated pad's inputs as flags, one per input
// ("keybind_a", "keybind_lstick_up", ...); the settings file's key bindings
// set them. An empty list leaves the input without keys.

#include <string_view>

#include "runtime/input/keyboard_mapping.h"

namespace tern::input {

std::string_view KeybindFlagName(PadInput input);

}  // namespace tern::input
