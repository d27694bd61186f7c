#pragma once
// The title's operator new and delete over the guest C run-time heap, with the
// two statistics counters, and the title's string copy.

#include <cstdint>

#include "generated/default/title_function.h"

namespace title {

// A block of `size` bytes, or 0 (size 0, or the heap is exhausted: reported).
uint32_t AllocTracked(Guest& g, uint32_t size);
// Frees a block of AllocTracked; null and the protected static object are ignored.
void FreeTracked(Guest& g, uint32_t block);
// A copy of a zero-terminated text from AllocTracked, or 0 when that failed.
uint32_t DuplicateString(Guest& g, GuestPtr<char> text);

// Adds `value` to a big-endian guest counter word (relaxed, safe across threads).
void AddToGuestCounter(uint32_t address, uint32_t value);

}  // namespace title
