#pragma once
// Restarting the game: the old instance starts a new one and hands it a
// descriptor of itself; the new instance waits for the old one to end before
// it starts its own game.

#include <string>
#include <vector>

#include "runtime/cvar/cvar.h"

TERN_DECLARE_string(kel_restart_wait_handle);

namespace kel_restart {
// How the hand-off value reads: the handle, or 0 when the text is not wholly an
// unsigned decimal number (or is 0, or too large).
unsigned long ParseHandoffHandle(const std::string& text);

// Keeps the process's argument vector (the program path first) for a restart.
void SaveCommandLine(int argc, const char* const* argv);
// The kept argument vector.
std::vector<std::string> SavedCommandLine();

// The argument vector of the new instance: the saved one without a trailing
// hand-off argument of this instance's own value, plus one for `handle`.
std::vector<std::string> RestartArguments(const std::vector<std::string>& saved, const std::string& own_value,
                                          int handle);
}  // namespace kel_restart

// Starts a new instance of this executable with the saved arguments and a
// hand-off argument naming a descriptor of this process, which the new
// instance alone inherits. False when it could not be started (a failed start
// itself is logged).
bool StartKelRestart();

// Returns at once on an ordinary start. With a hand-off handle it waits up to
// 30 s for the old instance to end and closes the handle; a malformed handle
// ends this process with exit code 1, as does a failed wait or a time-out,
// after a line on standard error that says why.
void WaitForRestartHandoff();
