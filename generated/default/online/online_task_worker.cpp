/*
 * Carries achievement unlocks from title threads to the platform through a queue that one
 * background thread drains. A queued request waits until its user's earned flags have been read,
 * is dropped if the flag is already set, and otherwise becomes an entry in the shared write list.
 * Reads and writes use the same overlapped block, and the event word in it tells which of the two
 * is in flight, so a pass finishes the previous request before it starts another. The helpers that
 * touch the queue or the user states rely on their caller holding the worker's lock.
 */
#include "generated/default/online/online_task_worker.h"

#include <cstddef>
#include <cstring>

#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/online/online_data.h"
#include "generated/default/sdk/xapi/xapi_achievements.h"
#include "generated/default/sdk/xapi/xapi_config.h"
#include "generated/default/sdk/xapi/xapi_event.h"
#include "generated/default/sdk/xapi/xapi_overlapped.h"
#include "generated/default/sdk/xapi/xapi_session.h"
#include "generated/default/sdk/xapi/xapi_stats.h"
#include "generated/default/sdk/xapi/xapi_users.h"
#include "generated/default/title_data.h"
#include "generated/default/users/title_lock.h"
#include "generated/default/users/title_threads.h"

namespace title {

namespace {
// Marks a read or write event as absent. Zero cannot serve, because that is what a failed
// CreateEvent leaves in the field.
constexpr uint32_t kNoEvent = 0xFFFFFFFF;
constexpr uint32_t kReadBufferSize = 6000;
// Must match the length of AchievementUserState::earned, which is indexed by id - 1.
constexpr uint32_t kAchievementCount = 12;
constexpr uint32_t kStateRead = 2;
constexpr uint32_t kWorkerUsers = 4;
constexpr int32_t kIdlePriority = -2;
constexpr int32_t kBusyPriority = 1;
constexpr uint32_t kPassMs = 100;

struct AchievementWriteEntry {
    be<uint32_t> user_index;
    be<uint32_t> achievement;
};
static_assert(sizeof(AchievementWriteEntry) == 8);

// Parameters of the write message; entries holds the guest address of the write list, not the
// entries themselves.
struct AchievementWriteBlock {
    be<uint32_t> count;
    be<uint32_t> entries;
};

// The request words serve as the overlapped block of the read and the write alike, so the platform
// calls get their guest address.
uint32_t RequestOf(GuestPtr<OnlineTaskWorker> worker) {
    return worker.At(&OnlineTaskWorker::request).address();
}

bool RequestPending(GuestPtr<OnlineTaskWorker> worker) {
    return xapi::PollOverlapped(RequestOf(worker)) == xapi::kErrorIoPending;
}

// The list sits at one fixed guest address and is refilled only while no request is pending, since
// an outstanding write was given that address.
GuestPtr<AchievementWriteEntry> WriteList() {
    return GuestPtr<AchievementWriteEntry>(online_data::kAchievementWriteList);
}

// The number of entries of the last write, so a refused write can give them back.
uint32_t WriteListCount() { return Load32(online_data::kAchievementWriteCount); }
void SetWriteListCount(uint32_t count) { Store32(online_data::kAchievementWriteCount, count); }

// Allocates a request and hands it to the queue, which holds it until it is popped. If the push
// fails the request is freed here, as nothing else knows its address.
void QueueRequest(Guest& g, GuestPtr<OnlineTaskWorker> worker, int32_t user, uint32_t achievement) {
    GuestPtr<AchievementUnlockRequest> request(AllocTracked(g, sizeof(AchievementUnlockRequest)));
    if (!request) return;
    request->user_index = user;
    request->achievement = achievement;
    if (PushPointerQueue(g, worker.At(&OnlineTaskWorker::unlock_queue), request.address()) == 0)
        FreeTracked(g, request.address());
}

uint32_t NewRequestEvent(Guest& g) {
    const uint32_t event = xapi::CreateEvent(false, false);
    if (event == 0) DebugPrintf(g, online_data::kAchievementEventMessage);
    return event;
}

// Removes every queued request of `user`, keeping the others in their order.
void DropQueuedRequestsOf(Guest& g, GuestPtr<OnlineTaskWorker> worker, uint32_t user) {
    // The length is counted first because kept requests go back on the tail, so exactly that many
    // pops visit each one once. With requests of users 0, 1, 0 queued and user 0 dropped, three
    // pops leave just the one of user 1.
    auto queue = worker.At(&OnlineTaskWorker::unlock_queue);
    uint32_t n = 0;
    for (uint32_t node = queue->head; node != 0; node = GuestPtr<PointerQueueNode>(node)->next) ++n;
    for (; n > 0; --n) {
        const uint32_t value = PopPointerQueue(g, queue);
        if (uint32_t(GuestPtr<AchievementUnlockRequest>(value)->user_index) == user) {
            FreeTracked(g, value);
        } else {
            PushPointerQueue(g, queue, value);
        }
    }
}

// Releases the handles of a read, whether it finished or never started. With the event field and
// the event word both reset, FinishLastRequest has no read to finish on the next pass.
void CloseReadRequest(GuestPtr<OnlineTaskWorker> worker) {
    if (worker->read_event != kNoEvent) xapi::CloseEvent(worker->read_event);
    worker->read_event = kNoEvent;
    if (worker->read_enumerator != 0) xapi::CloseEnumerator(worker->read_enumerator);
    worker->read_enumerator = 0;
    worker->request[3] = 0;
}

// A refused write gives its entries back to the queue for a later pass.
void CloseWriteRequest(Guest& g, GuestPtr<OnlineTaskWorker> worker, bool written) {
    if (!written) {
        for (uint32_t i = 0; i < WriteListCount(); ++i)
            QueueRequest(g, worker, int32_t(uint32_t(WriteList()[i].user_index)), WriteList()[i].achievement);
    }
    // Reset only after the loop above, which still needs the count to walk the list.
    SetWriteListCount(0);
    if (worker->write_event != kNoEvent) xapi::CloseEvent(worker->write_event);
    worker->write_event = kNoEvent;
    worker->request[3] = 0;
}

// Runs when nothing is pending and compares the event word with the two event fields to tell a
// finished read from a finished write. Before the first request, and after each close, the fields
// hold kNoEvent and nothing happens.
void FinishLastRequest(Guest& g, GuestPtr<OnlineTaskWorker> worker) {
    const uint32_t event = worker->request[3];
    if (worker->read_event != kNoEvent && event == worker->read_event) {
        const uint32_t user = worker->read_user;
        // Guest address of users[user]: for user 2 it is 64 + 2 * 32 = 128 bytes into the worker.
        GuestPtr<AchievementUserState> state(worker.address() + uint32_t(offsetof(OnlineTaskWorker, users)) +
                                             user * uint32_t(sizeof(AchievementUserState)));
        // The number of records returned lands directly in state->count. The last argument asks to
        // wait, but the pass has already seen that the request no longer pends.
        const uint32_t result = xapi::XGetOverlappedResult(
            RequestOf(worker), state.At(&AchievementUserState::count).address(), 1);
        if (result == xapi::kErrorSuccess) {
            const uint32_t buffer = worker->read_buffer;
            const uint32_t count = state->count;
            // Ends at the last record that fits whole in the buffer, even if count is larger.
            for (uint32_t i = 0; i < count && (i + 1) * xapi::kAchievementRecordSize <= kReadBufferSize;
                 ++i) {
                const uint32_t record = buffer + i * xapi::kAchievementRecordSize;
                const uint32_t id = Load32(record);
                // Ids start at 1, so id 12 sets earned[11]; any other id would write outside the
                // array.
                if (id < 1 || id > kAchievementCount) continue;
                state->earned[id - 1] =
                    (Load32(record + xapi::kAchievementRecordFlags) & xapi::kAchievementEarned) != 0;
            }
            // Set on success only. After a failed read the user stays unread, and
            // EnumerateAchievements, which the pass calls next, can start the read again.
            state->state = kStateRead;
        }
        CloseReadRequest(worker);
    } else if (worker->write_event != kNoEvent && event == worker->write_event) {
        const bool written = xapi::XGetOverlappedResult(RequestOf(worker), 0, 1) == xapi::kErrorSuccess;
        CloseWriteRequest(g, worker, written);
    }
}

}  // namespace

uint32_t StartOnlineTaskWorker(Guest& g, uint32_t block) {
    GuestPtr<OnlineTaskWorker> worker(block);
    std::memset(worker.get(), 0, sizeof(OnlineTaskWorker));
    worker->vtable = online_data::kOnlineTaskWorkerVtable;
    // The cleared storage would read as event 0, which is not the mark for no event.
    worker->read_event = kNoEvent;
    worker->write_event = kNoEvent;
    worker->run = 1;
    worker->unlocks_enabled = 1;
    worker->read_buffer = AllocTracked(g, kReadBufferSize);
    worker->lock = CreateLock(g);
    // Started last, because the thread uses the lock, the buffer and the run flag. With run still
    // 0 it would leave its loop at once.
    worker->thread = StartThread(g, GuestAddressOf<&RunOnlineTaskWorker>(), block,
                                 GuestPtr<char>(online_data::kTaskWorkerThreadName), false, kIdlePriority, 0);
    return block;
}
TITLE_FUNCTION_SYNTHETIC(StartOnlineTaskWorker);

uint32_t DestroyOnlineTaskWorker(Guest& g, GuestPtr<OnlineTaskWorker> worker, uint32_t flags) {
    // The thread must have ended before the lock and buffer it uses are released. It tests run
    // only between passes, so the wait can include one more sleep and pass.
    worker->run = 0;
    if (worker->thread != 0) WaitForThread(g, worker->thread);
    FreePointerQueueNodes(g, worker.At(&OnlineTaskWorker::unlock_queue));
    if (worker->read_buffer != 0) FreeTracked(g, worker->read_buffer);
    worker->read_buffer = 0u;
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
    // The earned flags cover ids 1 to 12 only: anything else could never be written.
    if (achievement < 1 || achievement > kAchievementCount) {
        DebugPrintf(g, online_data::kAchievementBadIdMessage, achievement);
        return;
    }
    // Priority and queue change under one lock, so no pass can find the queue empty and put the
    // thread back to idle priority between the two steps.
    Lock(g, worker->lock, 1);
    SetThreadPriorityLevel(g, worker->thread, kBusyPriority);
    QueueRequest(g, worker, user, achievement);
    Unlock(g, worker->lock);
}
TITLE_FUNCTION_SYNTHETIC(QueueAchievementUnlock);

// Gates new requests only; those already queued are still written.
void SetAchievementUnlocksEnabled(Guest&, GuestPtr<OnlineTaskWorker> worker, uint8_t enabled) {
    worker->unlocks_enabled = enabled;
}
TITLE_FUNCTION_SYNTHETIC(SetAchievementUnlocksEnabled);

uint32_t RunOnlineTaskWorker(Guest& g, GuestPtr<OnlineTaskWorker> worker) {
    while (worker->run != 0) {
        // The sleep is outside the lock, so title threads can queue requests meanwhile.
        SleepMs(g, kPassMs);
        OnlineTaskWorkerPass(g, worker);
    }
    return 0;
}
TITLE_FUNCTION(0x8215d330, RunOnlineTaskWorker);

void OnlineTaskWorkerPass(Guest& g, GuestPtr<OnlineTaskWorker> worker) {
    Lock(g, worker->lock, 1);
    // While a read or write is outstanding the whole pass is skipped, which leaves the overlapped
    // block, the read buffer and the write list untouched until the platform is done with them.
    if (!RequestPending(worker)) {
        // Comes first because it can mark a user read or requeue a refused write, and the steps
        // below act on both.
        FinishLastRequest(g, worker);
        EnumerateAchievements(g, worker);
        auto queue = worker.At(&OnlineTaskWorker::unlock_queue);
        if (IsPointerQueueEmpty(queue) == 0) {
            // Returns at once if EnumerateAchievements has just started a read; the queue then
            // waits for a later pass.
            WriteAchievements(g, worker);
            // Requests held back for an unread user, or by a full list, keep the queue filled and
            // the thread at busy priority.
            if (IsPointerQueueEmpty(queue) != 0) SetThreadPriorityLevel(g, worker->thread, kIdlePriority);
        }
    }
    Unlock(g, worker->lock);
}
TITLE_FUNCTION_SYNTHETIC(OnlineTaskWorkerPass);

void EnumerateAchievements(Guest& g, GuestPtr<OnlineTaskWorker> worker) {
    uint32_t user = 0;
    // Stops at the first user who needs a read and leaves that index in user; the users after it
    // wait for a later pass. With users 0 and 1 read and a new player on 2, the loop ends at 2. If
    // nobody needs a read it ends at 4.
    for (; user < kWorkerUsers; ++user) {
        AchievementUserState& state = worker->users[user];
        const uint32_t xuid = AllocTracked(g, 8);
        const uint32_t answer = xapi::UserGetXuid(user, xuid);
        const uint64_t player = answer == xapi::kErrorSuccess ? Load64(xuid) : 0;
        FreeTracked(g, xuid);
        if (answer != xapi::kErrorSuccess) {
            // A stored id means a player was here before. Their queued unlocks go with them, so
            // the next player at this index does not receive them.
            if (uint64_t(state.player_id) != 0) {
                DropQueuedRequestsOf(g, worker, user);
                std::memset(&state, 0, sizeof(state));
            }
            continue;
        }
        if (player != uint64_t(state.player_id)) {
            // The earned flags still belong to the previous player. State 0 keeps
            // WriteAchievements from consulting them until the new read has finished.
            state.player_id = player;
            state.state = 0u;
            break;
        }
        if (state.state != kStateRead) break;
    }
    if (user == kWorkerUsers || RequestPending(worker)) return;

    const uint32_t out = AllocTracked(g, 8);  // buffer size, then handle
    const uint32_t created =
        xapi::XamUserCreateAchievementEnumerator(0, user, 0, 0xFFFFFFFF, 0, kAchievementCount, out, out + 4);
    Assert(g, created == xapi::kErrorSuccess);
    const uint32_t enumerator = created == xapi::kErrorSuccess ? Load32(out + 4) : 0u;
    FreeTracked(g, out);
    // Both handles are stored before the read starts, so CloseReadRequest can release them whether
    // the read fails now or ends in a later pass.
    worker->read_enumerator = enumerator;
    worker->read_event = NewRequestEvent(g);
    // Cleared before the event goes in, since clearing afterwards would erase it.
    std::memset(worker->request, 0, sizeof(worker->request));
    worker->request[3] = worker->read_event;
    // Kept in the worker because the result is handled in a later pass, which must know whose
    // flags to fill.
    worker->read_user = user;
    if (xapi::XamEnumerate(enumerator, 0, worker->read_buffer, kReadBufferSize, 0, RequestOf(worker)) !=
        xapi::kErrorIoPending) {
        // Nothing pends: the player stays unread, so a later pass reads again.
        CloseReadRequest(worker);
    }
}
TITLE_FUNCTION_SYNTHETIC(EnumerateAchievements);

// Goes through the queue once and frees, lists or requeues each request. With 50 different
// unearned requests of read users, 48 enter the list and 2 return to the queue for the next write.
void WriteAchievements(Guest& g, GuestPtr<OnlineTaskWorker> worker) {
    if (RequestPending(worker)) return;
    auto queue = worker.At(&OnlineTaskWorker::unlock_queue);
    GuestPtr<AchievementWriteEntry> list = WriteList();
    uint32_t count = 0;
    uint32_t n = 0;
    // Counted up front, because requests pushed back below would otherwise keep the loop going
    // forever.
    for (uint32_t node = queue->head; node != 0; node = GuestPtr<PointerQueueNode>(node)->next) ++n;
    for (; n > 0; --n) {
        const uint32_t value = PopPointerQueue(g, queue);
        GuestPtr<AchievementUnlockRequest> request(value);
        const uint32_t user = uint32_t(request->user_index);
        const uint32_t id = request->achievement;
        // Queueing does not check the user index, so it is checked here before it indexes users. A
        // user of -1 becomes 0xFFFFFFFF and is dropped.
        if (user >= kWorkerUsers || id < 1 || id > kAchievementCount) {
            FreeTracked(g, value);
            continue;
        }
        // Nobody knows yet whether this user has the achievement, so the request goes back until
        // the read is done.
        if (worker->users[user].state < kStateRead) {
            PushPointerQueue(g, queue, value);
            continue;
        }
        if (worker->users[user].earned[id - 1] == 0) {
            // A repeat of a listed entry is simply freed, even when the list is full, so one write
            // does not name the same pair twice.
            bool listed = false;
            for (uint32_t i = 0; i < count; ++i)
                listed = listed || (list[i].user_index == user && list[i].achievement == id);
            if (!listed && count == kAchievementWriteListEntries) {
                // The list is full: this request waits for the next write.
                PushPointerQueue(g, queue, value);
                continue;
            }
            if (!listed) {
                list[count].user_index = user;
                list[count].achievement = id;
                ++count;
                DebugPrintf(g, online_data::kAchievementUnlockMessage, id, user);
            }
        }
        FreeTracked(g, value);
    }
    // Stored before sending, since CloseWriteRequest takes the count from here to requeue the
    // entries of a refused write.
    SetWriteListCount(count);
    if (count == 0) return;

    worker->write_event = NewRequestEvent(g);
    std::memset(worker->request, 0, sizeof(worker->request));
    worker->request[3] = worker->write_event;
    // This block is freed right after the call, whereas the list it points to stays in place while
    // the write is outstanding.
    const uint32_t block = AllocTracked(g, sizeof(AchievementWriteBlock));
    GuestPtr<AchievementWriteBlock> params(block);
    params->count = count;
    params->entries = list.address();
    const uint32_t sent = xapi::XMsgStartIORequest(xapi::kAchievementServiceApp, xapi::kMsgAchievementWrite,
                                                   RequestOf(worker), block, sizeof(AchievementWriteBlock));
    FreeTracked(g, block);
    Assert(g, sent == xapi::kErrorIoPending);
    // The listed requests were freed above, so they are rebuilt from the list and queued again.
    if (sent != xapi::kErrorIoPending) CloseWriteRequest(g, worker, false);
}
TITLE_FUNCTION_SYNTHETIC(WriteAchievements);

namespace {
using data_origin::C;
// Initial contents of the guest data used above. The vtable slots lie 4 bytes apart, and their
// order must stay as it is because callers reach the functions by slot.
const TitleDatum kOnlineTaskWorkerData[] = {
    DatumU32("online: task worker vtable: delete", online_data::kOnlineTaskWorkerVtable,
             GuestAddressOf<&DestroyOnlineTaskWorker>(), C),
    DatumU32("online: task worker vtable: queue achievement unlock", online_data::kOnlineTaskWorkerVtable + 4,
             GuestAddressOf<&QueueAchievementUnlock>(), C),
    DatumU32("online: task worker vtable: set unlocks enabled", online_data::kOnlineTaskWorkerVtable + 8,
             GuestAddressOf<&SetAchievementUnlocksEnabled>(), C),
    DatumU32("online: online manager", online_data::kOnlineManagerInstance, 0, C),
    DatumU32("online: achievement write list count", online_data::kAchievementWriteCount, 0, C),
    DatumText("online: task worker thread name", online_data::kTaskWorkerThreadName, "OnlineTaskWorker", C),
    DatumText("online: achievement unlock message", online_data::kAchievementUnlockMessage,
              "online: writing achievement %u for user %u\n", C),
    DatumText("online: achievement bad id message", online_data::kAchievementBadIdMessage,
              "online: achievement id %u is not one of the title's\n", C),
    DatumText("online: achievement event message", online_data::kAchievementEventMessage,
              "online: could not create the achievement request event\n", C),
};
TITLE_DATA_TABLE(kOnlineTaskWorkerData);
}  // namespace

}  // namespace title
