/*
 * Runs a multiplayer session as a state machine over the platform's session messages. An
 * overlapped request clears the session's overlapped record, sends its message and sets a waiting
 * state; the update later polls that record and moves the state forward, or back on failure.
 * Members live in a list that runs parallel to the transport's peer list, so position i in one
 * must name position i in the other, and join, leave and the update's drop pass change both
 * together. While the session is in its created state, the update also queues pings, whose echoes
 * feed an average per member. The table at the end places the functions in the guest vtable.
 */
#include "generated/default/online/online_session.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/online/net_transport.h"
#include "generated/default/online/online_data.h"
#include "generated/default/online/peer_records.h"
#include "generated/default/online/voice_chat.h"
#include "generated/default/sdk/xapi/xapi_net.h"
#include "generated/default/sdk/xapi/xapi_overlapped.h"
#include "generated/default/sdk/xapi/xapi_profile.h"
#include "generated/default/sdk/xapi/xapi_session.h"
#include "generated/default/sdk/xapi/xapi_time.h"
#include "generated/default/title_data.h"

namespace title {

namespace {

using namespace online_data;
// Marks a session without an open handle. CloseSessionHandleOf tests for it, so closing twice does
// nothing.
constexpr uint32_t kNoSessionHandle = 0xFFFFFFFF;

// Reuses the session's own address, which holds only while the base is the first thing in
// OnlineSession.
SessionBasePtr BaseOf(OnlineSessionPtr session) { return SessionBasePtr(session.address()); }
uint32_t OverlappedOf(OnlineSessionPtr session) { return session.At(&OnlineSession::overlapped).address(); }
uint32_t SessionState(OnlineSessionPtr session) { return session->base.state; }
void SetSessionState(OnlineSessionPtr session, uint32_t state) { session->base.state = state; }

// Must run before a request is sent, never after: the send may already have written its outcome
// into the record, and old contents would be read as the new request's outcome.
void ClearSessionOverlapped(OnlineSessionPtr session) {
    std::memset(GuestToHost(OverlappedOf(session)), 0, xapi::kOverlappedSize);
}

// An operation that needs a state reports another one and goes on.
void ExpectSessionState(Guest& g, OnlineSessionPtr session, bool expected, uint32_t operation) {
    // This only reports. The caller continues in the unexpected state, so it is no guard.
    if (!expected) AssertMsgValue(g, 0, kSessionStateMessage, operation, SessionState(session));
}

// A synchronous session message; a result other than success is reported.
uint32_t SendSessionMessageNow(Guest& g, uint32_t message, uint32_t block, uint32_t size) {
    // The zero stands where an overlapped record would go, so the outcome comes back as the return
    // value and the session's record is left untouched.
    const uint32_t result = xapi::XMsgStartIORequest(xapi::kSessionServiceApp, message, 0, block, size);
    if (result != xapi::kErrorSuccess) AssertMsgValue(g, 0, kSessionRequestMessage, message, result);
    return result;
}

// An overlapped session message on the session's record. A refusal at once
// leaves the record failed with its result, so the next update takes the
// failure path instead of mistaking the cleared record for a success.
void SendSessionMessage(Guest& g, OnlineSessionPtr session, uint32_t message, uint32_t block, uint32_t size) {
    const uint32_t overlapped = OverlappedOf(session);
    const uint32_t result =
        xapi::XMsgStartIORequest(xapi::kSessionServiceApp, message, overlapped, block, size);
    // Pending is the one answer that leaves the record to the platform; every other answer is
    // written into it below.
    if (result == xapi::kErrorIoPending) return;
    AssertMsgValue(g, 0, kSessionRequestMessage, message, result);
    // An immediate success was not the expected pending answer, so it is turned into a failure
    // code too; storing it as zero would look like a completed request.
    const uint32_t failure = result == xapi::kErrorSuccess ? xapi::kErrorFunctionFailed : result;
    // CompleteSessionRequest judges failure by the sign of the extended error, so the plain error
    // code is converted to a result here, while the status word below keeps the plain code.
    Store32(overlapped + xapi::kOverlappedExtendedError, xapi::ResultFromWin32(failure));
    Store32(overlapped + xapi::kOverlappedStatus, failure);
}

// Sets one context value for one user and waits for the answer. A failure is reported by
// SendSessionMessageNow and then ignored, so session creation goes on without the context.
void SetSessionContext(Guest& g, uint32_t user_index, uint32_t context, uint32_t value) {
    StackBuffer block(g, xapi::kContextBlockSize);
    Store32(block.address() + xapi::kContextUser, user_index);
    Store32(block.address() + xapi::kContextId, context);
    Store32(block.address() + xapi::kContextValue, value);
    SendSessionMessageNow(g, xapi::kMsgSetContext, block.address(), xapi::kContextBlockSize);
}

// Fills a create block and gives its address (inside `block`).
void FillCreateBlock(OnlineSessionPtr session, const StackBuffer& block, uint32_t user_index,
                     uint32_t public_slots, uint32_t private_slots) {
    const uint32_t b = block.address();
    // The session keeps 64-bit flags but the block has room for 32, so only the low half is sent.
    Store32(b + xapi::kCreateFlags, uint32_t(uint64_t(session->flags)));
    Store32(b + xapi::kCreateUser, user_index);
    Store32(b + xapi::kCreatePublic, public_slots);
    Store32(b + xapi::kCreatePrivate, private_slots);
    // These last three fields carry guest addresses inside the session, not values. The session
    // must therefore stay in place while a create request is running, and
    // DeleteOnlineSessionObject cancels the request before it frees anything.
    Store32(b + xapi::kCreateNonce, session.At(&OnlineSession::nonce).address());
    Store32(b + xapi::kCreateInfo, session.address() + uint32_t(offsetof(OnlineSession, session_info)));
    Store32(b + xapi::kCreateHandleOut, session.At(&OnlineSession::handle).address());
}

// Start (flags 0), end and delete carry the handle; start also a flags word.
void SendHandleMessage(Guest& g, OnlineSessionPtr session, uint32_t message) {
    StackBuffer block(g, xapi::kStartBlockSize);
    Store32(block.address() + xapi::kSessionHandle, session->handle);
    Store32(block.address() + xapi::kSessionFlags, 0);
    // The block is filled the same way for every message, but end and delete send the shorter
    // size, which leaves the flags word out.
    const uint32_t size = message == xapi::kMsgSessionStart ? xapi::kStartBlockSize : xapi::kHandleBlockSize;
    SendSessionMessage(g, session, message, block.address(), size);
}

// Synchronous twin of SendHandleMessage: it returns the result directly and changes neither the
// session's state nor its overlapped record.
uint32_t SendHandleMessageNow(Guest& g, OnlineSessionPtr session, uint32_t message) {
    StackBuffer block(g, xapi::kStartBlockSize);
    Store32(block.address() + xapi::kSessionHandle, session->handle);
    Store32(block.address() + xapi::kSessionFlags, 0);
    const uint32_t size = message == xapi::kMsgSessionStart ? xapi::kStartBlockSize : xapi::kHandleBlockSize;
    return SendSessionMessageNow(g, message, block.address(), size);
}

// Resets the field after closing, so a later create or delete cannot close the same handle again.
void CloseSessionHandleOf(OnlineSessionPtr session) {
    if (uint32_t(session->handle) == kNoSessionHandle) return;
    xapi::CloseSessionHandle(session->handle);
    session->handle = kNoSessionHandle;
}

// The session id is passed as the address of the session info, which begins with that id.
// Listening is enabled once a hosted session has been created and released before it is deleted.
void SetQosListening(Guest& g, OnlineSessionPtr session, uint32_t flags) {
    const uint32_t session_id = session.address() + uint32_t(offsetof(OnlineSession, session_info));
    xapi::NetDll_XNetQosListen(g, xapi::kNetCallerTitle, session_id, 0, 0, 0, flags);
}

// One player through the platform's join or leave; 0 on success.
uint32_t SendMembersMessage(Guest& g, OnlineSessionPtr session, uint32_t message,
                            GuestPtr<SessionMember> member, bool local) {
    StackBuffer block(g, xapi::kMembersBlockSize);
    const uint32_t b = block.address();
    Store32(b + xapi::kSessionHandle, session->handle);
    Store32(b + xapi::kMembersLocal, local ? 1 : 0);
    Store32(b + xapi::kMembersUser, member->user_index);
    Store64(b + xapi::kMembersXuid, member->xuid);
    // The platform is told the slot the member wished for. Which count the member finally occupies
    // is decided separately in JoinSessionMember and kept in took_private_slot.
    Store32(b + xapi::kMembersPrivate, member->private_slot_wish);
    return SendSessionMessageNow(g, message, b, xapi::kMembersBlockSize);
}

uint32_t ThisMachineAddress() { return Load32(kThisMachineAddress); }

// Without a transport the record is dropped silently; callers get no sign of it.
void QueueSessionRecord(Guest& g, GuestPtr<OnlineRecord> record, uint32_t destination) {
    if (const uint32_t transport = GetCachedNetTransport(g); transport != 0)
        QueuePeerRecord(g, NetLayerPtr(transport), record, destination);
}

// The position of `peer` in the transport's peer list, or -1.
int32_t PeerPosition(Guest& g, NetLayerPtr layer, uint32_t peer) {
    // The list has no count here: a zero from GetNetPeerAt marks its end.
    for (uint32_t index = 0;; ++index) {
        const uint32_t at = GetNetPeerAt(g, layer, index);
        if (at == 0) return -1;
        if (at == peer) return int32_t(index);
    }
}

// A member's peer stands at the member's list position: a member is added
// only together with its peer, or every later member would name the next
// member's peer. 1 when both were added; otherwise neither list changed.
uint32_t JoinSessionMember(Guest& g, OnlineSessionPtr session, GuestPtr<SessionMember> member, bool remote) {
    const uint32_t transport = GetCachedNetTransport(g);
    if (transport == 0) {
        AssertMsgValue(g, 0, kSessionMemberPeerMessage, uint32_t(member->peer_address));
        return 0;
    }
    // The platform join comes first, so a refusal needs no undoing. Each later failure must send
    // the matching leave, or the platform would keep a player that the session's list does not
    // have.
    if (SendMembersMessage(g, session, xapi::kMsgSessionJoin, member, !remote) != xapi::kErrorSuccess)
        return 0;

    // The list holds its own heap copy, so the caller's record may go away after the call. The
    // copy belongs to the session until LeaveSessionMember frees it or a failure below does.
    GuestPtr<SessionMember> copy(AllocTracked(g, sizeof(SessionMember)));
    if (!copy) {
        AssertMsgValue(g, 0, kSessionMemberMemoryMessage);
        SendMembersMessage(g, session, xapi::kMsgSessionLeave, member, !remote);
        return 0;
    }
    // A local member gets a peer as well, at this machine's address. Skipping it would shift the
    // positions of all members added later.
    const uint32_t peer = CreateNetPeer(g, NetLayerPtr(transport),
                                        remote ? uint32_t(member->peer_address) : ThisMachineAddress(), 0);
    if (peer == 0) {
        AssertMsgValue(g, 0, kSessionMemberPeerMessage, uint32_t(member->peer_address));
        FreeTracked(g, copy.address());
        SendMembersMessage(g, session, xapi::kMsgSessionLeave, member, !remote);
        return 0;
    }

    auto& slots = session->base.slot_counts;
    bool counts_public = true;
    member->took_private_slot = 0;
    // A private wish is tried first and falls back to a public slot. With 2 private slots at most
    // and 2 filled, the count rises to 3, is put back to 2, took_private_slot returns to 0 and the
    // member is counted as public.
    if (member->private_slot_wish != 0) {
        slots[kFilledPrivateSlots] = slots[kFilledPrivateSlots] + 1;
        member->took_private_slot = 1;
        counts_public = false;
        if (slots[kFilledPrivateSlots] > slots[kMaxPrivateSlots]) {
            slots[kFilledPrivateSlots] = uint32_t(slots[kMaxPrivateSlots]);
            member->took_private_slot = 0;
            counts_public = true;
        }
    }
    if (counts_public) {
        slots[kFilledPublicSlots] = slots[kFilledPublicSlots] + 1;
        // Overfilling is reported, not refused: with 4 public slots at most, a fifth public member
        // is still added and the count stands at 5.
        if (slots[kFilledPublicSlots] > slots[kMaxPublicSlots])
            AssertMsgValue(g, 0, kSessionSlotsFullMessage, uint32_t(slots[kFilledPublicSlots]));
    }
    // These fields must be set before the copy below, since the list keeps the copy. A last ping
    // time of 0 makes the first ping due as soon as the tick count exceeds the interval. The
    // average of -1 means no sample yet; the first sample gives it a weight of 0.
    member->last_ping_time = 0;
    member->ping_count = 0u;
    member->average_ping = -1;

    std::memcpy(copy.get(), member.get(), sizeof(SessionMember));
    // The member enters the list last, when its peer already exists. If that fails, everything
    // done so far is undone: copy, peer, slot count and platform join.
    if (PushPointerQueue(g, session.At(&OnlineSession::base).At(&OnlineSessionBase::members),
                         copy.address()) == 0) {
        AssertMsgValue(g, 0, kSessionMemberMemoryMessage);
        FreeTracked(g, copy.address());
        // The peer is looked up by its address, because removal needs a position and none was
        // returned when it was created.
        if (const int32_t position = PeerPosition(g, NetLayerPtr(transport), peer); position >= 0)
            RemoveNetPeer(g, NetLayerPtr(transport), uint32_t(position));
        // took_private_slot tells which count was really raised, which after a fallback differs
        // from the wish.
        auto& undo = slots[member->took_private_slot != 0 ? kFilledPrivateSlots : kFilledPublicSlots];
        if (undo != 0u) undo = undo - 1;
        SendMembersMessage(g, session, xapi::kMsgSessionLeave, member, !remote);
        return 0;
    }
    // Voice is set up only for remote players, and only once nothing can fail any more, so the
    // undo paths above need not deal with it.
    if (remote) AddRemoteTalker(g, member->xuid, 1);
    return 1;
}

// Removes a member by its xuid, so the caller may pass either the listed record or a separate one
// with the same xuid. The first match is taken out together with the peer at its position.
void LeaveSessionMember(Guest& g, OnlineSessionPtr session, GuestPtr<SessionMember> member, bool remote) {
    // `member` may be the session's own record, freed below: read it first.
    const uint64_t xuid = member->xuid;
    const bool took_private = member->took_private_slot != 0;
    // The message reads the member's fields, so it must go out before the record is freed below.
    SendMembersMessage(g, session, xapi::kMsgSessionLeave, member, !remote);

    auto& slots = session->base.slot_counts;
    const uint32_t index = took_private ? kFilledPrivateSlots : kFilledPublicSlots;
    // The counts are unsigned; taking 1 from 0 would wrap to a huge number of filled slots.
    if (slots[index] != 0u) slots[index] = slots[index] - 1;

    auto members = session.At(&OnlineSession::base).At(&OnlineSessionBase::members);
    // Counted along with the nodes, including nodes without a record, because it is also the index
    // of the matching peer.
    uint32_t position = 0;
    for (uint32_t node = members->head; node != 0;
         node = GuestPtr<PointerQueueNode>(node)->next, ++position) {
        GuestPtr<SessionMember> record(GuestPtr<PointerQueueNode>(node)->value);
        if (!record || uint64_t(record->xuid) != xuid) continue;
        FreeTracked(g, record.address());
        // The node is erased during the walk, so the loop must end here instead of reading its
        // next link. Removing the peer at the same position keeps the lists aligned: when B leaves
        // A, B, C, then C moves from 2 to 1 in both.
        ErasePointerQueueNode(g, members, node);
        if (const uint32_t transport = GetCachedNetTransport(g); transport != 0)
            RemoveNetPeer(g, NetLayerPtr(transport), position);
        break;
    }
    // Uses the xuid saved at the top, since the member's record may be gone by now.
    if (remote) RemoveRemoteTalker(g, xuid, 1);
}

// A session without an owner is allowed; its events are then simply not told to anyone.
void TellOwner(Guest& g, OnlineSessionPtr session, uint32_t slot, uint32_t argument) {
    if (const uint32_t owner = session->base.owner; owner != 0) CallVirtual(g, owner, slot, argument);
}

// Turns a finished request into the next state. The state says which request the record belongs
// to, so the functions that send one must also set the waiting state. In settled states a finished
// record has no effect, which makes it harmless to poll on every update.
void CompleteSessionRequest(Guest& g, OnlineSessionPtr session) {
    const uint32_t overlapped = OverlappedOf(session);
    if (xapi::PollOverlapped(overlapped) == xapi::kErrorIoPending) return;
    const uint32_t result = xapi::XGetOverlappedExtendedError(overlapped);
    const bool failed = int32_t(result) < 0;
    switch (SessionState(session)) {
        case kSessionCreating:
            if (!failed) {
                // Only the host answers quality-of-service probes, and only once the session
                // exists.
                if (session->base.host != 0) SetQosListening(g, session, xapi::kQosListenEnable);
                SetSessionState(session, kSessionCreated);
            } else {
                // State first: the owner may delete the session from its callback.
                SetSessionState(session, kSessionNone);
                // A full session is tested first, so it is named as the reason even on a host; the
                // other two reasons depend only on who was creating.
                const uint32_t reason = result == kSessionFullResult ? kJoinFailedSessionFull
                                        : session->base.host != 0    ? kJoinFailedHostCreate
                                                                     : kJoinFailedClientCreate;
                TellOwner(g, session, kListenerJoinFailedSlot, reason);
            }
            break;
        case kSessionRegistering:
            // A failed step returns to the state before it: registering and starting both go back
            // to created, and ending goes back to in progress, so the step can be tried again.
            SetSessionState(session, failed ? kSessionCreated : kSessionRegistered);
            break;
        case kSessionStarting:
            SetSessionState(session, failed ? kSessionCreated : kSessionInProgress);
            break;
        case kSessionEnding:
            SetSessionState(session, failed ? kSessionInProgress : kSessionEnded);
            break;
        case kSessionDeleting:
            // The result is not looked at here: even if the platform refused the delete, the
            // handle is closed and the session becomes free for another create.
            CloseSessionHandleOf(session);
            SetSessionState(session, kSessionNone);
            break;
        default:
            break;
    }
}

// A member whose peer is gone or inactive has left, unless the game is ending.
void DropLostMembers(Guest& g, OnlineSessionPtr session) {
    const uint32_t transport = GetCachedNetTransport(g);
    // With no transport there are no peers to compare with. Going on would make every member look
    // lost.
    if (transport == 0) return;
    for (int32_t i = 0;;) {
        GuestPtr<SessionMember> member(SessionGetMember(g, BaseOf(session), i));
        if (!member) break;
        GuestPtr<NetPeer> peer(GetNetPeerAt(g, NetLayerPtr(transport), uint32_t(i)));
        // From the ending state upwards nobody is dropped, even when peers are already
        // disconnecting.
        if ((peer && peer->active != 0) || SessionState(session) >= kSessionEnding) {
            ++i;
            continue;
        }
        // The owner is told first, while the member's record is still valid; the leave below frees
        // it.
        TellOwner(g, session, kListenerMemberLeavingSlot, member.address());
        // Taken before the leave, so the loop can tell whether the member was really removed.
        // Without that test a member that stays would be handled again forever.
        const int32_t before = SessionCountMembers(g, BaseOf(session));
        if (member->local != 0) {
            LeaveOnlineSession(g, session, member);
        } else {
            LeaveOnlineSessionRemote(g, session, member);
        }
        // The next member moved up into position i; a member not removed is passed.
        if (SessionCountMembers(g, BaseOf(session)) == before) ++i;
    }
}

// Queues a ping for each member whose last one is older than the interval. Members are timed one
// by one, so they need not be pinged in the same update.
void PingSessionMembers(Guest& g, OnlineSessionPtr session) {
    for (int32_t i = 0;; ++i) {
        GuestPtr<SessionMember> member(SessionGetMember(g, BaseOf(session), i));
        if (!member) break;
        const uint64_t now = xapi::TickCount();
        if (now - uint64_t(member->last_ping_time) <= kSessionPingInterval) continue;
        StackBuffer buffer(g, sizeof(OnlineRecord));
        GuestPtr<OnlineRecord> record = buffer.As<OnlineRecord>();
        record->kind = uint32_t(OnlineRecordKind::SessionPing);
        // Zero marks a request. HandleSessionPing sets it to 1 in the echo, which is how the two
        // directions are told apart.
        record->payload[0] = 0;
        QueueSessionRecord(g, record,
                           member->local != 0 ? ThisMachineAddress() : uint32_t(member->peer_address));
        // This is both the start of the next interval and the send time from which
        // HandleSessionPing measures the round trip.
        member->last_ping_time = now;
    }
}

// Converting a float that is NaN or out of range to an integer is undefined in C++, so those cases
// are settled before the cast.
int32_t SaturatingPing(float value) {
    if (std::isnan(value)) return 0;
    // As a float this constant rounds up to 2147483648, the first value that does not fit. The
    // comparison must include equality to catch it.
    if (value >= 2147483647.0f) return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0f) return std::numeric_limits<int32_t>::min();
    return int32_t(value);
}

// Whether `sender` is a machine of this session: a remote member's peer
// address, or this machine's own address while a local member plays here.
bool IsSessionSender(Guest& g, OnlineSessionPtr session, uint32_t sender, uint32_t local_address) {
    for (int32_t i = 0;; ++i) {
        GuestPtr<SessionMember> member(SessionGetMember(g, BaseOf(session), i));
        if (!member) return false;
        if (member->local != 0 ? sender == local_address : uint32_t(member->peer_address) == sender)
            return true;
    }
}

}  // namespace

