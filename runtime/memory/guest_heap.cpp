#include "runtime/memory/guest_heap.h"

#include <cstring>

#include "runtime/memory/guest_memory.h"

namespace tern::memory {

GuestHeap::GuestHeap(Memory& memory, uint32_t base, uint32_t size) : memory_(memory), base_(base), size_(size) {
    memory_.Commit(base, size);
    free_[base] = size;
}

uint32_t GuestHeap::Alloc(uint32_t size, uint32_t alignment) {
    if (alignment < 16) alignment = 16;
    uint64_t want = (uint64_t(size ? size : 1) + 15) & ~uint64_t(15);
    std::lock_guard lock(mutex_);
    for (auto it = free_.begin(); it != free_.end(); ++it) {
        uint32_t start = it->first;
        uint64_t aligned = (uint64_t(start) + alignment - 1) & ~uint64_t(alignment - 1);
        uint64_t need = aligned - start + want;
        if (need > it->second) continue;
        uint32_t chunk_size = uint32_t(need);
        uint32_t rest = it->second - chunk_size;
        free_.erase(it);
        if (rest) free_[start + chunk_size] = rest;
        uint32_t block = uint32_t(aligned);
        used_[block] = chunk_size;
        chunk_of_[block] = start;
        in_use_ += chunk_size;
        std::memset(memory_.Translate(block), 0, size_t(want));
        return block;
    }
    return 0;
}

bool GuestHeap::Free(uint32_t address) {
    std::lock_guard lock(mutex_);
    auto it = used_.find(address);
    if (it == used_.end()) return false;
    uint32_t start = chunk_of_[address];
    uint32_t size = it->second;
    used_.erase(it);
    chunk_of_.erase(address);
    in_use_ -= size;
    // Merge with the free neighbours on both sides.
    auto next = free_.find(start + size);
    if (next != free_.end()) {
        size += next->second;
        free_.erase(next);
    }
    auto prev = free_.lower_bound(start);
    if (prev != free_.begin()) {
        --prev;
        if (prev->first + prev->second == start) {
            prev->second += size;
            return true;
        }
    }
    free_[start] = size;
    return true;
}

uint32_t GuestHeap::BlockSize(uint32_t address) const {
    std::lock_guard lock(mutex_);
    auto it = used_.find(address);
    if (it == used_.end()) return 0;
    return it->second - (address - chunk_of_.at(address));
}

uint32_t GuestHeap::bytes_in_use() const {
    std::lock_guard lock(mutex_);
    return in_use_;
}

}  // namespace tern::memory
