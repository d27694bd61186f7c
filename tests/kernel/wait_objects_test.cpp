/*
 * Checks the waitable kernel objects directly on host threads: events, a semaphore, a mutant,
 * waits on several objects and the reference count behind object_ref. Most checks poll with a zero
 * timeout, so the returned status shows the state of the object at that moment. A wait that
 * succeeds can change that state, by resetting an event, lowering a count or taking ownership, so
 * the order of the lines within a test matters. Ownership needs a second thread, which
 * OnOtherThread supplies.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "runtime/kernel/xobject.h"
#include "tests/support/wait_until.h"

namespace {

using namespace tern::system;

// A timeout of zero makes Wait answer at once with success or kStatusTimeout. It is a named
// constant because Wait takes the timeout by address.
constexpr int64_t kPoll = 0;
// Timeouts count units of 100 nanoseconds, and a negative one is relative to now: 30 ms becomes
// -300000.
int64_t Millis(int64_t ms) { return -ms * 10'000; }

// Runs `f` on another host thread and returns what it returned.
template <class F>
auto OnOtherThread(F f) {
    // The thread is joined before the return, so `f` may capture the caller's locals by reference.
    // The result type must be default constructible.
    decltype(f()) result{};
    std::thread([&] { result = f(); }).join();
    return result;
}

TEST(WaitObjects, SynchronisationEventLetsOneWaiterThroughNotificationEventStaysSet) {
    auto sync = make_object<XEvent>(false, false);
    auto notify = make_object<XEvent>(true, false);
    EXPECT_EQ(sync->Wait(0, 0, false, &kPoll), kStatusTimeout);
    // Set and Reset return the state from before the call: 0 for an event that was clear, 1 for
    // one already set.
    EXPECT_EQ(sync->Set(), 0);
    EXPECT_EQ(notify->Set(), 0);
    EXPECT_EQ(notify->Set(), 1);
    EXPECT_EQ(sync->Wait(0, 0, false, &kPoll), kStatusWait0);
    EXPECT_EQ(sync->Wait(0, 0, false, &kPoll), kStatusTimeout);  // reset by the first wait
    EXPECT_EQ(notify->Wait(0, 0, false, &kPoll), kStatusWait0);
    EXPECT_EQ(notify->Wait(0, 0, false, &kPoll), kStatusWait0);
    EXPECT_EQ(notify->Reset(), 1);
    EXPECT_EQ(notify->Wait(0, 0, false, &kPoll), kStatusTimeout);
}

TEST(WaitObjects, WaitReturnsWhenAnotherThreadSignals) {
    auto event = make_object<XEvent>(false, false);
    test::BlockingPoint waiting;
    std::thread setter([&] {
        EXPECT_TRUE(waiting.WaitBlocked());  // set while the wait is under way
        event->Set();
    });
    // The long limit only keeps a lost signal from hanging the test; the setter normally ends the
    // wait much sooner.
    int64_t limit = Millis(20000);
    // This must come directly before the wait, since the setter holds back its Set until this
    // thread is seen to block after this point.
    waiting.Reach();
    EXPECT_EQ(event->Wait(0, 0, false, &limit), kStatusWait0);
    setter.join();
}

TEST(WaitObjects, RelativeTimeoutElapses) {
    auto event = make_object<XEvent>(true, false);
    int64_t limit = Millis(30);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(event->Wait(0, 0, false, &limit), kStatusTimeout);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));
}

TEST(WaitObjects, SemaphoreCountsAndRefusesToPassItsMaximum) {
    // Starts at 1 with a maximum of 2, so the first release fills it and reports the earlier count
    // of 1.
    auto sem = make_object<XSemaphore>(1, 2);
    int32_t previous = -1;
    EXPECT_EQ(sem->ReleaseCount(1, &previous), tern::kStatusSuccess);
    EXPECT_EQ(previous, 1);
    EXPECT_EQ(sem->ReleaseCount(1), kStatusSemaphoreLimitExceeded);
    // A release of zero is refused as well. Neither refusal changes the count: the polls below
    // succeed twice and then time out.
    EXPECT_EQ(sem->ReleaseCount(0), kStatusSemaphoreLimitExceeded);
    EXPECT_EQ(sem->Wait(0, 0, false, &kPoll), kStatusWait0);
    EXPECT_EQ(sem->Wait(0, 0, false, &kPoll), kStatusWait0);
    EXPECT_EQ(sem->Wait(0, 0, false, &kPoll), kStatusTimeout);
}

TEST(WaitObjects, MutantIsRecursiveForItsOwnerAndClosedToOthers) {
    auto mutant = make_object<XMutant>(false);
    EXPECT_EQ(mutant->Wait(0, 0, false, &kPoll), kStatusWait0);
    // The second wait by the owner succeeds and nests, so two releases are needed before the
    // mutant is free.
    EXPECT_EQ(mutant->Wait(0, 0, false, &kPoll), kStatusWait0);
    EXPECT_EQ(mutant->owner(), CurrentThreadId());
    EXPECT_EQ(OnOtherThread([&] { return mutant->Wait(0, 0, false, &kPoll); }), kStatusTimeout);
    EXPECT_EQ(OnOtherThread([&] { return mutant->ReleaseMutant(); }), kStatusMutantNotOwned);
    EXPECT_EQ(mutant->ReleaseMutant(), tern::kStatusSuccess);
    // One of the two holds is left after the first release, so other threads are still shut out.
    EXPECT_EQ(OnOtherThread([&] { return mutant->Wait(0, 0, false, &kPoll); }), kStatusTimeout);
    EXPECT_EQ(mutant->ReleaseMutant(), tern::kStatusSuccess);
    EXPECT_EQ(mutant->owner(), 0u);
    EXPECT_EQ(mutant->ReleaseMutant(), kStatusMutantNotOwned);
    // Now free: another thread takes it (and keeps it, having ended).
    EXPECT_EQ(OnOtherThread([&] { return mutant->Wait(0, 0, false, &kPoll); }), kStatusWait0);
    // The thread that took it ended without a release, so the mutant still counts as owned and
    // this poll times out.
    EXPECT_EQ(mutant->Wait(0, 0, false, &kPoll), kStatusTimeout);
}

TEST(WaitObjects, WaitForAnyAnswersTheFirstSignalledIndexWaitForAllNeedsEveryOne) {
    auto a = make_object<XEvent>(true, false);
    auto b = make_object<XEvent>(false, true);
    XObject* both[] = {a.get(), b.get()};
    // Only b starts out set, so the answer is index 1. The wait also resets b, a synchronisation
    // event, which is why it is set again next.
    EXPECT_EQ(XObject::WaitMultiple(both, false, 0, 0, false, &kPoll), kStatusWait0 + 1);
    b->Set();
    EXPECT_EQ(XObject::WaitMultiple(both, true, 0, 0, false, &kPoll), kStatusTimeout);
    // A failed wait-all took nothing: b is still set.
    EXPECT_EQ(b->Wait(0, 0, false, &kPoll), kStatusWait0);
    a->Set();
    b->Set();
    EXPECT_EQ(XObject::WaitMultiple(both, true, 0, 0, false, &kPoll), kStatusWait0);
    EXPECT_EQ(b->Wait(0, 0, false, &kPoll), kStatusTimeout);  // the wait-all took it
    EXPECT_EQ(XObject::WaitMultiple({}, false, 0, 0, false, &kPoll), kStatusInvalidParameter);
}

TEST(WaitObjects, ObjectRefCountsReferences) {
    auto event = make_object<XEvent>(true, false);
    EXPECT_EQ(event->ref_count(), 1u);
    {
        object_ref<XEvent> copy = event;
        EXPECT_EQ(event->ref_count(), 2u);
        // The move hands the reference over to a base-class pointer without adding one: the count
        // stays 2 and the source is empty.
        object_ref<XObject> moved = std::move(copy);
        EXPECT_FALSE(copy);
        EXPECT_EQ(event->ref_count(), 2u);
    }
    EXPECT_EQ(event->ref_count(), 1u);
}

}  // namespace
