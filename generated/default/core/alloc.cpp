/*
 * Puts statistics and a failure report around the guest heap. DuplicateString draws its copy from
 * AllocTracked, so copies are counted too and go back through FreeTracked. The counters are
 * running totals: freeing subtracts nothing.
 */
#include "generated/default/core/alloc.h"

#include <atomic>
#include <cstring>

#include "generated/default/core/assert.h"
#include "generated/default/core/core_data.h"
#include "generated/default/sdk/crt/crt_heap.h"

namespace title {

void AddToGuestCounter(uint32_t address, uint32_t value) {
    std::atomic_ref<uint32_t> word(*reinterpret_cast<uint32_t*>(GuestToHost(address)));
    uint32_t raw = word.load(std::memory_order_relaxed);
    // The word is big-endian, so the sum is made on the swapped value, which a plain atomic add
    // could not do. A failed exchange reloads `raw` and the sum is redone. Bytes 00 00 00 FF plus
    // 1 become 00 00 01 00.
    while (!word.compare_exchange_weak(raw, ByteSwap(uint32_t(ByteSwap(raw) + value)),
                                       std::memory_order_relaxed)) {
    }
}

uint32_t AllocTracked(Guest& g, uint32_t size) {
    AddToGuestCounter(core_data::kAllocCount, 1);
    if (size == 0) return 0;
    AddToGuestCounter(core_data::kAllocBytes, size);
    uint32_t block = crt::Malloc(size);
    AssertMsg(g, block != 0, core_data::kAllocFailedMessage);
    return block;
}
TITLE_FUNCTION(0x820edcc0, AllocTracked);

void FreeTracked(Guest&, uint32_t block) {
    if (block == 0) return;
    if (block == Load32(core_data::kProtectedObjectPointer)) return;
    crt::Free(block);
}
TITLE_FUNCTION(0x820edcc8, FreeTracked);

uint32_t DuplicateString(Guest& g, GuestPtr<char> text) {
    uint32_t length = uint32_t(std::strlen(text.get()));
    // The extra byte holds the terminator, so even an empty text asks for one byte and never meets
    // the size 0 case.
    uint32_t copy = AllocTracked(g, length + 1);
    if (copy == 0) return 0;
    std::memcpy(GuestToHost(copy), text.get(), length + 1);
    return copy;
}
TITLE_FUNCTION(0x820edce8, DuplicateString);

}  // namespace title