// The base constructor runs first, and the vtable and owner are written over what it leaves. The
// handle must start as kNoSessionHandle: the first create closes any other value, and a plain zero
// would be taken for an open handle.
uint32_t ConstructOnlineSession(Guest& g, OnlineSessionPtr session, uint32_t owner) {
    ConstructOnlineSessionBase(g, BaseOf(session));
    session->base.vtable = kOnlineSessionVtable;
    session->base.owner = owner;
    session->flags = kDefaultSessionFlags;
    std::memset(session->session_info, 0, sizeof(session->session_info));
    session->nonce = 0;
    session->handle = kNoSessionHandle;
    ClearSessionOverlapped(session);
    session->arbitration_results = 0u;
    return session.address();
}
TITLE_FUNCTION_SYNTHETIC(ConstructOnlineSession);

uint32_t DeleteOnlineSessionObject(Guest& g, OnlineSessionPtr session, uint32_t flags) {
    // Cancelling comes before everything else, because a running request may still write to the
    // overlapped record and to fields of the session that are about to be freed.
    xapi::XMsgCancelIORequest(OverlappedOf(session), 1);
    FreeTracked(g, session->arbitration_results);
    session->arbitration_results = 0u;
    CloseSessionHandleOf(session);
    DestroyOnlineSessionBase(g, BaseOf(session));
    // Bit 0 asks for the object's own memory to be freed as well. The returned address is then
    // only a number and must not be used to reach the session.
    if (flags & 1) FreeTracked(g, session.address());
    return session.address();
}
TITLE_FUNCTION_SYNTHETIC(DeleteOnlineSessionObject);

