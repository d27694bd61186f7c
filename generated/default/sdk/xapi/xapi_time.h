#pragma once
// The console's performance counter and its frequency. By default the counter
// is the host's steady clock at the console's time-base rate (50 MHz); the
// runtime may hand in its own guest time base, and tests a fixed clock.

#include <cstdint>
#include <functional>

#include "runtime/kernel/time_base.h"

namespace title::xapi {

constexpr uint64_t kDefaultPerformanceFrequency = tern::kernel::kTimeBaseFrequency;

uint64_t PerformanceCounter();
uint64_t PerformanceFrequency();
// Guest forms: store the 64-bit big-endian value at `out` and answer 1 (0 for
// a null pointer).
uint32_t QueryPerformanceCounter(uint32_t out);
uint32_t QueryPerformanceFrequency(uint32_t out);

// The millisecond tick count, taken from the performance counter and wrapping
// at 2^32.
uint32_t TickCount();

// Replaces the clock; a null counter restores the default clock and rate.
void SetPerformanceClock(std::function<uint64_t()> counter, uint64_t frequency);

}  // namespace title::xapi
