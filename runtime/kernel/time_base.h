#pragma once
// The console's time base as the runtime serves it (the export
// "__imp__KeQueryPerformanceFrequency" answers its frequency).

#include <cstdint>

namespace tern::kernel {

// Ticks per second of the console's time base.
constexpr uint64_t kTimeBaseFrequency = 50'000'000;

}  // namespace tern::kernel