void UpdateOnlineSession(Guest& g, OnlineSessionPtr session) {
    // Completion runs first, so the two steps after it see the new state: a session whose creation
    // has just finished is pinged in the same update.
    CompleteSessionRequest(g, session);
    DropLostMembers(g, session);
    if (SessionState(session) == kSessionCreated) PingSessionMembers(g, session);
}
TITLE_FUNCTION_SYNTHETIC(UpdateOnlineSession);

// Starts an overlapped create as host or client, depending on the base's host field. The fourth
// parameter is ignored. The outcome arrives through a later UpdateOnlineSession, including a
// refusal given at once.
void CreateOnlineSession(Guest& g, OnlineSessionPtr session, uint32_t user_index, uint32_t,
                         uint32_t public_slots, uint32_t private_slots) {
    ExpectSessionState(g, session, SessionState(session) == kSessionNone, kCreateOnlineSessionSlot);
    ClearSessionOverlapped(session);
    uint64_t flags = session->flags;
    // A session object can be used again in the other role, so the client case also clears a host
    // bit left from before.
    flags = session->base.host != 0 ? flags | kSessionFlagHost
                                    : (flags & ~kSessionFlagHost) | kSessionFlagsClient;
    const bool ranked = session->base.ranked != 0;
    SetSessionContext(g, user_index, kSessionGameTypeContext, ranked ? 0 : 1);
    if (ranked) flags += kSessionFlagsRanked;
    SetSessionContext(g, user_index, kSessionGameModeContext, 0);
    // Must be stored before FillCreateBlock, which reads the flags from the session.
    session->flags = flags;

    // The new handle is written into the same field, so one still open from an earlier session
    // would be lost if it were not closed first.
    CloseSessionHandleOf(session);
    xapi::XamSessionCreateHandle(session.At(&OnlineSession::handle).address());
    StackBuffer block(g, xapi::kCreateBlockSize);
    FillCreateBlock(session, block, user_index, public_slots, private_slots);
    SendSessionMessage(g, session, xapi::kMsgSessionCreate, block.address(), xapi::kCreateBlockSize);

    auto& slots = session->base.slot_counts;
    slots[kMaxPublicSlots] = public_slots;
    slots[kMaxPrivateSlots] = private_slots;
    slots[kFilledPublicSlots] = 0u;
    slots[kFilledPrivateSlots] = 0u;
    // Set even if the send was refused: the refusal is in the overlapped record, and only in this
    // state will the next update tell the owner that the join failed.
    SetSessionState(session, kSessionCreating);
}
TITLE_FUNCTION_SYNTHETIC(CreateOnlineSession);

