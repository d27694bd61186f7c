#pragma once
// The common base of the online session: the session's flags, slot counters
// and its member records, with the lookups over the members and the member
// value kept in step between the clients and the host. Other code reads these
// records by offset, so the layout is fixed.

#include <cstddef>
#include <cstdint>

#include "generated/default/online/pointer_queue.h"
#include "generated/default/title_function.h"

namespace title {

// One player of a session (80 bytes). A member description handed to the
// session's joins and to the listener has this same layout.
struct SessionMember {
    be<uint64_t> machine_id;
    be<uint32_t> peer_address;  // IPv4, network order; where records to it go
    be<uint32_t> reserved12;
    be<uint32_t> user_index;  // controller index of a local member
    char gamer_name[16];
    be<uint32_t> reserved36;
    be<uint64_t> xuid;  // the member's player id; the key of every lookup
    uint8_t private_slot_wish;
    uint8_t headset;
    uint8_t talking;
    uint8_t reserved51;
    uint8_t local;    // signed in on this console
    uint8_t is_host;  // hosts the session
    uint8_t took_private_slot;
    uint8_t value;
    uint8_t arbitration_registered;
    uint8_t match_finished;
    uint8_t reserved58[2];
    be<int32_t> average_ping;  // milliseconds, -1 before the first sample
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
static_assert(offsetof(SessionMember, last_ping_time) == 64);

enum SessionSlotIndex : uint32_t {
    kMaxPublicSlots = 0,
    kMaxPrivateSlots = 1,
    kFilledPublicSlots = 2,
    kFilledPrivateSlots = 3,
    kSessionSlotCountIndexes = 4,
};

struct OnlineSessionBase {
    be<uint32_t> vtable;  // slot 0: the deleting destructor
    be<uint32_t> owner;   // the OnlineEventListener told of member changes
    be<uint32_t> state;   // OnlineSessionState, kept by the session
    uint8_t host;
    uint8_t stats_only;
    uint8_t pad14[2];
    be<uint32_t> slot_counts[kSessionSlotCountIndexes];  // SessionSlotIndex
    PointerQueue members;                                // owned SessionMember records, in join order
    uint8_t ranked;
    uint8_t pad41[3];
};
static_assert(offsetof(OnlineSessionBase, host) == 12);
static_assert(offsetof(OnlineSessionBase, stats_only) == 13);
static_assert(offsetof(OnlineSessionBase, slot_counts) == 16);
static_assert(offsetof(OnlineSessionBase, members) == 32);
static_assert(offsetof(OnlineSessionBase, ranked) == 40);
static_assert(sizeof(OnlineSessionBase) == 44);

using SessionBasePtr = GuestPtr<OnlineSessionBase>;

// Listener slots the session calls.
constexpr uint32_t kListenerMemberLeavingSlot = 4;
constexpr uint32_t kListenerMemberValueChangedSlot = 5;
constexpr uint32_t kListenerJoinFailedSlot = 9;

void ConstructOnlineSessionBase(Guest& g, SessionBasePtr session);
// Removes the first n transport peers (the members' peers, n the member
// count), frees every member record and empties the list.
void DestroyOnlineSessionBase(Guest& g, SessionBasePtr session);
uint32_t DeleteOnlineSessionBase(Guest& g, SessionBasePtr session, uint32_t flags);

uint32_t SessionIsHost(Guest& g, SessionBasePtr session);
void SessionSetHost(Guest& g, SessionBasePtr session, uint32_t host);
uint32_t SessionIsStatsOnly(Guest& g, SessionBasePtr session);
void SessionSetStatsOnly(Guest& g, SessionBasePtr session, uint32_t stats_only);
void SessionSetRanked(Guest& g, SessionBasePtr session, uint32_t ranked);
// Indexes above 3 are reported; the getter then gives 0 and the setter does nothing.
uint32_t SessionGetSlotCount(Guest& g, SessionBasePtr session, uint32_t index);
void SessionSetSlotCount(Guest& g, SessionBasePtr session, uint32_t index, uint32_t count);

int32_t SessionCountMembers(Guest& g, SessionBasePtr session);
// The member at position i (0 first), or 0 past the end of the list.
uint32_t SessionGetMember(Guest& g, SessionBasePtr session, int32_t i);
uint32_t SessionFindMemberByXuid(Guest& g, SessionBasePtr session, uint64_t xuid);
// The first local member with this controller index; remote members never match.
uint32_t SessionFindMemberById(Guest& g, SessionBasePtr session, uint32_t user_index);
uint32_t SessionFindHostMember(Guest& g, SessionBasePtr session);
int32_t SessionCountLocalMembers(Guest& g, SessionBasePtr session);

// Stores `value` in the member of that player id and tells the owner; a local
// member's change also goes to the host member in a MemberValue record.
void SessionSendMemberValue(Guest& g, SessionBasePtr session, uint64_t xuid, uint32_t value);
// On the host: every member's value back to 0, in list order.
void SessionResetMemberValues(Guest& g, SessionBasePtr session);

}  // namespace title
