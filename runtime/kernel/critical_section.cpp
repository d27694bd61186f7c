#include "runtime/kernel/critical_section.h"

#include <atomic>
#include <cstring>

#include "runtime/kernel/xobject.h"
#include "runtime/memory/be.h"
#include "runtime/memory/guest_ptr.h"

namespace tern::kernel {

namespace {
constexpr uint32_t kWaitersOffset = 16;
constexpr uint32_t kRecursionOffset = 20;
constexpr uint32_t kOwnerOffset = 24;

// The guest word at `address`, big-endian, for atomic operations.
std::atomic_ref<uint32_t> Word(uint32_t address) {
    return std::atomic_ref<uint32_t>(*reinterpret_cast<uint32_t*>(GuestToHost(address)));
}

void AddBigEndian(uint32_t address, uint32_t delta) {
    auto word = Word(address);
    uint32_t old = word.load();
    while (!word.compare_exchange_weak(old, ByteSwap(ByteSwap(old) + delta))) {
    }
}

bool TryTake(uint32_t cs, uint32_t me) {
    uint32_t expected = 0;
    if (Word(cs + kOwnerOffset).compare_exchange_strong(expected, ByteSwap(me))) {
        Store32(cs + kRecursionOffset, 1);
        return true;
    }
    if (expected == ByteSwap(me)) {
        Store32(cs + kRecursionOffset, Load32(cs + kRecursionOffset) + 1);
        return true;
    }
    return false;
}
}  // namespace

void InitializeCriticalSection(uint32_t cs) { std::memset(GuestToHost(cs), 0, kCriticalSectionSize); }

void EnterCriticalSection(uint32_t cs) {
    uint32_t me = system::CurrentThreadId();
    if (TryTake(cs, me)) return;
    // Counted as a waiter before the last check, so an owner leaving at any
    // moment either lets this check succeed or sees the count and wakes it.
    struct Waiting {
        uint32_t cs;
        explicit Waiting(uint32_t c) : cs(c) { AddBigEndian(cs + kWaitersOffset, 1); }
        ~Waiting() { AddBigEndian(cs + kWaitersOffset, uint32_t(-1)); }
    } waiting(cs);
    system::WaitForCondition([&] { return TryTake(cs, me); });
}

bool TryEnterCriticalSection(uint32_t cs) { return TryTake(cs, system::CurrentThreadId()); }

void LeaveCriticalSection(uint32_t cs) {
    uint32_t me = system::CurrentThreadId();
    if (Word(cs + kOwnerOffset).load() != ByteSwap(me)) return;
    uint32_t depth = Load32(cs + kRecursionOffset);
    if (depth > 1) {
        Store32(cs + kRecursionOffset, depth - 1);
        return;
    }
    Store32(cs + kRecursionOffset, 0);
    Word(cs + kOwnerOffset).store(0);
    if (Word(cs + kWaitersOffset).load() != 0) system::WakeAllWaiters();
}

}  // namespace tern::kernel
