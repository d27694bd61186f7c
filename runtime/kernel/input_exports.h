#pragma once
// The kernel exports behind the title's controller-state and keystroke reads,
// answered by an input system:
//
//   XamInputGetState(user, flags, state*)          -> 0, 1167 (not connected), 87 (no record)
//   XamInputGetKeystrokeEx(user, flags, keystroke*) -> 0, 4306 (none waiting), 1167, 87
//
// The 16-byte state and the 8-byte keystroke are written in guest byte order,
// and only on success.

namespace tern::input {
class InputSystem;
}

namespace tern::kernel {

// The input system the exports read: the one set here, or (while none is set)
// the running runtime's. Without either, no controller answers.
void SetInputExportSource(input::InputSystem* input);

}  // namespace tern::kernel
