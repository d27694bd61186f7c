#pragma once
// The title clock: seconds since its start, plus a start offset, from the
// console's performance counter.

#include "generated/default/title_function.h"

namespace title {

// (Re)starts the clock so that it reads `start` now.
void InitTitleClock(Guest& g, double start);
double ReadTimerSeconds(Guest& g);
// The performance counter in seconds: monotonic, readable from any thread
// before the title clock is started.
double ReadTimerSeconds();

}  // namespace title
