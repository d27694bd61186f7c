#pragma once
// A thread-safe heap over one guest range. Its book-keeping lives on the host,
// so guest code that writes past a block (or into a freed one) cannot corrupt
// it, and a free of anything but a live block is refused.
//
// The range is cut into chunks of 16-byte granules, free or used. Two bitmaps
// over the granules mark where chunks start and which of those are used; a
// chunk's size is the distance to the next start. Free chunks wait in bins by
// size class (exact below 256 bytes, four per power of two above), and a mask
// of the bins that hold any finds a fitting one at once. Freed chunks merge
// with free neighbours.

#include <cstdint>
#include <mutex>
#include <vector>

#include "runtime/memory/level_bitmap.h"

namespace tern::memory {

class Memory;

class GuestHeap {
  public:
    // Commits the range in `memory` and manages it. Blocks are 16-byte aligned.
    GuestHeap(Memory& memory, uint32_t base, uint32_t size);

    // Guest address of a zero-filled block, or 0 when the range is exhausted.
    uint32_t Alloc(uint32_t size, uint32_t alignment = 16);
    // Frees a block; false (and nothing changes) for an address that is not a live block.
    bool Free(uint32_t address);
    // Size of a live block (its size rounded up to 16 bytes), or 0.
    uint32_t BlockSize(uint32_t address) const;
    uint32_t bytes_in_use() const;
    bool Contains(uint32_t address) const { return address >= base_ && address - base_ < size_; }

  private:
    static constexpr int kClasses = 128;

    static int ClassOf(uint32_t granules);
    // Granules of the chunk that starts at `g`.
    uint32_t ChunkGranules(uint32_t g) const { return uint32_t(starts_.Next(g + 1)) - g; }
    bool IsFreeChunk(uint32_t g) const { return starts_.Test(g) && !used_.Test(g); }
    void AddFree(uint32_t g, uint32_t granules);
    void DropFree(uint32_t granules);
    // Takes a free chunk from bin `c` that fits `want` granules at `align`
    // granules; false when none does. `any_fits`: every chunk of the bin does.
    bool TakeFrom(int c, uint32_t want, uint32_t align, bool any_fits, uint32_t* chunk);
    uint32_t Place(uint32_t g, uint32_t want, uint32_t align);
    uint32_t AlignedGranule(uint32_t g, uint32_t align) const;

    Memory& memory_;
    uint32_t base_;
    uint32_t size_;
    uint32_t granules_;
    mutable std::mutex mutex_;
    LevelBitmap starts_;  // every chunk start, and one past the last granule
    LevelBitmap used_;    // the starts of used chunks
    // Free chunk starts by class. An entry goes stale when its chunk is taken
    // or merged; it is checked when met, and bins are swept when mostly stale.
    std::vector<uint32_t> bins_[kClasses];
    uint32_t free_in_class_[kClasses] = {};
    uint64_t bin_mask_[kClasses / 64] = {};  // bins that hold entries
    uint32_t in_use_ = 0;
};

}  // namespace tern::memory
