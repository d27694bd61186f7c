#pragma once
// A counted array of 32-bit words {count, pointer to the words}, the table of
// the presentation loaders and the clip table. The owner allocates the record;
// InitPointerArray allocates the words.

#include <cstdint>

#include "generated/default/title_function.h"

namespace title {

struct PointerArray {
    be<int32_t> count;
    be<uint32_t> words;  // count 32-bit words from AllocTracked, or 0
};
static_assert(sizeof(PointerArray) == 8);

// Stores the count, then asks for count x 4 bytes (0xFFFFFFFF when that does not
// fit 32 bits, which fails) and zeroes the words it got. Gives the array.
GuestPtr<PointerArray> InitPointerArray(Guest& g, GuestPtr<PointerArray> array, int32_t count);
// Frees the words when the count is above 0; leaves both fields as they are.
void FreePointerArray(Guest& g, GuestPtr<PointerArray> array);
// An index outside 0..count-1, or an array without words, is reported: the set
// writes nothing and the get gives 0.
void SetPointerArrayAt(Guest& g, GuestPtr<PointerArray> array, int32_t index, uint32_t value);
uint32_t GetPointerArrayAt(Guest& g, GuestPtr<PointerArray> array, int32_t index);

}  // namespace title