// A session of one public slot and no private ones, created synchronously. It skips the creating
// state and never touches the overlapped record, so no owner callback follows.
void CreateStatsSession(Guest& g, OnlineSessionPtr session, uint32_t user_index) {
    ExpectSessionState(g, session, SessionState(session) == kSessionNone, kCreateStatsSessionSlot);
    SetSessionContext(g, user_index, kSessionGameTypeContext, 1);
    SetSessionContext(g, user_index, kSessionGameModeContext, 0);
    session->flags = kStatsSessionFlags;
    CloseSessionHandleOf(session);
    xapi::XamSessionCreateHandle(session.At(&OnlineSession::handle).address());
    StackBuffer block(g, xapi::kCreateBlockSize);
    FillCreateBlock(session, block, user_index, 1, 0);
    if (SendSessionMessageNow(g, xapi::kMsgSessionCreate, block.address(), xapi::kCreateBlockSize) !=
        xapi::kErrorSuccess) {
        // On failure the new handle is closed, while the state and slot counts keep their earlier
        // values.
        CloseSessionHandleOf(session);
        return;
    }
    auto& slots = session->base.slot_counts;
    slots[kMaxPublicSlots] = 1u;
    slots[kMaxPrivateSlots] = 0u;
    slots[kFilledPublicSlots] = 0u;
    slots[kFilledPrivateSlots] = 0u;
    SetSessionState(session, kSessionStatsOnly);
}
TITLE_FUNCTION_SYNTHETIC(CreateStatsSession);

