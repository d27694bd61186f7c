#pragma once
// The system timer resolution a Windows program asks for. Sleeps and waits
// here already wake within well under a millisecond, so a request changes
// nothing and always succeeds.

#include <cstdint>

namespace hostapi {

constexpr uint32_t kTimerNoError = 0;

uint32_t timeBeginPeriod(uint32_t period_ms);
uint32_t timeEndPeriod(uint32_t period_ms);

}  // namespace hostapi
