// The online task worker: unlock requests, the per-player achievement reads
// and the writes the worker sends for them.

#include "generated/default/online/online_task_worker.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "generated/default/online/online_data.h"
#include "generated/default/sdk/xapi/xapi_achievements.h"
#include "generated/default/sdk/xapi/xapi_config.h"
#include "generated/default/sdk/xapi/xapi_event.h"
#include "generated/default/sdk/xapi/xapi_overlapped.h"
#include "generated/default/sdk/xapi/xapi_users.h"
#include "tests/support/guest_fixture.h"

namespace {

using namespace title;
using Entries = std::vector<xapi::AchievementEntry>;

class OnlineTaskWorkerTest : public test::GuestFixture {
  protected:
    OnlineTaskWorkerTest() { Reset(); }
    ~OnlineTaskWorkerTest() override { Reset(); }
    static void Reset() {
        xapi::ResetConsoleConfig();
        xapi::ResetUserSlots();
        xapi::ResetOverlappedRequests();
        xapi::ResetAchievements();
    }
    GuestPtr<OnlineTaskWorker> NewWorker() {
        GuestPtr<OnlineTaskWorker> worker(StartOnlineTaskWorker(guest(), Alloc(sizeof(OnlineTaskWorker))));
        // No kernel runs in these tests, so no thread starts: the tests drive the passes.
        EXPECT_EQ(uint32_t(worker->thread), 0u);
        return worker;
    }
    static void SignIn(uint32_t user, uint64_t player) {
        xapi::SetSigninState(user, xapi::kSignedInLocally);
        xapi::UserSlotProfile profile;
        profile.online_id = player;
        xapi::SetUserSlotProfile(user, profile);
    }
    void Passes(GuestPtr<OnlineTaskWorker> worker, int n = 6) {
        for (int i = 0; i < n; ++i) OnlineTaskWorkerPass(guest(), worker);
    }
    Entries Queued(GuestPtr<OnlineTaskWorker> worker) {
        Entries queued;
        for (uint32_t node = worker->unlock_queue.head; node != 0;
             node = GuestPtr<PointerQueueNode>(node)->next) {
            GuestPtr<AchievementUnlockRequest> r(GuestPtr<PointerQueueNode>(node)->value);
            queued.emplace_back(uint32_t(int32_t(r->user_index)), uint32_t(r->achievement));
        }
        return queued;
    }
};

// The worker's unlock slot takes requests only for players signed in, only
// while unlocks are enabled, and only for the title's ids 1 to 12.
TEST_F(OnlineTaskWorkerTest, UnlocksAreQueuedForSignedInPlayersWhileEnabled) {
    GuestPtr<OnlineTaskWorker> worker = NewWorker();
    EXPECT_EQ(uint32_t(worker->vtable), online_data::kOnlineTaskWorkerVtable);
    xapi::SetSigninState(1, xapi::kSignedInLocally);
    CallVirtual(guest(), worker.address(), 1, int32_t(1), 7u);
    QueueAchievementUnlock(guest(), worker, 0, 8);   // not signed in
    QueueAchievementUnlock(guest(), worker, 99, 8);  // no such controller
    QueueAchievementUnlock(guest(), worker, 1, 0);   // ids outside 1 to 12
    QueueAchievementUnlock(guest(), worker, 1, 13);
    CallVirtual(guest(), worker.address(), 2, 0u);  // unlocks disabled
    QueueAchievementUnlock(guest(), worker, 1, 9);
    EXPECT_EQ(Queued(worker), (Entries{{1, 7}}));
    CallVirtual<uint32_t>(guest(), worker.address(), 0, 0u);
    EXPECT_EQ(uint32_t(worker->unlock_queue.head), 0u);
}

// A request made before the player's achievements are read waits for the
// read, then goes out in one write; each read's enumerator and event close.
TEST_F(OnlineTaskWorkerTest, AnUnlockBeforeTheReadWaitsAndIsWrittenAfterIt) {
    GuestPtr<OnlineTaskWorker> worker = NewWorker();
    SignIn(0, 0x1111);
    const uint32_t events = xapi::OpenEventCount();
    QueueAchievementUnlock(guest(), worker, 0, 3);
    QueueAchievementUnlock(guest(), worker, 0, 3);  // a duplicate goes out once
    Passes(worker, 1);
    EXPECT_EQ(xapi::OpenAchievementEnumeratorCount(), 1u);
    EXPECT_EQ(Queued(worker), (Entries{{0, 3}, {0, 3}}));
    EXPECT_TRUE(xapi::AchievementWrites().empty());
    Passes(worker);
    EXPECT_EQ(xapi::AchievementWrites(), (std::vector<Entries>{{{0, 3}}}));
    EXPECT_TRUE(Queued(worker).empty());
    EXPECT_TRUE(xapi::AchievementRecords(0)[2].earned);
    EXPECT_EQ(uint32_t(worker->users[0].state), 2u);
    EXPECT_EQ(xapi::OpenAchievementEnumeratorCount(), 0u);
    EXPECT_EQ(xapi::OpenEventCount(), events);
}

TEST_F(OnlineTaskWorkerTest, AnAchievementAlreadyEarnedIsDroppedWithoutAWrite) {
    GuestPtr<OnlineTaskWorker> worker = NewWorker();
    SignIn(0, 0x1111);
    xapi::SetAchievementRecords(0, {{5, true}});
    QueueAchievementUnlock(guest(), worker, 0, 5);
    Passes(worker);
    EXPECT_TRUE(xapi::AchievementWrites().empty());
    EXPECT_TRUE(Queued(worker).empty());
}

// Records the title has no flag for (ids 0 and 13) change nothing.
TEST_F(OnlineTaskWorkerTest, RecordsOutsideTheTitlesIdsLeaveTheEarnedFlagsAlone) {
    GuestPtr<OnlineTaskWorker> worker = NewWorker();
    SignIn(0, 0x1111);
    xapi::SetAchievementRecords(0, {{0, true}, {13, true}, {4, true}, {6, false}});
    Passes(worker);
    ASSERT_EQ(uint32_t(worker->users[0].state), 2u);
    EXPECT_EQ(uint32_t(worker->users[0].count), 4u);
    for (uint32_t id = 1; id <= 12; ++id) EXPECT_EQ(worker->users[0].earned[id - 1], id == 4 ? 1 : 0) << id;
}

// A player who signs out loses every queued request of their controller,
// wherever it stands; the other player's requests keep their order.
TEST_F(OnlineTaskWorkerTest, ASignOutRemovesThatPlayersQueuedRequests) {
    GuestPtr<OnlineTaskWorker> worker = NewWorker();
    SignIn(0, 0x1111);
    SignIn(1, 0x2222);
    for (auto [user, id] : Entries{{0, 1}, {1, 2}, {0, 3}, {1, 4}, {0, 5}})
        QueueAchievementUnlock(guest(), worker, int32_t(user), id);
    Passes(worker, 1);  // the read of controller 0 is under way
    xapi::SetSigninState(0, xapi::kNotSignedIn);
    Passes(worker);
    EXPECT_EQ(uint64_t(worker->users[0].player_id), 0u);
    EXPECT_EQ(xapi::AchievementWrites(), (std::vector<Entries>{{{1, 2}, {1, 4}}}));
}

// Another player on the same controller is read afresh before any write: the
// new player already has what the old one lacked.
TEST_F(OnlineTaskWorkerTest, ANewPlayerIdIsReadAgainBeforeAnyWrite) {
    GuestPtr<OnlineTaskWorker> worker = NewWorker();
    SignIn(0, 0x1111);
    Passes(worker);
    ASSERT_EQ(uint32_t(worker->users[0].state), 2u);
    SignIn(0, 0x3333);
    xapi::SetAchievementRecords(0, {{2, true}});
    QueueAchievementUnlock(guest(), worker, 0, 2);
    Passes(worker);
    EXPECT_EQ(uint64_t(worker->users[0].player_id), 0x3333u);
    EXPECT_EQ(worker->users[0].earned[1], 1);
    EXPECT_TRUE(xapi::AchievementWrites().empty());
}

// A refused write gives its entries back to the queue; the next write sends them.
TEST_F(OnlineTaskWorkerTest, AFailedWriteQueuesItsEntriesAgain) {
    GuestPtr<OnlineTaskWorker> worker = NewWorker();
    SignIn(0, 0x1111);
    xapi::ScriptRequestResult(xapi::kMsgAchievementWrite, {0, xapi::ResultFromWin32(1627), 1});
    QueueAchievementUnlock(guest(), worker, 0, 3);
    QueueAchievementUnlock(guest(), worker, 0, 7);
    Passes(worker, 10);
    EXPECT_EQ(xapi::AchievementWrites(), (std::vector<Entries>{{{0, 3}, {0, 7}}, {{0, 3}, {0, 7}}}));
    EXPECT_TRUE(xapi::AchievementRecords(0)[6].earned);
    EXPECT_TRUE(Queued(worker).empty());
}

}  // namespace