void DeleteOnlineSession(Guest& g, OnlineSessionPtr session) {
    ExpectSessionState(g, session, SessionState(session) != kSessionNone, kDeleteOnlineSessionSlot);
    // A request still running could otherwise finish into the record and be taken for the outcome
    // of the delete.
    xapi::XMsgCancelIORequest(OverlappedOf(session), 1);
    ClearSessionOverlapped(session);
    // Listening refers to the session id, so it is released while the session still exists.
    if (session->base.host != 0) SetQosListening(g, session, xapi::kQosListenRelease);
    SetSessionState(session, kSessionDeleting);
    SendHandleMessage(g, session, xapi::kMsgSessionDelete);
}
TITLE_FUNCTION_SYNTHETIC(DeleteOnlineSession);

void DeleteOnlineSessionNow(Guest& g, OnlineSessionPtr session) {
    ExpectSessionState(g, session, SessionState(session) != kSessionNone, kDeleteOnlineSessionNowSlot);
    SendHandleMessageNow(g, session, xapi::kMsgSessionDelete);
    SetSessionState(session, kSessionCreated);
}
TITLE_FUNCTION_SYNTHETIC(DeleteOnlineSessionNow);

// The session moves on to in progress when a later update sees success, or to created on failure.
// The state is set after the send, and a refusal is kept in the record until then.
void StartOnlineSession(Guest& g, OnlineSessionPtr session) {
    ClearSessionOverlapped(session);
    SendHandleMessage(g, session, xapi::kMsgSessionStart);
    SetSessionState(session, kSessionStarting);
}
TITLE_FUNCTION_SYNTHETIC(StartOnlineSession);

