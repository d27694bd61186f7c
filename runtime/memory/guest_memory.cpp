/*
 * Reserves the guest address space as one inaccessible host mapping and opens or closes page
 * ranges in it. HostRange turns guest ranges into host ones for Commit and Decommit. A locked
 * registry of pointer and serial pairs lets other threads ask about a block, or store into it,
 * without racing its destructor.
 */
#include "runtime/memory/guest_memory.h"

#include <sys/mman.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>
#include <utility>

namespace tern::memory {

namespace detail {
std::atomic<uint8_t*> current_base{nullptr};
}  // namespace detail

namespace {

struct LiveBlocks {
    std::mutex mutex;
    std::set<std::pair<const Memory*, uint64_t>> blocks;
    uint64_t next_serial = 1;
};
LiveBlocks& TheLiveBlocks() {
    static LiveBlocks* live = new LiveBlocks;  // blocks may outlive static destruction order
    return *live;
}

// Host range of a guest range, with the high-address shift applied to each end.
bool HostRange(uint8_t* base, uint32_t address, uint32_t size, uint8_t*& begin, size_t& length) {
    if (size == 0) return false;
    // Widens the range to whole pages: 0x1000 bytes at 0x40001800 become 0x40001000 to 0x40003000,
    // two pages.
    uint64_t first = address & ~uint64_t(kPageSize - 1);
    uint64_t last = (uint64_t(address) + size + kPageSize - 1) & ~uint64_t(kPageSize - 1);
    if (first < kNullGuard || last > 0x1'0000'0000ull) return false;
    uint64_t host_first = first + (first >= kHighShiftStart ? kHighShift : 0);
    // The end is exclusive, so a range that stops exactly at 0xE0000000 is not shifted; one that
    // crosses it also takes in the 0x1000 gap.
    uint64_t host_last = last + (last > kHighShiftStart ? kHighShift : 0);
    begin = base + host_first;
    length = size_t(host_last - host_first);
    return true;
}
}  // namespace

void SetCurrentBase(uint8_t* base) { detail::current_base.store(base, std::memory_order_relaxed); }

Memory::Memory() {
    // PROT_NONE makes any access fault until Commit opens the pages.
    void* p = mmap(nullptr, kReserveSize, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED) {
        std::fprintf(stderr, "guest memory: cannot reserve 4 GiB of address space\n");
        std::abort();
    }
    base_ = static_cast<uint8_t*>(p);
    {
        LiveBlocks& live = TheLiveBlocks();
        std::lock_guard lock(live.mutex);
        serial_ = live.next_serial++;
        live.blocks.insert({this, serial_});
    }
    SetCurrentBase(base_);
}

Memory::~Memory() {
    // A block made later may be the current one by now, and it must stay so.
    if (CurrentBase() == base_) SetCurrentBase(nullptr);
    // Unmapped under the lock, so that StoreIfAlive never writes into a block
    // that is going.
    LiveBlocks& live = TheLiveBlocks();
    std::lock_guard lock(live.mutex);
    live.blocks.erase({this, serial_});
    munmap(base_, kReserveSize);
}

bool Memory::StoreIfAlive(const Memory* memory, uint64_t serial, uint32_t address,
                          uint32_t big_endian_value) {
    LiveBlocks& live = TheLiveBlocks();
    std::lock_guard lock(live.mutex);
    // The serial matters because a new Memory object can reuse the address of a destroyed one.
    if (!live.blocks.count({memory, serial})) return false;
    auto* word = reinterpret_cast<uint32_t*>(memory->Translate(address));
    // The value is stored as given, already in guest byte order; the word must be committed and
    // 4-byte aligned.
    std::atomic_ref<uint32_t>(*word).store(big_endian_value, std::memory_order_relaxed);
    return true;
}

bool Memory::IsAlive(const Memory* memory, uint64_t serial) {
    LiveBlocks& live = TheLiveBlocks();
    std::lock_guard lock(live.mutex);
    // The answer can be outdated once the lock is released, so a store has to go through
    // StoreIfAlive instead.
    return live.blocks.count({memory, serial}) != 0;
}

bool Memory::Commit(uint32_t address, uint32_t size) {
    uint8_t* begin;
    size_t length;
    if (!HostRange(base_, address, size, begin, length)) return false;
    return mprotect(begin, length, PROT_READ | PROT_WRITE) == 0;
}

bool Memory::Decommit(uint32_t address, uint32_t size) {
    uint8_t* begin;
    size_t length;
    if (!HostRange(base_, address, size, begin, length)) return false;
    // Changing the protection alone would keep the old content; this drops the pages, so they read
    // as zero later.
    if (madvise(begin, length, MADV_DONTNEED) != 0) return false;
    return mprotect(begin, length, PROT_NONE) == 0;
}

uint32_t Memory::GuestAddressOf(const void* host) const {
    uint64_t offset = static_cast<const uint8_t*>(host) - base_;
    // Host offset 0xE0001000 is guest address 0xE0000000.
    if (offset >= uint64_t(kHighShiftStart) + kHighShift) offset -= kHighShift;
    return uint32_t(offset);
}

}  // namespace tern::memory
