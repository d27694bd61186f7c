#pragma once
// The title's lock wrappers: a title lock is a guest pointer to a platform
// critical section (recursive). A null lock stands for no lock: taking it
// fails and releasing it does nothing.

#include <cstdint>

#include "generated/default/title_function.h"

namespace title {

// With `wait` (low byte) set, blocks until the lock is held and returns true;
// otherwise tries once. A null lock gives false.
bool Lock(Guest& g, uint32_t lock, uint32_t wait);
void Unlock(Guest& g, uint32_t lock);

}  // namespace title