void EndOnlineSession(Guest& g, OnlineSessionPtr session) {
    ClearSessionOverlapped(session);
    SendHandleMessage(g, session, xapi::kMsgSessionEnd);
    SetSessionState(session, kSessionEnding);
}
TITLE_FUNCTION_SYNTHETIC(EndOnlineSession);

// Returns the platform's result and leaves the session's state as it was, so the caller must act
// on the result itself; no update will.
uint32_t StartOnlineSessionNow(Guest& g, OnlineSessionPtr session) {
    return SendHandleMessageNow(g, session, xapi::kMsgSessionStart);
}
TITLE_FUNCTION_SYNTHETIC(StartOnlineSessionNow);

uint32_t EndOnlineSessionNow(Guest& g, OnlineSessionPtr session) {
    return SendHandleMessageNow(g, session, xapi::kMsgSessionEnd);
}
TITLE_FUNCTION_SYNTHETIC(EndOnlineSessionNow);

// Registers in two passes, because the size of the results is not known beforehand. The first,
// synchronous pass offers no buffer and learns the size; the second is overlapped and fills the
// buffer allocated in between.
void RegisterSessionArbitration(Guest& g, OnlineSessionPtr session) {
    // A buffer of an earlier registration would otherwise be lost.
    FreeTracked(g, session->arbitration_results);
    session->arbitration_results = 0u;
    ClearSessionOverlapped(session);

    StackBuffer block(g, xapi::kArbitrationBlockSize);
    const uint32_t b = block.address();
    Store32(b + xapi::kSessionHandle, session->handle);
    Store32(b + xapi::kArbitrationFlags, 0);
    Store64(b + xapi::kArbitrationNonce, session->nonce);
    Store32(b + xapi::kArbitrationSize, 0);
    Store32(b + xapi::kArbitrationResults, 0);
    const uint32_t query = xapi::XMsgStartIORequest(xapi::kSessionServiceApp, xapi::kMsgArbitrationRegister,
                                                    0, b, xapi::kArbitrationBlockSize);
    // The first pass writes the needed size into the block. Insufficient buffer is therefore its
    // normal answer, and any other answer, or a size of zero, is reported.
    const uint32_t size = Load32(b + xapi::kArbitrationSize);
    if (query != xapi::kErrorInsufficientBuffer || size == 0)
        AssertMsgValue(g, 0, kSessionRequestMessage, xapi::kMsgArbitrationRegister, query);
    // The session owns this buffer. It stays after the request so that ApplyArbitrationResults can
    // read it, and is freed by the next registration or with the session object.
    session->arbitration_results = AllocTracked(g, size);
    Store32(b + xapi::kArbitrationResults, session->arbitration_results);
    // The same block is sent again: it still has the size from the first pass and now also the
    // buffer's address.
    SendSessionMessage(g, session, xapi::kMsgArbitrationRegister, b, xapi::kArbitrationBlockSize);
    SetSessionState(session, kSessionRegistering);
}
TITLE_FUNCTION_SYNTHETIC(RegisterSessionArbitration);

