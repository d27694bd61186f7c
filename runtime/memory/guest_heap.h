#pragma once
// A thread-safe first-fit heap over one guest range. Its book-keeping lives on
// the host, so guest code that writes past a block cannot corrupt it.

#include <cstdint>
#include <map>
#include <mutex>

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
    // Size of a live block, or 0.
    uint32_t BlockSize(uint32_t address) const;
    uint32_t bytes_in_use() const;
    bool Contains(uint32_t address) const { return address >= base_ && address - base_ < size_; }

private:
    Memory& memory_;
    uint32_t base_;
    uint32_t size_;
    mutable std::mutex mutex_;
    std::map<uint32_t, uint32_t> free_;  // address -> size
    std::map<uint32_t, uint32_t> used_;  // block address -> size (from its chunk start)
    std::map<uint32_t, uint32_t> chunk_of_;  // block address -> chunk start (alignment padding)
    uint32_t in_use_ = 0;
};

}  // namespace tern::memory
