#pragma once
// The flat guest memory: 4 GiB of address space reserved at once, ranges made
// usable as they are needed. Guest addresses are 32-bit; those at or above
// 0xE0000000 sit 0x1000 bytes further into the block.

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "runtime/memory/guest_layout.h"

namespace tern::memory {

namespace detail {
// Read on every guest access, so the read is inlined where it is made rather
// than called across the library boundary.
extern std::atomic<uint8_t*> current_base;
}  // namespace detail

// Base of the guest memory of this process (the runtime's, or a test's).
// Typed guest pointers read through it.
inline uint8_t* CurrentBase() { return detail::current_base.load(std::memory_order_relaxed); }
void SetCurrentBase(uint8_t* base);

inline uint8_t* TranslateWithBase(uint8_t* base, uint32_t guest_address) {
    return base + guest_address + (guest_address >= kHighShiftStart ? kHighShift : 0);
}

class Memory {
public:
    Memory();  // reserves the block and makes it the current base
    ~Memory();
    Memory(const Memory&) = delete;
    Memory& operator=(const Memory&) = delete;

    // Makes [address, address + size) readable and writable (rounded to pages).
    // Pages already usable keep their content. False for a range in the null guard
    // or past the address space.
    bool Commit(uint32_t address, uint32_t size);
    // Gives the pages back; their content reads as zero once committed again.
    bool Decommit(uint32_t address, uint32_t size);

    uint8_t* base() const { return base_; }
    uint8_t* Translate(uint32_t guest_address) const { return TranslateWithBase(base_, guest_address); }
    // Guest address of a host pointer into the block (the inverse of Translate).
    uint32_t GuestAddressOf(const void* host) const;

    // Names this block for its life; a block made later at the same host address
    // gets another number.
    uint64_t serial() const { return serial_; }
    // Whether the block of that address and serial still exists.
    static bool IsAlive(const Memory* memory, uint64_t serial);
    // Writes into `address` of the block when it still exists, with the block
    // kept from going away meanwhile: for threads that do not own the block.
    static bool StoreIfAlive(const Memory* memory, uint64_t serial, uint32_t address,
                             uint32_t big_endian_value);

private:
    uint8_t* base_ = nullptr;
    uint64_t serial_ = 0;
};

}  // namespace tern::memory
