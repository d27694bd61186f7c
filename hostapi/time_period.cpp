/*
 * Accepts timer resolution requests, ignores their value and reports success.
 */
#include "hostapi/time_period.h"

namespace hostapi {

uint32_t timeBeginPeriod(uint32_t) { return kTimerNoError; }
uint32_t timeEndPeriod(uint32_t) { return kTimerNoError; }

}  // namespace hostapi
