#pragma once
// The title clock: one monotonic clock in seconds over the console's
// performance counter, readable from any thread: seconds since its start,
// times its scale, plus a start offset.

#include "generated/default/title_function.h"

namespace title {

// (Re)starts the clock so that it reads `start` now.
void InitTitleClock(Guest& g, double start);
double ReadTimerSeconds(Guest& g);
// The same reading for host code that holds no guest context.
double ReadTimerSeconds();

}  // namespace title
