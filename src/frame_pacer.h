#pragma once
// Frame pacing of the game's Present, and the process tuning that goes with it.
//
// The pacer holds the presenting thread to kel_frame_limit frames a second: it
// sleeps until shortly before each frame's deadline, naps closer and spins the
// rest. How shortly it learns from how late its recent sleeps woke (half a
// millisecond to four; a millisecond before the first), and likewise for the
// naps, which on a machine with time to spare wake within a fraction of a
// millisecond.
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
// How long before a deadline the pacer ends its long sleep, and how long
// before it stops napping and spins, in counter ticks (0 before the first
// pacing call).
int64_t GetFramePacerWakeMargin();
int64_t GetFramePacerNapMargin();

// Where the pacer reads time and how it sleeps. The real one is the monotonic
// clock in nanoseconds and clock_nanosleep.
struct FramePacerClock {
    int64_t frequency = 0;               // counter ticks per second
    std::function<int64_t()> counter;    // the counter now
    std::function<void(int64_t)> sleep;  // sleeps about this many ticks (> 0)
};
FramePacerClock RealFramePacerClock();
// Replaces the clock and returns the pacer to its state at process start
// (rate 0 included). Tests use it to drive the pacer on a fake counter.
void SetFramePacerClock(FramePacerClock clock);

// Opts the process out of the system's power throttling of its timers; a
// failure is logged as a warning and changes nothing else.
void DisableProcessPowerThrottling();
