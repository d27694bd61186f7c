#pragma once
// The host pause: the host overlay holds the game while it is open.

namespace kel_pause {

// Releases the pause for the rest of the process: later requests are ignored
// and every thread waiting on the pause goes on.
void Shutdown();
bool IsPaused();

}  // namespace kel_pause
