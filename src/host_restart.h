#pragma once
// The new instance's side of a restart: it waits for the instance that
// started it to end before it starts its own game.

#include "runtime/cvar/cvar.h"

TERN_DECLARE_string(kel_restart_wait_handle);

namespace kel_restart {
// How the hand-off value reads: the handle, or 0 when the text is not wholly an
// unsigned decimal number (or is 0, or too large).
unsigned long ParseHandoffHandle(const std::string& text);
}  // namespace kel_restart

// Returns at once on an ordinary start. With a hand-off handle it waits up to
// 30 s for the old instance to end and closes the handle; a malformed handle, a
// failed wait or a time-out ends this process with exit code 1.
void WaitForRestartHandoff();
