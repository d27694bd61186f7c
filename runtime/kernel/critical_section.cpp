#include "runtime/kernel/critical_section.h"

#include <atomic>
#include <cstring>

#include "runtime/kernel/xobject.h"
#include "runtime/memory/be.h"
#include "runtime/memory/guest_ptr.h"

namespace tern::kernel {

namespace {
constexpr uint32_t kNextTicketOffset = 0;
constexpr uint32_t kServingOffset = 4;
constexpr uint32_t kWaitersOffset = 16;
constexpr uint32_t kRecursionOffset = 20;
constexpr uint32_t kOwnerOffset = 24;

// The guest word at `address`, for atomic operations. The tickets are only
// ever compared for equality, so they are kept in host order; the other words
// are big-endian.
std::atomic_ref<uint32_t> Word(uint32_t address) {
    return std::atomic_ref<uint32_t>(*reinterpret_cast<uint32_t*>(GuestToHost(address)));
}

void AddBigEndian(uint32_t address, uint32_t delta) {
    auto word = Word(address);
    uint32_t old = word.load();
    while (!word.compare_exchange_weak(old, ByteSwap(ByteSwap(old) + delta))) {
    }
}

bool Owns(uint32_t cs, uint32_t me) { return Word(cs + kOwnerOffset).load() == ByteSwap(me); }

void BecomeOwner(uint32_t cs, uint32_t me) {
    Store32(cs + kRecursionOffset, 1);
    Word(cs + kOwnerOffset).store(ByteSwap(me));
}
}  // namespace

void InitializeCriticalSection(uint32_t cs) { std::memset(GuestToHost(cs), 0, kCriticalSectionSize); }

// Threads are served in the order they asked (a ticket each): a thread that
// leaves and enters again at once queues behind those already waiting, so a
// busy thread cannot starve another that wants the same section.
void EnterCriticalSection(uint32_t cs) {
    const uint32_t me = system::CurrentThreadId();
    if (Owns(cs, me)) {
        Store32(cs + kRecursionOffset, Load32(cs + kRecursionOffset) + 1);
        return;
    }
    const uint32_t ticket = Word(cs + kNextTicketOffset).fetch_add(1);
    if (Word(cs + kServingOffset).load() != ticket) {
        // Counted as a waiter before the last check, so an owner leaving at any
        // moment either lets this check succeed or sees the count and wakes it.
        struct Waiting {
            uint32_t cs;
            explicit Waiting(uint32_t c) : cs(c) { AddBigEndian(cs + kWaitersOffset, 1); }
            ~Waiting() { AddBigEndian(cs + kWaitersOffset, uint32_t(-1)); }
        } waiting(cs);
        system::WaitForCondition([&] { return Word(cs + kServingOffset).load() == ticket; });
    }
    BecomeOwner(cs, me);
}

bool TryEnterCriticalSection(uint32_t cs) {
    const uint32_t me = system::CurrentThreadId();
    if (Owns(cs, me)) {
        Store32(cs + kRecursionOffset, Load32(cs + kRecursionOffset) + 1);
        return true;
    }
    // Free only when nobody holds a ticket that is not yet served.
    uint32_t serving = Word(cs + kServingOffset).load();
    if (!Word(cs + kNextTicketOffset).compare_exchange_strong(serving, serving + 1)) return false;
    BecomeOwner(cs, me);
    return true;
}

void LeaveCriticalSection(uint32_t cs) {
    const uint32_t me = system::CurrentThreadId();
    if (!Owns(cs, me)) return;
    const uint32_t depth = Load32(cs + kRecursionOffset);
    if (depth > 1) {
        Store32(cs + kRecursionOffset, depth - 1);
        return;
    }
    Store32(cs + kRecursionOffset, 0);
    Word(cs + kOwnerOffset).store(0);
    Word(cs + kServingOffset).fetch_add(1);
    if (Word(cs + kWaitersOffset).load() != 0) system::WakeAllWaiters();
}

}  // namespace tern::kernel
