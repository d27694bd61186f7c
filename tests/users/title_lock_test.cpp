/*
 * Checks a guest lock from two sides: the fixture's own guest thread and further host threads that
 * compete with it. Such a thread builds its own GuestThreadState and makes it current before it
 * touches the lock, so the lock sees a different owner. The tests cover repeated locking by the
 * owner, blocking against trying once, and the null lock.
 */
#include "generated/default/users/title_lock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

#include "runtime/kernel/guest_thread_state.h"
#include "tests/support/guest_fixture.h"
#include "tests/support/wait_until.h"

namespace {

class TitleLocks : public test::GuestFixture {
  protected:
    // Runs `body` on another host thread with its own guest context and waits for it.
    bool OnOtherThread(const std::function<bool(Guest&)>& body) {
        // Written on the new thread and read only after join(), which orders the two accesses, so
        // a plain bool is enough.
        bool result = false;
        std::thread([&] {
            tern::kernel::GuestThreadState state(memory());
            state.MakeCurrent();
            Guest g{state.context(), base()};
            result = body(g);
        }).join();
        return result;
    }
    // Tries with wait 0, so a held lock gives false instead of hanging the join. A successful try
    // is undone on the thread that made it, which leaves the lock free again for the caller.
    bool OtherThreadTakes(uint32_t lock) {
        return OnOtherThread([lock](Guest& g) {
            bool taken = title::Lock(g, lock, 0);
            if (taken) title::Unlock(g, lock);
            return taken;
        });
    }
};

TEST_F(TitleLocks, LockTakenTwiceNeedsTwoUnlocksBeforeAnotherThreadGetsIt) {
    uint32_t lock = title::CreateLock(guest());
    ASSERT_NE(lock, 0u);
    EXPECT_TRUE(title::Lock(guest(), lock, 1));
    EXPECT_TRUE(title::Lock(guest(), lock, 0)) << "the owner takes it again without waiting";
    EXPECT_FALSE(OtherThreadTakes(lock));
    title::Unlock(guest(), lock);
    EXPECT_FALSE(OtherThreadTakes(lock)) << "still held once";
    title::Unlock(guest(), lock);
    EXPECT_TRUE(OtherThreadTakes(lock));
    title::DestroyLock(guest(), lock);
}

TEST_F(TitleLocks, WaitingLockBlocksUntilTheOwnerLetsGo) {
    uint32_t lock = title::CreateLock(guest());
    ASSERT_TRUE(title::Lock(guest(), lock, 1));
    std::atomic<bool> entered{false};
    test::BlockingPoint waiting;
    std::thread waiter([&] {
        tern::kernel::GuestThreadState state(memory());
        state.MakeCurrent();
        Guest g{state.context(), base()};
        waiting.Reach();
        EXPECT_TRUE(title::Lock(g, lock, 1));
        entered = true;
        title::Unlock(g, lock);
    });
    EXPECT_TRUE(waiting.WaitBlocked());
    // The main thread still holds the lock here, so a true value would mean that Lock let a second
    // owner in.
    EXPECT_FALSE(entered);
    // Has to come before join(): the waiter cannot finish until the lock is released.
    title::Unlock(guest(), lock);
    waiter.join();
    EXPECT_TRUE(entered);
}

TEST_F(TitleLocks, NullLockIsNoLock) {
    EXPECT_FALSE(title::Lock(guest(), 0, 1));
    EXPECT_FALSE(title::Lock(guest(), 0, 0));
    EXPECT_FALSE(title::Lock(guest(), 0, 0x100)) << "only the low byte of wait counts";
    title::Unlock(guest(), 0);
    title::DestroyLock(guest(), 0);
    EXPECT_EQ(ReportCount(), 0u);
}

TEST_F(TitleLocks, OnlyTheLowByteOfWaitCounts) {
    uint32_t lock = title::CreateLock(guest());
    ASSERT_TRUE(title::Lock(guest(), lock, 1));
    // 0x100 has a low byte of 0, so it acts like wait 0. If the whole word counted, this call
    // would block and the join in OnOtherThread would never end.
    bool taken = OnOtherThread([lock](Guest& g) { return title::Lock(g, lock, 0x100); });
    EXPECT_FALSE(taken) << "wait 0x100 tries once instead of blocking";
    title::Unlock(guest(), lock);
    title::DestroyLock(guest(), lock);
}

}  // namespace
