/*
 * Hands out zeroed, aligned blocks of one guest range by cutting and merging chunks of 16-byte
 * granules. Alloc finds a free chunk through the bin mask and TakeFrom, then Place trims it and
 * returns the rest to the bins; Free joins a chunk with its free neighbours. The bitmaps decide
 * what a chunk is, while bin entries are hints that may be stale or repeated. The private helpers
 * rely on their caller holding the mutex.
 */
#include "runtime/memory/guest_heap.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "runtime/memory/guest_memory.h"

namespace tern::memory {

namespace {
constexpr uint32_t kGranule = 16;
}

GuestHeap::GuestHeap(Memory& memory, uint32_t base, uint32_t size)
    : memory_(memory),
      base_(base),
      size_(size),
      granules_(size / kGranule),
      starts_(size_t(size / kGranule) + 1),
      used_(size_t(size / kGranule) + 1) {
    memory_.Commit(base, size);
    starts_.Set(granules_);  // the end of the last chunk
    if (granules_ != 0) {
        starts_.Set(0);
        AddFree(0, granules_);
    }
}

// Sizes from 16 granules up are classed by their highest bit and the two bits below it. For 40
// granules, top is 5 and the two bits are 01, so the class is 16 + 4 + 1 = 21, which holds 40 to
// 47.
int GuestHeap::ClassOf(uint32_t granules) {
    if (granules < 16) return int(granules);
    const int top = 31 - std::countl_zero(granules);
    return 16 + (top - 4) * 4 + int((granules >> (top - 2)) & 3);
}

void GuestHeap::AddFree(uint32_t g, uint32_t granules) {
    const int c = ClassOf(granules);
    std::vector<uint32_t>& bin = bins_[c];
    ++free_in_class_[c];
    // With 20 free chunks in the class, the sweep waits for 81 entries, which spares most calls
    // the scan.
    if (bin.size() >= 64 && bin.size() > 4 * size_t(free_in_class_[c])) {
        // Mostly stale: keep the chunks that are still free in this class, once each.
        std::erase_if(bin, [&](uint32_t e) { return !IsFreeChunk(e) || ClassOf(ChunkGranules(e)) != c; });
        std::sort(bin.begin(), bin.end());
        bin.erase(std::unique(bin.begin(), bin.end()), bin.end());
    }
    bin.push_back(g);
    bin_mask_[c / 64] |= uint64_t(1) << (c % 64);
}

void GuestHeap::DropFree(uint32_t granules) { --free_in_class_[ClassOf(granules)]; }

// Rounds up the guest address, not the granule index, because the base itself may be less aligned
// than the request.
uint32_t GuestHeap::AlignedGranule(uint32_t g, uint32_t align) const {
    const uint64_t address = uint64_t(base_) + uint64_t(g) * kGranule;
    const uint64_t bytes = uint64_t(align) * kGranule;
    return uint32_t(((address + bytes - 1) & ~(bytes - 1)) - base_) / kGranule;
}

bool GuestHeap::TakeFrom(int c, uint32_t want, uint32_t align, bool any_fits, uint32_t* chunk) {
    std::vector<uint32_t>& bin = bins_[c];
    // Going backwards lets the last entry fill the hole at k: it has already been looked at, so
    // none is skipped.
    for (size_t k = bin.size(); k-- > 0;) {
        const uint32_t g = bin[k];
        bool take = false;
        bool stale = !IsFreeChunk(g);
        if (!stale) {
            const uint32_t n = ChunkGranules(g);
            stale = ClassOf(n) != c;
            take = !stale && (any_fits || AlignedGranule(g, align) - g + want <= n);
        }
        if (stale || take) {
            bin[k] = bin.back();
            bin.pop_back();
        }
        if (take) {
            *chunk = g;
            break;
        }
    }
    if (bin.empty()) bin_mask_[c / 64] &= ~(uint64_t(1) << (c % 64));
    return *chunk != UINT32_MAX;
}

// Cuts `want` granules at `align` out of the free chunk at `g`; what is left
// before and after stays free.
uint32_t GuestHeap::Place(uint32_t g, uint32_t want, uint32_t align) {
    // The size must be read before new starts shorten the chunk. With g = 3, n = 10, want = 4 and
    // the aligned block at 4, granule 3 and granules 8 to 12 go back to the bins.
    const uint32_t n = ChunkGranules(g);
    DropFree(n);
    const uint32_t block = AlignedGranule(g, align);
    if (block != g) {
        starts_.Set(block);
        AddFree(g, block - g);
    }
    const uint32_t end = block + want;
    if (end != g + n) {
        starts_.Set(end);
        AddFree(end, g + n - end);
    }
    used_.Set(block);
    in_use_ += want * kGranule;
    return block;
}

uint32_t GuestHeap::Alloc(uint32_t size, uint32_t alignment) {
    const uint32_t align = std::bit_ceil(std::max(alignment, kGranule)) / kGranule;
    const uint64_t want64 = (uint64_t(size ? size : 1) + kGranule - 1) / kGranule;
    std::lock_guard lock(mutex_);
    if (want64 > granules_) return 0;
    const uint32_t want = uint32_t(want64);
    // Any chunk of a class above that of `want` plus the worst alignment
    // padding fits; exact classes fit from their own.
    const uint64_t sure64 = uint64_t(want) + align - 1;
    const uint32_t sure = uint32_t(std::min<uint64_t>(sure64, granules_));
    // A class from 16 up spans several sizes, so 40 granules, in class 21, are only sure to fit
    // from class 22, which begins at 48. Below 16 a class is one size and serves directly.
    const int sure_class = ClassOf(sure) + (sure < 16 && sure == sure64 ? 0 : 1);
    uint32_t chunk = UINT32_MAX;
    for (int c = sure_class; c < kClasses && chunk == UINT32_MAX; ++c) {
        const int word = c / 64;
        const uint64_t bits = bin_mask_[word] & (~uint64_t(0) << (c % 64));
        if (bits == 0) {
            // The loop's increment then lands on the first class of the next mask word.
            c = (word + 1) * 64 - 1;
            continue;
        }
        c = word * 64 + std::countr_zero(bits);
        TakeFrom(c, want, align, true, &chunk);  // empties the bin when all of it was stale
    }
    // The smaller classes may still hold a chunk that happens to fit.
    for (int c = std::min(sure_class, kClasses) - 1; c >= ClassOf(want) && chunk == UINT32_MAX; --c) {
        TakeFrom(c, want, align, false, &chunk);
    }
    if (chunk == UINT32_MAX) return 0;
    const uint32_t block = Place(chunk, want, align);
    const uint32_t address = base_ + block * kGranule;
    // A reused chunk still holds what its last owner wrote.
    std::memset(memory_.Translate(address), 0, size_t(want) * kGranule);
    return address;
}

bool GuestHeap::Free(uint32_t address) {
    std::lock_guard lock(mutex_);
    if (!Contains(address) || (address - base_) % kGranule != 0) return false;
    uint32_t g = (address - base_) / kGranule;
    // Used bits sit only on a block's first granule, so an address inside a block or a second free
    // is refused.
    if (g >= granules_ || !used_.Test(g)) return false;
    uint32_t n = ChunkGranules(g);
    used_.Clear(g);
    in_use_ -= n * kGranule;
    // Merge with the free neighbours on both sides.
    const uint32_t next = g + n;
    // One look on each side is enough, since two free chunks never touch.
    if (next < granules_ && !used_.Test(next)) {
        const uint32_t next_n = ChunkGranules(next);
        DropFree(next_n);
        starts_.Clear(next);
        n += next_n;
    }
    if (g != 0) {
        const uint32_t prev = uint32_t(starts_.Prev(g - 1));
        if (!used_.Test(prev)) {
            DropFree(g - prev);
            starts_.Clear(g);
            n += g - prev;
            g = prev;
        }
    }
    AddFree(g, n);
    return true;
}

uint32_t GuestHeap::BlockSize(uint32_t address) const {
    std::lock_guard lock(mutex_);
    if (!Contains(address) || (address - base_) % kGranule != 0) return 0;
    const uint32_t g = (address - base_) / kGranule;
    if (g >= granules_ || !used_.Test(g)) return 0;
    return ChunkGranules(g) * kGranule;
}

uint32_t GuestHeap::bytes_in_use() const {
    std::lock_guard lock(mutex_);
    return in_use_;
}

}  // namespace tern::memory
