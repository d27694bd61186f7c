#pragma once
// The title clock: one monotonic clock in seconds over the console's
// performance counter, readable from any thread: seconds since its start,
// times its scale, plus a start offset.

#include <cstdint>

#include "generated/default/title_function.h"

namespace title {

// (Re)starts the clock so that it reads `start` now.
void InitTitleClock(Guest& g, double start);
double ReadTimerSeconds(Guest& g);
// The same reading for host code that holds no guest context.
double ReadTimerSeconds();

// The console's 64-bit time base; a reading whose low word is 0 is taken once
// more and the second one kept.
uint64_t ReadTickCounter();
// The low 32 bits of the tick counter, sign-extended (a random seed).
int32_t ReadTickCounterRaw(Guest& g);

// Ends the main loop and the render thread; any thread may ask.
void RequestQuit(Guest& g);
uint8_t QuitRequested();

}  // namespace title
