#pragma once
// The console's controller-state read, answered by the runtime's input system
// for user indexes 0 to 3. The host attaches its input system; while none is
// attached no controller answers.

#include <cstdint>

namespace tern::input {
class InputSystem;
}

namespace title::xapi {

void SetInputSource(tern::input::InputSystem* input);

// Writes the 16-byte controller state (big-endian) at `state` and answers 0,
// or answers 1167 (not connected) leaving it as it was; 87 for a null record.
uint32_t InputGetState(uint32_t user, uint32_t flags, uint32_t state);

}  // namespace title::xapi
