// The online task worker's unlock slot, as the title calls it before online
// play is built.

#include "generated/default/online/online_task_worker.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "generated/default/online/online_data.h"
#include "generated/default/sdk/xapi/xapi_config.h"
#include "tests/support/guest_fixture.h"

namespace {

using namespace title;

class OnlineTaskWorkerTest : public test::GuestFixture {
  protected:
    ~OnlineTaskWorkerTest() override { xapi::ResetConsoleConfig(); }
    std::vector<std::pair<int32_t, uint32_t>> Queued(GuestPtr<OnlineTaskWorker> worker) {
        std::vector<std::pair<int32_t, uint32_t>> queued;
        for (uint32_t node = worker->unlock_queue.head; node != 0;
             node = GuestPtr<PointerQueueNode>(node)->next) {
            GuestPtr<AchievementUnlockRequest> r(GuestPtr<PointerQueueNode>(node)->value);
            queued.emplace_back(int32_t(r->user_index), uint32_t(r->achievement));
        }
        return queued;
    }
};

// The worker's unlock slot takes requests only for players signed in, and
// only while unlocks are enabled.
TEST_F(OnlineTaskWorkerTest, UnlocksAreQueuedForSignedInPlayersWhileEnabled) {
    GuestPtr<OnlineTaskWorker> worker(StartOnlineTaskWorker(guest(), Alloc(sizeof(OnlineTaskWorker))));
    EXPECT_EQ(uint32_t(worker->vtable), online_data::kOnlineTaskWorkerVtable);
    xapi::SetSigninState(1, xapi::kSignedInLocally);
    CallVirtual(guest(), worker.address(), 1, int32_t(1), 7u);
    QueueAchievementUnlock(guest(), worker, 0, 8);   // not signed in
    QueueAchievementUnlock(guest(), worker, 99, 8);  // no such controller
    worker->unlocks_enabled = 0;
    QueueAchievementUnlock(guest(), worker, 1, 9);
    EXPECT_EQ(Queued(worker), (std::vector<std::pair<int32_t, uint32_t>>{{1, 7}}));
    CallVirtual<uint32_t>(guest(), worker.address(), 0, 0u);
    EXPECT_EQ(uint32_t(worker->unlock_queue.head), 0u);
}

}  // namespace