void ApplyArbitrationResults(Guest& g, OnlineSessionPtr session) {
    SessionBasePtr base = BaseOf(session);
    // Marks from an earlier registration are cleared first, so a member missing from the new
    // results counts as unregistered.
    for (int32_t i = 0;; ++i) {
        GuestPtr<SessionMember> member(SessionGetMember(g, base, i));
        if (!member) break;
        member->arbitration_registered = 0;
    }
    if (const uint32_t results = session->arbitration_results; results != 0) {
        // The buffer starts with a 4-byte count, followed directly by records of varying length.
        const uint32_t count = Load32(results);
        uint32_t at = results + 4;
        for (uint32_t r = 0; r < count; ++r) {
            const uint32_t users = Load32(at + 12);
            if (users != 0) {
                // Only a record's first user is compared with the members, and a record without
                // users marks nobody.
                const uint64_t first_user = Load64(at + 16);
                for (int32_t i = 0;; ++i) {
                    GuestPtr<SessionMember> member(SessionGetMember(g, base, i));
                    if (!member) break;
                    if (uint64_t(member->xuid) == first_user) member->arbitration_registered = 1;
                }
            }
            // A record has a 16-byte head and 8 bytes per user: with 2 users the next one starts
            // 32 bytes on, with none 16. The step is needed even for a record that marked nobody.
            at += 16 + 8 * users;
        }
    }
    GuestPtr<SessionMember> host(SessionFindHostMember(g, base));
    for (int32_t i = 0;; ++i) {
        GuestPtr<SessionMember> member(SessionGetMember(g, base, i));
        if (!member) break;
        // Each member left unmarked is reported to the host as gone. Without a host there is no
        // one to tell, and the list here is not changed in either case.
        if (member->arbitration_registered != 0 || !host) continue;
        StackBuffer buffer(g, sizeof(OnlineRecord));
        GuestPtr<OnlineRecord> record = buffer.As<OnlineRecord>();
        record->kind = uint32_t(OnlineRecordKind::MemberLeft);
        Store64(record.address(), member->xuid);
        QueueSessionRecord(g, record, host->peer_address);
    }
}
TITLE_FUNCTION_SYNTHETIC(ApplyArbitrationResults);

// Changes flags only while the session is between created and ended; in other states the call does
// nothing and reports nothing.
void ModifyOnlineSession(Guest& g, OnlineSessionPtr session, uint32_t flags) {
    const uint32_t state = SessionState(session);
    if (state < kSessionCreated || state > kSessionEnded) return;
    // Only bits inside the mask are taken from the argument. With a mask of 0x0F, flags 0xA3 and
    // an argument of 0x5C would give 0xAC.
    session->flags =
        (uint64_t(session->flags) & ~kSessionFlagsModifiable) | (flags & kSessionFlagsModifiable);
    StackBuffer block(g, xapi::kModifyBlockSize);
    const uint32_t b = block.address();
    Store32(b + xapi::kSessionHandle, session->handle);
    Store32(b + xapi::kSessionFlags, uint32_t(uint64_t(session->flags)));
    // The message carries slot limits as well as flags, so the current limits are sent again to
    // keep them.
    Store32(b + xapi::kModifyPublic, session->base.slot_counts[kMaxPublicSlots]);
    Store32(b + xapi::kModifyPrivate, session->base.slot_counts[kMaxPrivateSlots]);
    SendSessionMessageNow(g, xapi::kMsgSessionModify, b, xapi::kModifyBlockSize);
}
TITLE_FUNCTION_SYNTHETIC(ModifyOnlineSession);

// The local and remote forms differ in how the platform is told, which address the peer gets and
// whether voice is set up. The caller must choose the matching form again when the member leaves.
uint32_t JoinOnlineSession(Guest& g, OnlineSessionPtr session, GuestPtr<SessionMember> member) {
    return JoinSessionMember(g, session, member, false);
}
TITLE_FUNCTION_SYNTHETIC(JoinOnlineSession);

uint32_t JoinOnlineSessionRemote(Guest& g, OnlineSessionPtr session, GuestPtr<SessionMember> member) {
    return JoinSessionMember(g, session, member, true);
}
TITLE_FUNCTION_SYNTHETIC(JoinOnlineSessionRemote);

void LeaveOnlineSession(Guest& g, OnlineSessionPtr session, GuestPtr<SessionMember> member) {
    LeaveSessionMember(g, session, member, false);
}
TITLE_FUNCTION_SYNTHETIC(LeaveOnlineSession);

void LeaveOnlineSessionRemote(Guest& g, OnlineSessionPtr session, GuestPtr<SessionMember> member) {
    LeaveSessionMember(g, session, member, true);
}
TITLE_FUNCTION_SYNTHETIC(LeaveOnlineSessionRemote);

// Handles both directions of a ping: a request is sent back to its sender, and an echo updates the
// average of every member on the sending machine.
void HandleSessionPing(Guest& g, OnlineSessionPtr session, GuestPtr<OnlineRecord> record, uint32_t sender) {
    const uint32_t transport = GetCachedNetTransport(g);
    const uint32_t local_address = transport != 0 ? uint32_t(NetLayerPtr(transport)->local_address) : 0u;
    if (record->payload[0] == 0) {
        // Only machines of this session get an echo: answering any sender
        // would make this console reflect traffic at whoever is named.
        if (!IsSessionSender(g, session, sender, local_address)) {
            AssertMsgValue(g, 0, kSessionPingRefusedMessage, sender);
            return;
        }
        // The received record itself is changed and sent back. Without the 1, the other side would
        // take it for a new request and echo it again.
        record->payload[0] = 1;
        QueueSessionRecord(g, record, sender);
        return;
    }
    const uint64_t now = xapi::TickCount();
    for (int32_t i = 0;; ++i) {
        GuestPtr<SessionMember> member(SessionGetMember(g, BaseOf(session), i));
        if (!member) break;
        // Without a transport the local address is 0, so the extra test keeps a sender of 0 from
        // matching local members.
        const bool from_member = member->local != 0 ? sender == local_address && transport != 0
                                                    : uint32_t(member->peer_address) == sender;
        if (!from_member) continue;
        const uint32_t sample = uint32_t(now - uint64_t(member->last_ping_time));
        const uint32_t n = member->ping_count;
        // A running mean that needs no stored samples. With n = 3, an average of 40 and a sample
        // of 80, the share is 0.25 and the result is 40 * 0.25 * 3 + 80 * 0.25 = 50. With n = 0
        // the old value drops out, so the starting -1 has no effect.
        const float share = 1.0f / float(n + 1);
        const float average = float(int32_t(member->average_ping)) * share * float(n) + float(sample) * share;
        member->ping_count = n + 1;
        member->average_ping = SaturatingPing(average);
        DebugPrintf(g, kSessionPingMessage, sample);
    }
}
TITLE_FUNCTION_SYNTHETIC(HandleSessionPing);

