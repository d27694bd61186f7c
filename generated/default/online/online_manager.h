#pragma once
// The online manager as far as the title reads it while no online play is
// built: the singleton with its state words and its session pointer. Its
// worker, requests and record handlers come with online play.

#include <cstddef>
#include <cstdint>

#include "generated/default/title_function.h"

namespace title {

struct OnlineManager {
    be<uint32_t> vtable;
    be<uint32_t> reserved4;
    be<uint32_t> state;      // 0: no online state
    be<int32_t> user_index;  // local player's controller, -1 none
    be<uint32_t> user_mask;
    uint8_t ranked;
    uint8_t searching;
    uint8_t pad22[2];
    be<int32_t> candidate;  // search result probed or joined, -1 none
    be<uint32_t> join_stamp;
    uint8_t invitation_pending;
    uint8_t pad33[3];
    be<uint32_t> listener;
    be<uint32_t> session;  // the OnlineSession, or 0
    uint8_t reserved44[84];
    be<uint32_t> leaderboards;  // the LeaderboardService, 0 while none
    uint8_t byte132;
    uint8_t pad133[3];
};
static_assert(offsetof(OnlineManager, state) == 8);
static_assert(offsetof(OnlineManager, user_index) == 12);
static_assert(offsetof(OnlineManager, ranked) == 20);
static_assert(offsetof(OnlineManager, invitation_pending) == 32);
static_assert(offsetof(OnlineManager, session) == 40);
static_assert(offsetof(OnlineManager, leaderboards) == 128);
static_assert(offsetof(OnlineManager, byte132) == 132);

// The singleton, created on first use; 0 only when it could not be allocated.
uint32_t GetOnlineManager(Guest& g);

}  // namespace title
