#pragma once
// What tests of the host pause reach inside it.

#include <mutex>

namespace kel_pause {

// Holds the lock that held threads wait under, so a test can show that a path
// never takes it.
std::unique_lock<std::mutex> HoldPauseLockForTesting();
// Back to the state at process start (not paused, not shut down), after
// joining any audio worker.
void ResetPauseForTesting();

}  // namespace kel_pause
