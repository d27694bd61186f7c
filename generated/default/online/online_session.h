#pragma once
// The online session as far as the title reads it while no online play is
// built: its base fields, its member records and the member lookup. The
// session's own operations and the members' joining come with online play.

#include <cstddef>
#include <cstdint>

#include "generated/default/online/pointer_queue.h"
#include "generated/default/title_function.h"

namespace title {

// One player of a session (80 bytes).
struct SessionMember {
    be<uint64_t> machine_id;
    be<uint32_t> peer_address;
    be<uint32_t> reserved12;
    be<uint32_t> user_index;  // controller index of a local member
    char gamer_name[16];
    be<uint32_t> reserved36;
    be<uint64_t> xuid;  // the member's online id
    uint8_t private_slot_wish;
    uint8_t headset;
    uint8_t talking;
    uint8_t reserved51;
    uint8_t local;    // signed in on this console
    uint8_t is_host;  // the flagged member of the start-delay rule
    uint8_t took_private_slot;
    uint8_t value;
    uint8_t arbitration_registered;
    uint8_t match_finished;
    uint8_t reserved58[2];
    be<int32_t> average_ping;  // its difference gives the start delay
    be<uint64_t> last_ping_time;
    be<uint32_t> ping_count;
    be<uint32_t> reserved76;
};
static_assert(sizeof(SessionMember) == 80);
static_assert(offsetof(SessionMember, user_index) == 16);
static_assert(offsetof(SessionMember, xuid) == 40);
static_assert(offsetof(SessionMember, local) == 52);
static_assert(offsetof(SessionMember, is_host) == 53);
static_assert(offsetof(SessionMember, average_ping) == 60);

struct OnlineSessionBase {
    be<uint32_t> vtable;
    be<uint32_t> owner;
    be<uint32_t> state;
    uint8_t host;  // flag A
    uint8_t stats_only;
    uint8_t pad14[2];
    be<uint32_t> slot_counts[4];
    PointerQueue members;  // SessionMember pointers, in join order
    uint8_t ranked;
    uint8_t pad41[3];
};
static_assert(offsetof(OnlineSessionBase, host) == 12);
static_assert(offsetof(OnlineSessionBase, members) == 32);

// The member at position i (0 first), or 0 past the end of the list.
uint32_t SessionGetMember(Guest& g, GuestPtr<OnlineSessionBase> session, int32_t i);

}  // namespace title
