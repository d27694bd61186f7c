#pragma once
// Frame pacing of the game's Present, and the process tuning that goes with it.
//
// The pacer holds the presenting thread to kel_frame_limit frames a second: it
// waits on a high-resolution timer until a millisecond before each frame's
// deadline and spins the rest. Without a timer it only spins.
// When frames keep missing the budget of that rate (a power or thermal clamp),
// it can pace at kel_frame_limit_low instead of jittering, and goes back once
// frames fit again.

#include <cstdint>
#include <functional>

#include "runtime/cvar/cvar.h"

// Frames per second the pacer holds the game to; 0 turns pacing off.
TERN_DECLARE_int32(kel_frame_limit);
// The fallback rate; 0 turns the fallback off.
TERN_DECLARE_int32(kel_frame_limit_low);

// Paces one frame: called once per Present, after the game's Present returned
// and after any host pause. Only the presenting thread calls it.
void FramePacerAfterPresent();
// Back to the initial state after a host pause: the next frame starts a new
// schedule and a new measuring window, and the fallback is off.
void ResetFramePacerWindow();
// The rate the last pacing call used (0 before the first one); any thread.
int32_t GetFramePacerRate();

namespace hostapi {
struct WaitableTimer;
}
// The process's high-resolution waitable timer; without the flag when that
// fails, null when both fail. Made on the pacer's first wait and kept.
hostapi::WaitableTimer* CreateFramePacerTimer();

// Where the pacer reads time and how it waits. The real one is the monotonic
// clock in nanoseconds and the process's pacer timer.
struct FramePacerClock {
    int64_t frequency = 0;             // counter ticks per second
    std::function<int64_t()> counter;  // the counter now
    // Makes the timer, on the first wait that needs one; false when none can be made.
    std::function<bool()> create_timer;
    // Arms the timer for this many 100 ns units (> 0) and waits for it; false
    // when arming failed (then the frame only spins).
    std::function<bool(int64_t)> wait_timer;
};
FramePacerClock RealFramePacerClock();
// The real counter with no timer: the pacer spins for every wait.
FramePacerClock SpinOnlyFramePacerClock();
// Replaces the clock and returns the pacer to its state at process start
// (rate 0 included). Tests use it to drive the pacer on a fake counter.
void SetFramePacerClock(FramePacerClock clock);

// Opts the process out of the system's power throttling of its timers; a
// failure is logged as a warning and changes nothing else.
void DisableProcessPowerThrottling();
