#pragma once
// The online task worker that awards achievements: title threads queue unlock
// requests for signed-in players; the worker's own thread reads each player's
// earned achievements and sends one write with the requests still missing.
// One platform request is outstanding at a time; the thread looks every 100 ms.

#include <cstddef>
#include <cstdint>

#include "generated/default/online/pointer_queue.h"
#include "generated/default/title_function.h"

namespace title {

struct AchievementUserState {
    be<uint32_t> state;  // 0 not read, 2 read
    uint8_t earned[12];  // achievement ids 1 to 12
    be<uint32_t> count;
    be<uint32_t> pad20;
    be<uint64_t> player_id;
};
static_assert(sizeof(AchievementUserState) == 32);

struct AchievementUnlockRequest {
    be<int32_t> user_index;
    be<uint32_t> achievement;
};
static_assert(sizeof(AchievementUnlockRequest) == 8);

struct OnlineTaskWorker {
    be<uint32_t> vtable;
    be<uint32_t> request[7];
    be<uint32_t> read_event;
    be<uint32_t> write_event;
    PointerQueue unlock_queue;  // AchievementUnlockRequest pointers, oldest first
    be<uint32_t> lock;
    be<uint32_t> thread;
    uint8_t run;
    uint8_t unlocks_enabled;
    uint8_t pad58[2];
    be<uint32_t> read_enumerator;  // the outstanding read's enumerator, 0 when none
    AchievementUserState users[4];
    be<uint32_t> read_buffer;
    be<uint32_t> read_user;
};
static_assert(sizeof(OnlineTaskWorker) == 200);
static_assert(offsetof(OnlineTaskWorker, users) == 64);

constexpr uint32_t kOnlineTaskWorkerSize = sizeof(OnlineTaskWorker);

// Constructs the worker on raw storage and gives it.
uint32_t StartOnlineTaskWorker(Guest& g, uint32_t block);
// Slot 0: the deleting destructor; bit 0 of `flags` frees the storage.
uint32_t DestroyOnlineTaskWorker(Guest& g, GuestPtr<OnlineTaskWorker> worker, uint32_t flags);
// Slot 1: queues {user, achievement} while unlocks are enabled and the user is
// signed in; ids outside 1 to 12 are reported and dropped.
void QueueAchievementUnlock(Guest& g, GuestPtr<OnlineTaskWorker> worker, int32_t user, uint32_t achievement);
// Slot 2.
void SetAchievementUnlocksEnabled(Guest& g, GuestPtr<OnlineTaskWorker> worker, uint8_t enabled);

// The worker thread: one pass every 100 ms while the run flag is set.
uint32_t RunOnlineTaskWorker(Guest& g, GuestPtr<OnlineTaskWorker> worker);
// One pass under the lock: finishes the last request, starts a read when one is
// due, then writes what the queue holds.
void OnlineTaskWorkerPass(Guest& g, GuestPtr<OnlineTaskWorker> worker);
// Tracks who plays on each controller and starts one read when one is due.
void EnumerateAchievements(Guest& g, GuestPtr<OnlineTaskWorker> worker);
// Turns the queued requests of read players into one write (at most 48 entries).
void WriteAchievements(Guest& g, GuestPtr<OnlineTaskWorker> worker);

// The one write list: at most 48 {controller index, id} entries.
constexpr uint32_t kAchievementWriteListEntries = 48;

}  // namespace title
