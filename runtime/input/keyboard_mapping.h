#pragma once
// Which keyboard keys press which input of the emulated pad. Each input has a
// list of key names ("Space,Semicolon", "Shift+Up"); a name with "Shift+"
// needs Shift held, and a plain key whose Shift form is bound elsewhere
// counts only while Shift is up, so "Up" and "Shift+Up" can mean two inputs.

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/input/input_types.h"

namespace tern::input {

enum class PadInput : size_t {
    kA,
    kB,
    kX,
    kY,
    kStart,
    kBack,
    kLeftTrigger,
    kRightTrigger,
    kLeftShoulder,
    kRightShoulder,
    kLeftStickUp,
    kLeftStickDown,
    kLeftStickLeft,
    kLeftStickRight,
    kLeftStickPress,
    kRightStickPress,
    kDpadUp,
    kDpadDown,
    kDpadLeft,
    kDpadRight,
    kRightStickUp,
    kRightStickDown,
    kRightStickLeft,
    kRightStickRight,
    kCount,
};

// The keys an input has until something binds others.
std::string_view DefaultKeyList(PadInput input);

class KeyboardMapping {
  public:
    // The default keys of every input.
    KeyboardMapping();

    // Replaces the keys of one input. Unknown names are left out (and added to
    // `unknown` when given); false when there was one. An empty list unbinds
    // the input.
    bool SetKeys(PadInput input, std::string_view key_list, std::vector<std::string>* unknown = nullptr);
    // The pad the keyboard presses, given which virtual keys are down.
    PadState Evaluate(const std::function<bool(uint32_t)>& is_down) const;

  private:
    struct Binding {
        uint32_t virtual_key;
        bool needs_shift;
    };
    std::array<std::vector<Binding>, size_t(PadInput::kCount)> bindings_;
};

}  // namespace tern::input
