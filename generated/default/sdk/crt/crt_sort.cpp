/*
 * Sorts a guest array with a bottom-up merge sort over element indices, calling the guest
 * comparator through CallGuest. Elements move only after the last comparison, so the comparator
 * sees the array in its original order throughout.
 */
#include "generated/default/sdk/crt/crt_sort.h"

#include <vector>

namespace title::crt {

void Qsort(Guest& g, uint32_t base, uint32_t count, uint32_t size, uint32_t comparator) {
    if (count < 2 || size == 0 || !comparator) return;
    // Sort indices while the elements stay where the comparator reads them, then
    // move the elements once.
    std::vector<uint32_t> order(count), scratch(count);
    for (uint32_t i = 0; i < count; ++i) order[i] = i;
    auto less_or_equal = [&](uint32_t a, uint32_t b) {
        int32_t r = CallGuest<int32_t>(g, comparator, GuestPtr<void>(base + a * size),
                                       GuestPtr<void>(base + b * size));
        // Taking the left element on a tie is what makes the sort stable.
        return r <= 0;
    };
    for (uint32_t width = 1; width < count; width *= 2) {
        for (uint32_t left = 0; left < count; left += 2 * width) {
            // Both bounds are clamped for the short last run. With 5 elements and width 4 the runs
            // are [0,4) and [4,5); at width 1 the last element has no partner and is just copied.
            uint32_t mid = std::min(left + width, count), right = std::min(left + 2 * width, count);
            uint32_t i = left, j = mid, k = left;
            while (i < mid && j < right)
                scratch[k++] = less_or_equal(order[i], order[j]) ? order[i++] : order[j++];
            while (i < mid) scratch[k++] = order[i++];
            while (j < right) scratch[k++] = order[j++];
        }
        order.swap(scratch);
    }
    // The elements are written back over their own source, so a full copy is needed first. The
    // 64-bit product keeps count * size from wrapping.
    std::vector<uint8_t> copy(uint64_t(count) * size);
    for (uint64_t i = 0; i < copy.size(); ++i) copy[i] = Load8(uint32_t(base + i));
    for (uint32_t i = 0; i < count; ++i) {
        for (uint32_t b = 0; b < size; ++b) Store8(base + i * size + b, copy[uint64_t(order[i]) * size + b]);
    }
}

}  // namespace title::crt
