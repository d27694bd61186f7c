/*
 * Hands every caller the same recursive mutex, constructed on first use.
 */
#include "runtime/thread/global_critical_region.h"

namespace tern::thread::global_critical_region {
std::recursive_mutex& mutex() {
    static std::recursive_mutex m;
    return m;
}
}  // namespace tern::thread::global_critical_region
