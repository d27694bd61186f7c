/*
 * Exercises the kernel's thread, wait, event and critical-section exports as title code would, by
 * calling guest addresses. The imports below give each export an address, and small guest
 * functions get addresses of their own so that they can serve as thread entries. StartThread
 * creates such a thread, and WaitHandle waits for it to end. Entries report through their exit
 * code, through g_runs or through a word of guest memory placed 28 bytes into the block that holds
 * a critical section. The fixture's KernelState resolves the handles.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "generated/default/import_thunk.h"
#include "runtime/kernel/kernel_state.h"
#include "runtime/kernel/xthread.h"
#include "tests/support/guest_fixture.h"

namespace {

using tern::system::kStatusTimeout;
using tern::system::kStatusWait0;

// The kernel exports as the title reaches them: through its import thunks.
TITLE_IMPORT(0x8228FF80, ExCreateThread);
// The addresses are 4 bytes apart, one instruction each, and the tests call them as plain numbers,
// so moving one means changing its callers too.
TITLE_IMPORT(0x8228FF84, NtResumeThread);
TITLE_IMPORT(0x8228FF88, ObReferenceObjectByHandle);
TITLE_IMPORT(0x8228FF8C, KeSetAffinityThread);
TITLE_IMPORT(0x8228FF90, KeSetBasePriorityThread);
TITLE_IMPORT(0x8228FF94, NtWaitForSingleObjectEx);
TITLE_IMPORT(0x8228FF98, NtClose);
TITLE_IMPORT(0x8228FF9C, ExTerminateThread);
TITLE_IMPORT(0x8228FFA0, RtlInitializeCriticalSection);
TITLE_IMPORT(0x8228FFA4, RtlEnterCriticalSection);
TITLE_IMPORT(0x8228FFA8, RtlTryEnterCriticalSection);
TITLE_IMPORT(0x8228FFAC, RtlLeaveCriticalSection);
TITLE_IMPORT(0x8228FFB0, NtCreateEvent);
TITLE_IMPORT(0x8228FFB4, NtSetEvent);
TITLE_IMPORT(0x8228FFB8, NtWaitForMultipleObjectsEx);
TITLE_IMPORT(0x8228FFBC, KeDelayExecutionThread);

std::atomic<int> g_runs{0};
// Returns its argument so that the exit code shows whether the start parameter arrived.
uint32_t CountingEntry(Guest&, uint32_t arg) {
    ++g_runs;
    return arg;
}
TITLE_FUNCTION(0x8228FFC0, CountingEntry);

uint32_t TerminatingEntry(Guest& g, uint32_t code) {
    // Ends the thread from inside the entry. Were the call to return, the exit code would be 0
    // instead of the code passed in.
    title::CallGuest(g, 0x8228FF9C, code);
    return 0;  // not reached
}
TITLE_FUNCTION(0x8228FFC4, TerminatingEntry);

// Adds 1 to the word after the critical section `rounds` times, under the section,
// with a read-modify-write that other threads would break without it.
uint32_t LockedIncrements(Guest& g, uint32_t cs) {
    for (int i = 0; i < 2000; ++i) {
        title::CallGuest(g, 0x8228FFA4, cs);
        uint32_t v = Load32(cs + 28);
        // Giving up the processor between load and store makes a lost update likely if the section
        // fails to exclude the other thread.
        std::this_thread::yield();
        Store32(cs + 28, v + 1);
        title::CallGuest(g, 0x8228FFAC, cs);
    }
    return 0;
}
TITLE_FUNCTION(0x8228FFC8, LockedIncrements);

// The exit code is 1 when the section was entered and 0 when it was busy. The entry never leaves
// the section, so a successful try has to be the last use of it in a test.
uint32_t TryEnterFromGuest(Guest& g, uint32_t cs) { return title::CallGuest<uint32_t>(g, 0x8228FFA8, cs); }
TITLE_FUNCTION(0x8228FFCC, TryEnterFromGuest);

// Enters, marks the word after the critical section, leaves.
uint32_t EnterMarkLeave(Guest& g, uint32_t cs) {
    title::CallGuest(g, 0x8228FFA4, cs);
    Store32(cs + 28, 1);
    title::CallGuest(g, 0x8228FFAC, cs);
    return 0;
}
TITLE_FUNCTION(0x8228FFD0, EnterMarkLeave);

class ThreadExportsTest : public test::GuestFixture {
  protected:
    ThreadExportsTest() { g_runs = 0; }

    // What the title's thread start does: create suspended, bind, set priority, resume.
    uint32_t StartThread(uint32_t entry, uint32_t param, bool suspended, int32_t priority, uint32_t core) {
        // One block for all results: the handle at 0, the object at 4 and the output of the
        // affinity call at 8.
        uint32_t out = Alloc(16);
        // The final 1 creates the thread suspended in every case, so affinity and priority are in
        // place before the entry runs. The parameter called suspended only decides whether the
        // resume at the end is left out.
        uint32_t status = title::CallGuest<uint32_t>(guest(), 0x8228FF80, out, 0u, 0u, 0u, entry, param, 1u);
        EXPECT_EQ(status, 0u);
        uint32_t handle = Load32(out);
        EXPECT_EQ(title::CallGuest<uint32_t>(guest(), 0x8228FF88, handle, 0u, out + 4), 0u);
        uint32_t object = Load32(out + 4);
        // Each core has two hardware threads and the mask picks the first: core 2 gives bit 4,
        // core 3 gives bit 6. The status is stored, not checked, because one test passes a core
        // that does not exist.
        affinity_status_ = title::CallGuest<uint32_t>(guest(), 0x8228FF8C, object, 1u << (core * 2), out + 8);
        title::CallGuest<int32_t>(guest(), 0x8228FF90, object, priority);
        if (!suspended) title::CallGuest<uint32_t>(guest(), 0x8228FF84, handle, 0u);
        return handle;
    }
    // Without a timeout the guest pointer is 0 and the wait has no limit. Otherwise the value is
    // put in guest memory as 64 bits; negative means relative, in units of 100 ns.
    uint32_t WaitHandle(uint32_t handle, std::optional<int64_t> timeout = std::nullopt) {
        uint32_t t = 0;
        if (timeout) {
            t = Alloc(8);
            Store64(t, uint64_t(*timeout));
        }
        return title::CallGuest<uint32_t>(guest(), 0x8228FF94, handle, 0u, 0u, t);
    }
    tern::system::object_ref<tern::system::XThread> Thread(uint32_t handle) {
        return kernel_.LookupHandle<tern::system::XThread>(handle, tern::system::XObject::Type::Thread);
    }

    // As a member of the derived class it is destroyed before the base fixture it takes its memory
    // from.
    tern::system::KernelState kernel_{&memory()};
    uint32_t affinity_status_ = 0;
};

TEST_F(ThreadExportsTest, ThreadStartedThroughTheExportsRunsBoundAndPrioritised) {
    uint32_t handle = StartThread(0x8228FFC0, 5, false, -2, 2);
    EXPECT_EQ(WaitHandle(handle), kStatusWait0);
    EXPECT_EQ(g_runs, 1);
    auto thread = Thread(handle);
    ASSERT_TRUE(thread);
    EXPECT_EQ(thread->exit_code(), 5u);
    EXPECT_EQ(thread->affinity(), 1u << 4);  // core 2 is hardware thread 4
    EXPECT_EQ(thread->priority(), -2);
    EXPECT_EQ(affinity_status_, 0u);
    // A thread that has ended answers a wait at once.
    EXPECT_EQ(WaitHandle(handle), kStatusWait0);
    EXPECT_EQ(title::CallGuest<uint32_t>(guest(), 0x8228FF98, handle), 0u);
    // The first close removed the handle, so closing it again is refused.
    EXPECT_EQ(title::CallGuest<uint32_t>(guest(), 0x8228FF98, handle), tern::system::kStatusInvalidHandle);
}

TEST_F(ThreadExportsTest, SuspendedStartWaitsForResumeAndABadCoreStillRuns) {
    uint32_t handle = StartThread(0x8228FFC0, 9, true, 0, 3);
    EXPECT_NE(affinity_status_, 0u);  // hardware thread 6 does not exist
    // 30 ms pass without the thread ending, since it was never resumed.
    EXPECT_EQ(WaitHandle(handle, -30 * 10'000), kStatusTimeout);
    EXPECT_EQ(g_runs, 0);
    uint32_t out = Alloc(4);
    EXPECT_EQ(title::CallGuest<uint32_t>(guest(), 0x8228FF84, handle, out), 0u);
    // The resume reports the suspend count from before the call: 1, from the suspended creation.
    EXPECT_EQ(Load32(out), 1u);
    EXPECT_EQ(WaitHandle(handle), kStatusWait0);
    EXPECT_EQ(g_runs, 1);
}

TEST_F(ThreadExportsTest, TerminateThreadEndsWithItsExitCode) {
    uint32_t handle = StartThread(0x8228FFC4, 0x77, false, 0, 0);
    EXPECT_EQ(WaitHandle(handle), kStatusWait0);
    EXPECT_EQ(Thread(handle)->exit_code(), 0x77u);
}

TEST_F(ThreadExportsTest, CriticalSectionExcludesOtherThreadsAndIsRecursive) {
    uint32_t cs = Alloc(32);
    title::CallGuest(guest(), 0x8228FFA0, cs);
    // Both threads are created suspended and then resumed one after the other, so that their loops
    // can overlap.
    uint32_t a = StartThread(0x8228FFC8, cs, true, 0, 0);
    uint32_t b = StartThread(0x8228FFC8, cs, true, 0, 1);
    title::CallGuest<uint32_t>(guest(), 0x8228FF84, a, 0u);
    title::CallGuest<uint32_t>(guest(), 0x8228FF84, b, 0u);
    EXPECT_EQ(WaitHandle(a), kStatusWait0);
    EXPECT_EQ(WaitHandle(b), kStatusWait0);
    // Two threads with 2000 rounds each; any lost update would leave less.
    EXPECT_EQ(Load32(cs + 28), 4000u);

    // Held twice here: another thread's try fails until both leaves.
    EXPECT_EQ(title::CallGuest<uint32_t>(guest(), 0x8228FFA8, cs), 1u);
    // The owner may enter again without blocking, which brings the depth to 2.
    title::CallGuest(guest(), 0x8228FFA4, cs);
    uint32_t other = StartThread(0x8228FFCC, cs, false, 0, 0);
    EXPECT_EQ(WaitHandle(other), kStatusWait0);
    EXPECT_EQ(Thread(other)->exit_code(), 0u);
    title::CallGuest(guest(), 0x8228FFAC, cs);
    // One leave takes the depth from 2 to 1, so the section is still held and the new thread's try
    // fails as well.
    other = StartThread(0x8228FFCC, cs, false, 0, 0);
    EXPECT_EQ(WaitHandle(other), kStatusWait0);
    EXPECT_EQ(Thread(other)->exit_code(), 0u);
    title::CallGuest(guest(), 0x8228FFAC, cs);
    // The second leave has freed the section, so this try gets in.
    other = StartThread(0x8228FFCC, cs, false, 0, 0);
    EXPECT_EQ(WaitHandle(other), kStatusWait0);
    EXPECT_EQ(Thread(other)->exit_code(), 1u);
}

// A thread that leaves and enters again at once goes behind the thread already
// waiting: a busy thread cannot keep a section from another for ever.
TEST_F(ThreadExportsTest, CriticalSectionServesWaitersInTurn) {
    uint32_t cs = Alloc(32);
    title::CallGuest(guest(), 0x8228FFA0, cs);
    // Taken before the other thread starts, so that thread is bound to wait.
    title::CallGuest(guest(), 0x8228FFA4, cs);
    uint32_t waiter = StartThread(0x8228FFD0, cs, false, 0, 0);
    // The limit turns a waiter that never shows up into a failed check instead of an endless loop.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (Load32(cs + 16) == 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    ASSERT_EQ(Load32(cs + 16), 1u) << "the other thread waits for the section";
    title::CallGuest(guest(), 0x8228FFAC, cs);
    // Asks again straight after leaving. The mark can read 1 here only if the waiter went through
    // the section in between.
    title::CallGuest(guest(), 0x8228FFA4, cs);
    EXPECT_EQ(Load32(cs + 28), 1u) << "the waiting thread had its turn first";
    title::CallGuest(guest(), 0x8228FFAC, cs);
    EXPECT_EQ(WaitHandle(waiter), kStatusWait0);
}

TEST_F(ThreadExportsTest, EventsAndMultipleWaitsThroughHandles) {
    uint32_t out = Alloc(16);
    // The first event is a synchronization event, created unset; the next one starts set.
    ASSERT_EQ(title::CallGuest<uint32_t>(guest(), 0x8228FFB0, out, 0u, 1u, 0u), 0u);
    ASSERT_EQ(title::CallGuest<uint32_t>(guest(), 0x8228FFB0, out + 4, 0u, 0u, 1u), 0u);
    // The two creations wrote their handles side by side, so the output block doubles as the
    // handle array.
    uint32_t handles = out;
    uint32_t poll = Alloc(8);
    // A timeout of zero makes the waits below poll instead of block.
    Store64(poll, 0);
    // Wait-any finds the second (notification, set) event.
    EXPECT_EQ(title::CallGuest<uint32_t>(guest(), 0x8228FFB8, 2u, handles, 1u, 0u, 0u, poll), 1u);
    // Wait-all needs the first too.
    EXPECT_EQ(title::CallGuest<uint32_t>(guest(), 0x8228FFB8, 2u, handles, 0u, 0u, 0u, poll), kStatusTimeout);
    // The previous state lands at out + 8, clear of the two handles, and is 0 because the event
    // was unset.
    EXPECT_EQ(title::CallGuest<uint32_t>(guest(), 0x8228FFB4, Load32(out), out + 8), 0u);
    EXPECT_EQ(Load32(out + 8), 0u);
    EXPECT_EQ(title::CallGuest<uint32_t>(guest(), 0x8228FFB8, 2u, handles, 0u, 0u, 0u, poll), kStatusWait0);
    // A sleep of 1 ms returns.
    Store64(poll, uint64_t(-10'000));
    EXPECT_EQ(title::CallGuest<uint32_t>(guest(), 0x8228FFBC, 0u, 0u, poll), 0u);
    // Unknown handles are refused.
    EXPECT_EQ(WaitHandle(0x1234), tern::system::kStatusInvalidHandle);
}

}  // namespace
