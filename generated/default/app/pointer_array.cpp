/*
 * Pairs a count with a separately allocated block of zeroed words. InitPointerArray has to run
 * first, since the other functions rely on both fields, and the set and get share WordInRange as
 * their only gate to the words.
 */
#include "generated/default/app/pointer_array.h"

#include "generated/default/app/app_data.h"
#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"

namespace title {

namespace {

// The largest count whose byte size fits 32 bits: 0x3fffffff x 4 = 0xfffffffc.
constexpr uint32_t kMaxWordCount = 0x3fffffff;
constexpr uint32_t kUnallocatableSize = 0xffffffff;

// The title only asserts and then touches the word anyway; here an index that
// names no word of the array touches nothing.
bool WordInRange(Guest& g, GuestPtr<PointerArray> array, int32_t index) {
    const int32_t count = array->count;
    Assert(g, index >= 0);
    Assert(g, index < count);
    if (index < 0 || index >= count) return false;
    // A failed allocation left the count but no words.
    if (array->words == 0u) {
        AssertMsgValue(g, 0, app_data::kPointerArrayNoWordsMessage, index, count);
        return false;
    }
    return true;
}

}  // namespace

GuestPtr<PointerArray> InitPointerArray(Guest& g, GuestPtr<PointerArray> array, int32_t count) {
    array->count = count;
    // The unsigned comparison also catches negative counts: -1 becomes 0xffffffff and takes the
    // unallocatable size instead of a wrapped product.
    const uint32_t size = uint32_t(count) <= kMaxWordCount ? uint32_t(count) * 4 : kUnallocatableSize;
    const uint32_t words = AllocTracked(g, size);
    array->words = words;
    if (count > 0 && words != 0) {
        for (int32_t i = 0; i < count; ++i) Store32(words + 4 * uint32_t(i), 0);
    }
    return array;
}
TITLE_FUNCTION(0x820d13a0, InitPointerArray);

void FreePointerArray(Guest& g, GuestPtr<PointerArray> array) {
    if (array->count > 0) FreeTracked(g, array->words);
}
TITLE_FUNCTION(0x820d1420, FreePointerArray);

void SetPointerArrayAt(Guest& g, GuestPtr<PointerArray> array, int32_t index, uint32_t value) {
    if (WordInRange(g, array, index)) Store32(array->words + 4 * uint32_t(index), value);
}
TITLE_FUNCTION(0x820d1438, SetPointerArrayAt);

uint32_t GetPointerArrayAt(Guest& g, GuestPtr<PointerArray> array, int32_t index) {
    // A refused index and a stored zero word both read as 0, so the result alone does not tell
    // them apart.
    return WordInRange(g, array, index) ? Load32(array->words + 4 * uint32_t(index)) : 0;
}
TITLE_FUNCTION(0x820d1490, GetPointerArrayAt);

}  // namespace title
