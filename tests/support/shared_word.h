#pragma once
// Reading a guest word that another thread stores while the test reads it (a
// thread's tick, a bank index): whole and ordered, as the code under test
// reads it.

#include <atomic>
#include <cstdint>

#include "runtime/memory/be.h"
#include "runtime/memory/guest_ptr.h"

namespace test {

inline uint32_t LoadSharedWord(uint32_t address) {
    auto* word = reinterpret_cast<uint32_t*>(GuestToHost(address));
    return ByteSwap(std::atomic_ref<uint32_t>(*word).load(std::memory_order_acquire));
}

inline uint32_t LoadSharedWord(const be<uint32_t>& word) {
    return ByteSwap(
        std::atomic_ref<uint32_t>(const_cast<uint32_t&>(word.raw)).load(std::memory_order_acquire));
}

}  // namespace test
