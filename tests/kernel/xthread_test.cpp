/*
 * Runs guest threads on small entry functions registered at fixed guest addresses and checks how
 * they start, end and are counted. A test creates a thread from an entry address and an argument,
 * usually suspended, resumes it and waits on it; the wait succeeds once the thread has ended. What
 * an entry saw comes back through its exit code and through globals guarded by a mutex or held in
 * atomics. The fixture owns the kernel state on which the threads are created.
 */
#include "runtime/kernel/xthread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>

#include "generated/default/title_function.h"
#include "runtime/kernel/kernel_state.h"
#include "tests/support/guest_fixture.h"

namespace {

using tern::system::KernelState;
using tern::system::kStatusTimeout;
using tern::system::kStatusWait0;
using tern::system::object_ref;
using tern::system::XEvent;
using tern::system::XThread;

// What each thread of the recording entry saw, by its start argument.
struct Seen {
    // r1 is the guest stack pointer and r13 the address of the thread's processor block, both as
    // they were inside the entry.
    uint32_t r1, r13, thread_id;
};
// Entries run on several host threads at once, so both they and the tests take this lock to touch
// the map.
std::mutex g_seen_mutex;
std::map<uint32_t, Seen> g_seen;

uint32_t RecordingEntry(Guest& g, uint32_t arg) {
    std::lock_guard lock(g_seen_mutex);
    g_seen[arg] = {g.ctx.r1.u32, g.ctx.r13.u32, XThread::GetCurrentThread()->thread_id()};
    // Adding one makes the exit code prove two things: the argument arrived and the result came
    // back.
    return arg + 1;
}
TITLE_FUNCTION(0x8228FF20, RecordingEntry);

// Waits on the event whose (host) address the test parks here, then returns 7.
std::atomic<XEvent*> g_gate{nullptr};
uint32_t GatedEntry(Guest&, uint32_t) {
    // A null timeout waits without limit, so the 7 below is returned only if this wait comes back
    // to the entry.
    g_gate.load()->Wait(0, 0, false, nullptr);
    return 7;
}
TITLE_FUNCTION(0x8228FF30, GatedEntry);

std::atomic<bool> g_after_exit{false};
void ExitDeep(Guest&, uint32_t code) { XThread::ExitCurrent(code); }
TITLE_FUNCTION(0x8228FF40, ExitDeep);
uint32_t ExitingEntry(Guest& g, uint32_t code) {
    // ExitDeep ends the thread inside this nested guest call. The flag and the return value of 1
    // exist to show if control ever came back here.
    title::CallGuest(g, title::GuestAddressOf<&ExitDeep>(), code);
    g_after_exit = true;
    return 1;
}
TITLE_FUNCTION(0x8228FF44, ExitingEntry);

// The platform's start-up routine form: entry in r3, argument in r4.
uint32_t StartupRoutine(Guest& g, uint32_t entry, uint32_t arg) {
    return title::CallGuest<uint32_t>(g, entry, arg * 2);
}
TITLE_FUNCTION(0x8228FF48, StartupRoutine);

class XThreadTest : public test::GuestFixture {
  protected:
    // The map is global and outlives each test, so records from an earlier one are removed before
    // new threads run.
    XThreadTest() { g_seen.clear(); }
    object_ref<XThread> Make(uint32_t entry, uint32_t arg, bool suspended = true) {
        XThread::CreateParams p;
        p.start_address = entry;
        p.start_context = arg;
        p.suspended = suspended;
        return XThread::Create(&kernel_, p);
    }
    static tern::Status WaitFor(XThread* t, int64_t ms) {
        // Milliseconds become negative units of 100 nanoseconds, a limit relative to now. For 0 ms
        // the result is 0, which is a poll.
        int64_t timeout = -ms * 10'000;
        return t->Wait(0, 0, false, &timeout);
    }
    KernelState kernel_{&memory()};
};

TEST_F(XThreadTest, SuspendedThreadRunsOnlyAfterResumeAndSignalsWhenItsEntryReturns) {
    auto t = Make(0x8228FF20, 41);
    // The timeout shows that the thread has not ended; the empty map below shows that its entry
    // has not run either.
    EXPECT_EQ(WaitFor(t.get(), 50), kStatusTimeout);
    {
        std::lock_guard lock(g_seen_mutex);
        EXPECT_TRUE(g_seen.empty());
    }
    EXPECT_FALSE(t->is_terminated());

    uint32_t previous = 99;
    EXPECT_EQ(t->Resume(&previous), tern::kStatusSuccess);
    // Resume reports the suspend count from before the call, which is 1 for a thread created
    // suspended.
    EXPECT_EQ(previous, 1u);
    EXPECT_EQ(t->Wait(0, 0, false, nullptr), kStatusWait0);
    EXPECT_TRUE(t->is_terminated());
    EXPECT_EQ(t->exit_code(), 42u);  // the entry's result
    // Held to the end of the test, which blocks nobody because the thread that also takes this
    // lock has already ended.
    std::lock_guard lock(g_seen_mutex);
    ASSERT_EQ(g_seen.count(41), 1u);
    EXPECT_EQ(g_seen[41].thread_id, t->thread_id());
    // A wait on an ended thread returns at once.
    EXPECT_EQ(WaitFor(t.get(), 0), kStatusWait0);
}

TEST_F(XThreadTest, TwoThreadsHaveTheirOwnStacksAndProcessorBlocks) {
    auto a = Make(0x8228FF20, 1);
    auto b = Make(0x8228FF20, 2);
    a->Resume();
    b->Resume();
    ASSERT_EQ(a->Wait(0, 0, false, nullptr), kStatusWait0);
    ASSERT_EQ(b->Wait(0, 0, false, nullptr), kStatusWait0);
    std::lock_guard lock(g_seen_mutex);
    Seen sa = g_seen.at(1), sb = g_seen.at(2);
    EXPECT_NE(sa.r13, sb.r13);
    EXPECT_NE(sa.thread_id, sb.thread_id);
    // Each stack pointer lies inside its own thread's stack, not the other's.
    auto& ga = a->guest_state();
    auto& gb = b->guest_state();
    EXPECT_GT(sa.r1, ga.stack_low());
    // The top of the stack is allowed and the low end is not, because the stack grows downwards
    // from its top.
    EXPECT_LE(sa.r1, ga.stack_top());
    EXPECT_GT(sb.r1, gb.stack_low());
    EXPECT_LE(sb.r1, gb.stack_top());
    // The two stacks may lie in either order in memory, but they must not overlap.
    EXPECT_TRUE(ga.stack_top() <= gb.stack_low() || gb.stack_top() <= ga.stack_low());
    EXPECT_EQ(sa.r13, ga.processor_block());
    EXPECT_EQ(sb.r13, gb.processor_block());
}

TEST_F(XThreadTest, ThreadThatIsNotSuspendedStartsAtOnce) {
    auto t = Make(0x8228FF20, 5, /*suspended=*/false);
    EXPECT_EQ(WaitFor(t.get(), 5000), kStatusWait0);
    EXPECT_EQ(t->exit_code(), 6u);
}

TEST_F(XThreadTest, StartupRoutineReceivesEntryAndArgument) {
    XThread::CreateParams p;
    p.start_address = 0x8228FF20;
    p.start_context = 10;
    p.startup_address = 0x8228FF48;
    auto t = XThread::Create(&kernel_, p);
    t->Resume();
    ASSERT_EQ(t->Wait(0, 0, false, nullptr), kStatusWait0);
    EXPECT_EQ(t->exit_code(), 21u);  // the routine doubled the argument, the entry added one
}

TEST_F(XThreadTest, ExitCurrentEndsTheThreadFromANestedCall) {
    g_after_exit = false;
    auto t = Make(0x8228FF44, 0x1234);
    t->Resume();
    ASSERT_EQ(t->Wait(0, 0, false, nullptr), kStatusWait0);
    // The exit code is the one handed to ExitCurrent two calls deep, not the 1 the entry would
    // have returned.
    EXPECT_EQ(t->exit_code(), 0x1234u);
    EXPECT_FALSE(g_after_exit);
}

TEST_F(XThreadTest, PriorityAndAffinityAreRecorded) {
    auto t = Make(0x8228FF20, 3);
    t->SetPriority(-2);
    EXPECT_EQ(t->priority(), -2);
    struct Case {
        uint32_t mask;
        bool accepted;
    };
    // A mask is accepted when it names some of the six low bits and nothing above them: 0x3F is
    // all six, 0x40 the first bit too high. A refused mask leaves the old one, so after 0x40 the
    // affinity is still 0x3F.
    for (Case c : {Case{0x01, true}, Case{0x10, true}, Case{0x3F, true}, Case{0x40, false}, Case{0, false}}) {
        uint32_t before = t->affinity();
        EXPECT_EQ(t->SetAffinity(c.mask), c.accepted) << c.mask;
        EXPECT_EQ(t->affinity(), c.accepted ? c.mask : before) << c.mask;
    }
    t->Resume();
    t->Wait(0, 0, false, nullptr);
}

TEST_F(XThreadTest, TerminateEndsThreadsThatNeverStartedAndThreadsBlockedInAWait) {
    // The event is never set, so only termination can end the blocked thread. It is a plain
    // pointer whose reference the test drops at the end, after that thread has stopped using it.
    XEvent* gate = new XEvent(true, false);
    g_gate = gate;
    auto never = Make(0x8228FF20, 77);
    auto blocked = Make(0x8228FF30, 0);
    blocked->Resume();
    // The timeout shows that the thread is still alive before the title is terminated.
    EXPECT_EQ(WaitFor(blocked.get(), 50), kStatusTimeout);

    kernel_.TerminateTitle();
    EXPECT_EQ(WaitFor(never.get(), 5000), kStatusWait0);
    EXPECT_EQ(WaitFor(blocked.get(), 5000), kStatusWait0);
    EXPECT_NE(blocked->exit_code(), 7u);  // it never got past its wait
    std::lock_guard lock(g_seen_mutex);
    // The suspended thread counts as ended without its entry having run.
    EXPECT_EQ(g_seen.count(77), 0u);
    gate->Release();
}

TEST_F(XThreadTest, HandlesHoldAReferenceUntilClosed) {
    auto t = Make(0x8228FF20, 8);
    uint32_t handle = kernel_.AddHandle(t.get());
    // This count includes the reference held by the handle, so closing the handle must lower it by
    // exactly one.
    uint32_t refs = t->ref_count();
    auto found = kernel_.LookupHandle<XThread>(handle, tern::system::XObject::Type::Thread);
    EXPECT_EQ(found.get(), t.get());
    // The handle is valid but names a thread, so asking for an event gives nothing.
    EXPECT_FALSE(kernel_.LookupHandle<XEvent>(handle, tern::system::XObject::Type::Event));
    // A lookup returns a reference of its own, which must be dropped first or the count after
    // closing would be one too high.
    found.reset();
    EXPECT_EQ(kernel_.CloseHandle(handle), tern::kStatusSuccess);
    EXPECT_EQ(t->ref_count(), refs - 1);
    EXPECT_EQ(kernel_.CloseHandle(handle), tern::system::kStatusInvalidHandle);
    EXPECT_FALSE(kernel_.LookupHandle(handle));
    t->Resume();
    t->Wait(0, 0, false, nullptr);
}

}  // namespace
