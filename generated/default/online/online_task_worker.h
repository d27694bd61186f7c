#pragma once
// The online task worker that awards achievements, as far as the title calls
// it while no online play is built: it takes unlock requests into its queue
// for the players signed in. The worker thread that reads the players'
// achievements and writes the unlocks comes with online play.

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
    uint8_t pad58[6];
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
// Slot 1: queues {user, achievement} while unlocks are enabled and the user is signed in.
void QueueAchievementUnlock(Guest& g, GuestPtr<OnlineTaskWorker> worker, int32_t user, uint32_t achievement);

}  // namespace title
