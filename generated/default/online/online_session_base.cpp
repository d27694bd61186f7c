/*
 * Holds the state an online session builds on: its flags, four slot counters and a linked list of
 * member records that it owns. Lookups walk that list from the head in join order and give a
 * record's address, or 0 when nothing fits. A member's position also names its transport peer, so
 * teardown removes as many peers as there are nodes before it frees the records and then the list.
 * A changed member value goes first to the host when the member is local, then into the record,
 * then to the owner.
 */
#include "generated/default/online/online_session_base.h"

#include <cstring>

#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/online/net_transport.h"
#include "generated/default/online/online_data.h"
#include "generated/default/online/online_record.h"
#include "generated/default/online/peer_records.h"
#include "generated/default/title_data.h"

namespace title {

namespace {

using online_data::kSessionSlotIndexMessage;

// Passes node 0 on as a null member, so a position past the end and a node without a record look
// the same to callers.
GuestPtr<SessionMember> MemberOfNode(uint32_t node) {
    return GuestPtr<SessionMember>(node != 0 ? uint32_t(GuestPtr<PointerQueueNode>(node)->value) : 0);
}

// Walks the member list and gives the first member `match` accepts, or 0.
template <class Match>
uint32_t FindSessionMember(SessionBasePtr session, Match match) {
    // With duplicates the earliest joined member wins. Nodes whose record is null are skipped, so
    // `match` can read its argument unchecked.
    for (uint32_t node = session->members.head; node != 0; node = GuestPtr<PointerQueueNode>(node)->next) {
        GuestPtr<SessionMember> member = MemberOfNode(node);
        if (member && match(member)) return member.address();
    }
    return 0;
}

}  // namespace

// Leaves `owner` unwritten; it has to be stored separately before a member value can be reported
// to it.
void ConstructOnlineSessionBase(Guest&, SessionBasePtr session) {
    session->vtable = online_data::kOnlineSessionBaseVtable;
    session->state = 0u;
    session->host = 0;
    session->stats_only = 0;
    session->ranked = 0;
    for (auto& count : session->slot_counts) count = 0u;
    session->members.head = 0u;
    session->members.tail = 0u;
}
TITLE_FUNCTION_SYNTHETIC(ConstructOnlineSessionBase);

void DestroyOnlineSessionBase(Guest& g, SessionBasePtr session) {
    session->vtable = online_data::kOnlineSessionBaseVtable;
    // Counted while the list is still whole. With 3 members the loop below removes position 0
    // three times, relying on later peers moving down after each removal.
    const int32_t count = SessionCountMembers(g, session);
    // Member i's peer stands at position i, so the first `count` peers are theirs.
    if (const uint32_t transport = GetCachedNetTransport(g); transport != 0)
        for (int32_t i = 0; i < count; ++i) RemoveNetPeer(g, NetLayerPtr(transport), 0);
    // Frees the records but not the nodes, so `next` is still readable here; the queue is cleared
    // afterwards.
    for (uint32_t node = session->members.head; node != 0; node = GuestPtr<PointerQueueNode>(node)->next)
        FreeTracked(g, GuestPtr<PointerQueueNode>(node)->value);
    ClearPointerQueue(g, session.At(&OnlineSessionBase::members));
}
TITLE_FUNCTION_SYNTHETIC(DestroyOnlineSessionBase);

// Bit 0 of `flags` chooses between destroying in place and also freeing the memory. After a free
// the returned address only identifies the object and must not be read through.
uint32_t DeleteOnlineSessionBase(Guest& g, SessionBasePtr session, uint32_t flags) {
    DestroyOnlineSessionBase(g, session);
    if (flags & 1) FreeTracked(g, session.address());
    return session.address();
}
TITLE_FUNCTION_SYNTHETIC(DeleteOnlineSessionBase);

uint32_t SessionIsHost(Guest&, SessionBasePtr session) { return session->host; }
TITLE_FUNCTION_SYNTHETIC(SessionIsHost);
// Keeps the low byte, so 0x100 would be stored as 0; pass 0 or 1.
void SessionSetHost(Guest&, SessionBasePtr session, uint32_t host) { session->host = uint8_t(host); }
TITLE_FUNCTION_SYNTHETIC(SessionSetHost);
uint32_t SessionIsStatsOnly(Guest&, SessionBasePtr session) { return session->stats_only; }
TITLE_FUNCTION_SYNTHETIC(SessionIsStatsOnly);
void SessionSetStatsOnly(Guest&, SessionBasePtr session, uint32_t stats_only) {
    session->stats_only = uint8_t(stats_only);
}
TITLE_FUNCTION_SYNTHETIC(SessionSetStatsOnly);
void SessionSetRanked(Guest&, SessionBasePtr session, uint32_t ranked) { session->ranked = uint8_t(ranked); }
TITLE_FUNCTION_SYNTHETIC(SessionSetRanked);

uint32_t SessionGetSlotCount(Guest& g, SessionBasePtr session, uint32_t index) {
    if (index >= kSessionSlotCountIndexes) {
        AssertMsgValue(g, 0, kSessionSlotIndexMessage, index);
        return 0;
    }
    return session->slot_counts[index];
}
TITLE_FUNCTION_SYNTHETIC(SessionGetSlotCount);

// The return after the report matters: the member list starts right behind the four counters, so a
// write at index 4 would overwrite it.
void SessionSetSlotCount(Guest& g, SessionBasePtr session, uint32_t index, uint32_t count) {
    if (index >= kSessionSlotCountIndexes) {
        AssertMsgValue(g, 0, kSessionSlotIndexMessage, index);
        return;
    }
    session->slot_counts[index] = count;
}
TITLE_FUNCTION_SYNTHETIC(SessionSetSlotCount);

int32_t SessionCountMembers(Guest&, SessionBasePtr session) {
    int32_t count = 0;
    for (uint32_t node = session->members.head; node != 0; node = GuestPtr<PointerQueueNode>(node)->next)
        ++count;
    return count;
}
TITLE_FUNCTION_SYNTHETIC(SessionCountMembers);

// A negative index is refused before the cast, which would turn -1 into 0xFFFFFFFF.
uint32_t SessionGetMember(Guest&, SessionBasePtr session, int32_t i) {
    if (i < 0) return 0;
    return MemberOfNode(PointerQueueNodeAt(session.At(&OnlineSessionBase::members), uint32_t(i))).address();
}
TITLE_FUNCTION_SYNTHETIC(SessionGetMember);

uint32_t SessionFindMemberByXuid(Guest&, SessionBasePtr session, uint64_t xuid) {
    return FindSessionMember(session,
                             [xuid](GuestPtr<SessionMember> m) { return uint64_t(m->xuid) == xuid; });
}
TITLE_FUNCTION_SYNTHETIC(SessionFindMemberByXuid);

uint32_t SessionFindMemberById(Guest&, SessionBasePtr session, uint32_t user_index) {
    return FindSessionMember(session, [user_index](GuestPtr<SessionMember> m) {
        // A controller index identifies a player on one console only, so without the `local` test
        // player 0 of another console could be taken for player 0 here.
        return m->local != 0 && uint32_t(m->user_index) == user_index;
    });
}
TITLE_FUNCTION_SYNTHETIC(SessionFindMemberById);

uint32_t SessionFindHostMember(Guest&, SessionBasePtr session) {
    return FindSessionMember(session, [](GuestPtr<SessionMember> m) { return m->is_host != 0; });
}
TITLE_FUNCTION(0x820f10c0, SessionFindHostMember);

int32_t SessionCountLocalMembers(Guest&, SessionBasePtr session) {
    int32_t count = 0;
    for (uint32_t node = session->members.head; node != 0; node = GuestPtr<PointerQueueNode>(node)->next)
        if (GuestPtr<SessionMember> m = MemberOfNode(node); m && m->local != 0) ++count;
    return count;
}
TITLE_FUNCTION_SYNTHETIC(SessionCountLocalMembers);

// A remote member's value is stored and reported but not sent on. Without a host member or a
// transport, a local change still takes effect here and no record is queued.
void SessionSendMemberValue(Guest& g, SessionBasePtr session, uint64_t xuid, uint32_t value) {
    GuestPtr<SessionMember> member(SessionFindMemberByXuid(g, session, xuid));
    if (!member) return;
    if (member->local != 0) {
        GuestPtr<SessionMember> host(SessionFindHostMember(g, session));
        const uint32_t transport = GetCachedNetTransport(g);
        if (host && transport != 0) {
            StackBuffer buffer(g, sizeof(OnlineRecord));
            GuestPtr<OnlineRecord> record = buffer.As<OnlineRecord>();
            record->kind = uint32_t(OnlineRecordKind::MemberValue);
            Store64(record.address(), xuid);
            record->payload[8] = uint8_t(value);
            QueuePeerRecord(g, NetLayerPtr(transport), record, host->peer_address);
        }
    }
    // Stored before the listener call, because the listener gets the record's address and reads
    // the new value there. An unchanged value is reported again too.
    member->value = uint8_t(value);
    if (const uint32_t owner = session->owner; owner != 0)
        CallVirtual(g, owner, kListenerMemberValueChangedSlot, member.address());
}
TITLE_FUNCTION_SYNTHETIC(SessionSendMemberValue);

void SessionResetMemberValues(Guest& g, SessionBasePtr session) {
    if (session->host == 0) return;
    // Looks each member up by position again, so no node pointer is held across the listener call
    // made for the member before.
    for (int32_t i = 0;; ++i) {
        GuestPtr<SessionMember> member(SessionGetMember(g, session, i));
        if (!member) break;
        SessionSendMemberValue(g, session, member->xuid, 0);
    }
}
TITLE_FUNCTION_SYNTHETIC(SessionResetMemberValues);

namespace {
using data_origin::C;
const TitleDatum kOnlineSessionBaseData[] = {
    DatumU32("online: session base vtable: delete", online_data::kOnlineSessionBaseVtable,
             GuestAddressOf<&DeleteOnlineSessionBase>(), C),
    DatumText("online: session slot index message", kSessionSlotIndexMessage, "Session: no slot counter %u",
              C),
};
TITLE_DATA_TABLE(kOnlineSessionBaseData);
}  // namespace

}  // namespace title