namespace {
using data_origin::C;
// Guest pointers are 4 bytes wide, so a function's entry lies at the vtable's address plus 4 times
// its slot number; delete sits at slot 0. The message texts are placed at the addresses that the
// reports above pass on, and their placeholders must match the arguments given there.
const TitleDatum kOnlineSessionData[] = {
    DatumU32("online: session vtable: delete", kOnlineSessionVtable,
             GuestAddressOf<&DeleteOnlineSessionObject>(), C),
    DatumU32("online: session vtable: update", kOnlineSessionVtable + 4 * kUpdateOnlineSessionSlot,
             GuestAddressOf<&UpdateOnlineSession>(), C),
    DatumU32("online: session vtable: create", kOnlineSessionVtable + 4 * kCreateOnlineSessionSlot,
             GuestAddressOf<&CreateOnlineSession>(), C),
    DatumU32("online: session vtable: delete session", kOnlineSessionVtable + 4 * kDeleteOnlineSessionSlot,
             GuestAddressOf<&DeleteOnlineSession>(), C),
    DatumU32("online: session vtable: start", kOnlineSessionVtable + 4 * kStartOnlineSessionSlot,
             GuestAddressOf<&StartOnlineSession>(), C),
    DatumU32("online: session vtable: end", kOnlineSessionVtable + 4 * kEndOnlineSessionSlot,
             GuestAddressOf<&EndOnlineSession>(), C),
    DatumU32("online: session vtable: register arbitration",
             kOnlineSessionVtable + 4 * kRegisterSessionArbitrationSlot,
             GuestAddressOf<&RegisterSessionArbitration>(), C),
    DatumU32("online: session vtable: apply arbitration",
             kOnlineSessionVtable + 4 * kApplyArbitrationResultsSlot,
             GuestAddressOf<&ApplyArbitrationResults>(), C),
    DatumU32("online: session vtable: join", kOnlineSessionVtable + 4 * kJoinOnlineSessionSlot,
             GuestAddressOf<&JoinOnlineSession>(), C),
    DatumU32("online: session vtable: join remote", kOnlineSessionVtable + 4 * kJoinOnlineSessionRemoteSlot,
             GuestAddressOf<&JoinOnlineSessionRemote>(), C),
    DatumU32("online: session vtable: leave", kOnlineSessionVtable + 4 * kLeaveOnlineSessionSlot,
             GuestAddressOf<&LeaveOnlineSession>(), C),
    DatumU32("online: session vtable: leave remote", kOnlineSessionVtable + 4 * kLeaveOnlineSessionRemoteSlot,
             GuestAddressOf<&LeaveOnlineSessionRemote>(), C),
    DatumU32("online: session vtable: ping", kOnlineSessionVtable + 4 * kHandleSessionPingSlot,
             GuestAddressOf<&HandleSessionPing>(), C),
    DatumU32("online: session vtable: create stats session",
             kOnlineSessionVtable + 4 * kCreateStatsSessionSlot, GuestAddressOf<&CreateStatsSession>(), C),
    DatumU32("online: session vtable: delete now", kOnlineSessionVtable + 4 * kDeleteOnlineSessionNowSlot,
             GuestAddressOf<&DeleteOnlineSessionNow>(), C),
    DatumU32("online: session vtable: start now", kOnlineSessionVtable + 4 * kStartOnlineSessionNowSlot,
             GuestAddressOf<&StartOnlineSessionNow>(), C),
    DatumU32("online: session vtable: end now", kOnlineSessionVtable + 4 * kEndOnlineSessionNowSlot,
             GuestAddressOf<&EndOnlineSessionNow>(), C),
    DatumText("online: session state message", kSessionStateMessage, "Session: operation %u in state %u", C),
    DatumText("online: session request message", kSessionRequestMessage, "Session: message 0x%x answered %u",
              C),
    DatumText("online: session member memory message", kSessionMemberMemoryMessage,
              "Session: no memory for a member", C),
    DatumText("online: session member peer message", kSessionMemberPeerMessage,
              "Session: no peer for a member at 0x%08x; not added", C),
    DatumText("online: session slots full message", kSessionSlotsFullMessage,
              "Session: %u public slots filled", C),
    DatumText("online: session ping message", kSessionPingMessage, "Session: ping %u ms", C),
    DatumText("online: session ping refused message", kSessionPingRefusedMessage,
              "Session: ping from 0x%08x, no member there", C),
};
TITLE_DATA_TABLE(kOnlineSessionData);
}  // namespace

}  // namespace title
