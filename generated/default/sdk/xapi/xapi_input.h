#pragma once
// The console's controller-state and keystroke reads, answered by the
// runtime's input system for user indexes 0 to 3. The host attaches its input
// system; while none is attached no controller answers.

#include <cstdint>

namespace tern::input {
class InputSystem;
}

namespace title::xapi {

void SetInputSource(tern::input::InputSystem* input);

// Writes the 16-byte controller state (big-endian) at `state` and answers 0,
// or answers 1167 (not connected) leaving it as it was; 87 for a null record.
uint32_t InputGetState(uint32_t user, uint32_t flags, uint32_t state);

// Reads the next keystroke of `user` (255: any user) into the 8-byte record
// at `keystroke` and answers 0; 4306 when none is waiting and 1167 when no
// such user is connected leave the record as it was; 87 for a null record.
uint32_t InputGetKeystroke(uint32_t user, uint32_t flags, uint32_t keystroke);

}  // namespace title::xapi
