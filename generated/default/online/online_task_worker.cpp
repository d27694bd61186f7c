#include "generated/default/online/online_task_worker.h"

#include <cstring>

#include "generated/default/core/alloc.h"
#include "generated/default/online/online_data.h"
#include "generated/default/sdk/xapi/xapi_config.h"
#include "generated/default/sdk/xapi/xapi_users.h"
#include "generated/default/title_data.h"
#include "generated/default/users/title_lock.h"

namespace title {

namespace {
constexpr uint32_t kNoEvent = 0xFFFFFFFF;
}  // namespace

uint32_t StartOnlineTaskWorker(Guest& g, uint32_t block) {
    GuestPtr<OnlineTaskWorker> worker(block);
    std::memset(worker.get(), 0, sizeof(OnlineTaskWorker));
    worker->vtable = online_data::kOnlineTaskWorkerVtable;
    worker->read_event = kNoEvent;
    worker->write_event = kNoEvent;
    worker->run = 1;
    worker->unlocks_enabled = 1;
    worker->lock = CreateLock(g);
    return block;
}
TITLE_FUNCTION_SYNTHETIC(StartOnlineTaskWorker);

uint32_t DestroyOnlineTaskWorker(Guest& g, GuestPtr<OnlineTaskWorker> worker, uint32_t flags) {
    worker->run = 0;
    FreePointerQueueNodes(g, worker.At(&OnlineTaskWorker::unlock_queue));
    DestroyLock(g, worker->lock);
    worker->lock = 0u;
    worker->vtable = 0u;
    if (flags & 1) FreeTracked(g, worker.address());
    return worker.address();
}
TITLE_FUNCTION_SYNTHETIC(DestroyOnlineTaskWorker);

void QueueAchievementUnlock(Guest& g, GuestPtr<OnlineTaskWorker> worker, int32_t user, uint32_t achievement) {
    if (worker->unlocks_enabled == 0 || xapi::UserGetSigninState(g, uint32_t(user)) == xapi::kNotSignedIn)
        return;
    Lock(g, worker->lock, 1);
    GuestPtr<AchievementUnlockRequest> request(AllocTracked(g, sizeof(AchievementUnlockRequest)));
    if (request) {
        request->user_index = user;
        request->achievement = achievement;
        if (PushPointerQueue(g, worker.At(&OnlineTaskWorker::unlock_queue), request.address()) == 0)
            FreeTracked(g, request.address());
    }
    Unlock(g, worker->lock);
}
TITLE_FUNCTION_SYNTHETIC(QueueAchievementUnlock);

namespace {
using data_origin::C;
const TitleDatum kOnlineTaskWorkerData[] = {
    DatumU32("online: task worker vtable: delete", online_data::kOnlineTaskWorkerVtable,
             GuestAddressOf<&DestroyOnlineTaskWorker>(), C),
    DatumU32("online: task worker vtable: queue achievement unlock", online_data::kOnlineTaskWorkerVtable + 4,
             GuestAddressOf<&QueueAchievementUnlock>(), C),
    DatumU32("online: online manager", online_data::kOnlineManagerInstance, 0, C),
};
TITLE_DATA_TABLE(kOnlineTaskWorkerData);
}  // namespace

}  // namespace title
