#pragma once
// The console's controller-state and keystroke reads. The title's calls go
// through the import thunks at their guest addresses, so whatever the function
// table binds there answers; by default the runtime's exports, which read the
// runtime's input system for user indexes 0 to 3.

#include <cstdint>

#include "generated/default/title_function.h"

namespace tern::input {
class InputSystem;
}

namespace title::xapi {

constexpr uint32_t kXamInputGetStateThunk = 0x8228F890;
constexpr uint32_t kXamInputGetKeystrokeExThunk = 0x8228F8A0;

// The keystroke read's answers, and the fields of its 8-byte record.
constexpr uint32_t kKeystrokeRead = 0;
constexpr uint32_t kKeystrokeEmpty = 4306;
constexpr uint32_t kKeystrokeVirtualKey = 0;  // 16-bit
constexpr uint32_t kKeystrokeFlags = 4;       // 16-bit: 1 down, 2 up, 4 repeat

// The input system the exports read instead of the runtime's (null: the
// runtime's again). While neither exists no controller answers.
void SetInputSource(tern::input::InputSystem* input);

// Writes the 16-byte controller state (big-endian) at `state` and answers 0,
// or answers 1167 (not connected) leaving it as it was; 87 for a null record.
uint32_t InputGetState(Guest& g, uint32_t user, uint32_t flags, uint32_t state);

// Reads the next keystroke of `user` (255: any user) into the 8-byte record
// at `keystroke` and answers 0; 4306 when none is waiting and 1167 when no
// such user is connected leave the record as it was; 87 for a null record.
uint32_t InputGetKeystroke(Guest& g, uint32_t user, uint32_t flags, uint32_t keystroke);

}  // namespace title::xapi
