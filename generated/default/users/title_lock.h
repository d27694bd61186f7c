#pragma once
// The title's lock: a guest pointer to a 28-byte platform critical section
// from the counting allocator, taken and given back through the kernel's
// critical-section exports. Recursive: the owner may take it again and must
// give it back as often. A null lock stands for no lock: taking it fails,
// giving it back and destroying it do nothing.

#include <cstdint>

#include "generated/default/title_function.h"

namespace title {

constexpr uint32_t kTitleLockSize = 28;

// A new lock, or 0 when the allocation failed.
uint32_t CreateLock(Guest& g);
// Frees the lock's memory; it must not be held or used afterwards.
void DestroyLock(Guest& g, uint32_t lock);
// With `wait` (low byte) set, blocks until the lock is held and returns true;
// otherwise tries once and never blocks. A null lock gives false.
bool Lock(Guest& g, uint32_t lock, uint32_t wait);
void Unlock(Guest& g, uint32_t lock);

}  // namespace title
