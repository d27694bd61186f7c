#pragma once
// The title's C run-time qsort. The comparator is a guest function reached
// through the indirect-call path: (pointer to a, pointer to b) -> negative,
// zero or positive. The order is the same on every host: a merge sort of
// fixed shape, stable, whose result does not depend on the host's library.
// A comparator that contradicts itself gives some order, never a fault.

#include <cstdint>

#include "generated/default/title_function.h"

namespace title::crt {

void Qsort(Guest& g, uint32_t base, uint32_t count, uint32_t size, uint32_t comparator);

}  // namespace title::crt
