#pragma once
// The host pause: while the host overlay is open, the thread that presents is
// held in the Present hook and the runtime's audio output is paused, so that
// neither the picture nor the sound moves on behind the menu.

#include <cstdint>

namespace kel_pause {

// Turns the pause on or off; after Shutdown a request to pause is a request to
// resume. Called by the host overlay every time it draws.
void Set(bool paused);
bool IsPaused();
// Holds the calling thread while the pause lasts, re-testing at least every
// 50 ms. True when the pause was set on entry; false at once (without taking
// any lock) when it was not.
bool WaitWhilePaused();
// Releases the pause for the rest of the process: later requests are ignored,
// every held thread goes on, the audio is resumed, and no audio worker is left
// running when it returns.
void Shutdown();
// Brings the runtime's audio output to the requested state on a worker thread.
// Each worker decides from the state when it runs, so quick toggles end in the
// state of the last request.
void ReconcileAudio(bool pause);

// Audio workers started since the process began.
uint64_t AudioWorkersStarted();

}  // namespace kel_pause
