#pragma once
// The process-wide recursive mutex that stands for the guest's
// interrupt-disabled sections.

#include <mutex>

namespace tern::thread::global_critical_region {
std::recursive_mutex& mutex();
}
