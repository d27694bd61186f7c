// The record handlers of the online manager, run by its worker for every
// record another machine (or this one) sent, and the check of who may send
// what: every record is outside input, so a record reaches its handler only
// from the machine that has the say over it.

#include <cstring>

#include "generated/default/core/assert.h"
#include "generated/default/online/leaderboard_service.h"
#include "generated/default/online/net_service_pass.h"
#include "generated/default/online/net_transport.h"
#include "generated/default/online/online_data.h"
#include "generated/default/online/online_manager.h"
#include "generated/default/online/online_session.h"
#include "generated/default/online/peer_records.h"
#include "generated/default/sdk/xapi/xapi_config.h"
#include "generated/default/sdk/xapi/xapi_net.h"
#include "generated/default/sdk/xapi/xapi_users.h"

namespace title {

using namespace online_data;
using namespace online_manager;

namespace {

// Payload offsets of the JoinRequest.
constexpr uint32_t kRequestMachineId = 0, kRequestName = 8, kRequestXuid = 24, kRequestHeadset = 32,
                   kRequestPrivateWish = 33;
// Payload offsets of the JoinReply.
constexpr uint32_t kReplyResult = 0, kReplyMachineId = 8, kReplyNonce = 16, kReplyName = 24, kReplyXuid = 40,
                   kReplyHeadset = 48, kReplyMaxPublic = 52, kReplyMaxPrivate = 56, kReplyFlags = 60,
                   kReplyValue = 64;
// Payload offsets of the MemberInfo.
constexpr uint32_t kInfoMachineId = 0, kInfoName = 8, kInfoXuid = 24, kInfoHeadset = 32,
                   kInfoPrivateWish = 33, kInfoPeerAddress = 36, kInfoValue = 40;
// The records about one member: its XUID first, then the value or headset byte.
constexpr uint32_t kAboutXuid = 0, kAboutByte = 8;
// Names are copied as 16 raw bytes with no terminator added. In the request and the MemberInfo
// they fill offsets 8 to 23, in the reply 24 to 39, and the XUID follows directly, so a longer
// copy would run into it.
constexpr uint32_t kNameBytes = 16;

// The payload is the first field of the record, so an offset into it is also an offset from the
// record's address. The offset is not checked against the 72 bytes.
uint32_t PayloadAt(GuestPtr<OnlineRecord> record, uint32_t offset) { return record.address() + offset; }

// Valid only for the kinds whose payload starts with an XUID: MemberLeft, MemberValue,
// ArbitrationDone, MatchFinished and HeadsetState. In a JoinRequest or MemberInfo the same bytes
// hold the machine id.
uint64_t RecordXuid(GuestPtr<OnlineRecord> record) { return Load64(PayloadAt(record, kAboutXuid)); }

// Null means either that no session is current or that nobody in it has this XUID; callers treat
// both alike.
GuestPtr<SessionMember> MemberByXuid(Guest& g, OnlineManagerPtr m, uint64_t xuid) {
    if (!CurrentSession(m)) return GuestPtr<SessionMember>(0u);
    return GuestPtr<SessionMember>(SessionFindMemberByXuid(g, SessionBaseOf(m), xuid));
}

// The machine id of the machine that sent from `sender`, as its address gives
// it (0 when the address gives none). A request's own claim is not taken:
// anyone can compute another machine's id and name it.
uint64_t MachineIdOfSender(Guest& g, OnlineManagerPtr m, uint32_t sender) {
    if (IsThisMachine(g, sender)) return m->machine_id;
    // The sender's address goes into the first four bytes of the address structure and the rest
    // stays zero, so the id is worked out from the address alone. A failed conversion gives 0.
    StackBuffer xnaddr(g, xapi::kXnAddrSize);
    std::memset(GuestToHost(xnaddr.address()), 0, xapi::kXnAddrSize);
    Store32(xnaddr.address(), sender);
    StackBuffer id(g, 8);
    if (xapi::NetDll_XNetXnAddrToMachineId(g, xapi::kNetCallerTitle, xnaddr.address(), id.address()) != 0) return 0;
    return Load64(id.address());
}

// Whether a player of this machine is signed in with `xuid`.
bool IsSignedInHere(Guest& g, uint64_t xuid) {
    StackBuffer out(g, 8);
    // Goes through every user slot, since several players can be signed in on one console; a slot
    // whose lookup fails is passed over.
    for (uint32_t user = 0; user < xapi::kUserSlots; ++user)
        if (xapi::UserGetXuid(user, out.address()) == 0 && Load64(out.address()) == xuid) return true;
    return false;
}

// A host is recognised by the address stored for it, or, when the host member is local, by the
// sender being this machine under whatever address that shows. Without a session or a host member
// nobody counts as the host.
bool IsFromHost(Guest& g, OnlineManagerPtr m, uint32_t sender) {
    if (!CurrentSession(m)) return false;
    GuestPtr<SessionMember> host(SessionFindHostMember(g, SessionBaseOf(m)));
    if (!host) return false;
    return sender == uint32_t(host->peer_address) || (host->local != 0 && IsThisMachine(g, sender));
}

// Reads the session's member list without testing for a session, so the caller must have done
// that; IsOnlineRecordSenderAllowed returns earlier when there is none.
bool IsFromMember(Guest& g, OnlineManagerPtr m, uint32_t sender) {
    auto base = SessionBaseOf(m);
    for (int32_t i = 0; i < SessionCountMembers(g, base); ++i) {
        GuestPtr<SessionMember> member(SessionGetMember(g, base, i));
        if (!member) continue;
        if (sender == uint32_t(member->peer_address)) return true;
        if (member->local != 0 && IsThisMachine(g, sender)) return true;
    }
    return false;
}

// The whole record is cleared first because 48 payload bytes go on the wire while the fields leave
// gaps, at 34 to 35 and 41 to 47, which are thus sent as zero. The peer address is the one this
// machine knows the member by, and OnMemberInfo on the other side stores it as it stands.
void WriteMemberInfo(GuestPtr<OnlineRecord> record, GuestPtr<SessionMember> member) {
    std::memset(record.get(), 0, sizeof(OnlineRecord));
    record->kind = uint32_t(OnlineRecordKind::MemberInfo);
    Store64(PayloadAt(record, kInfoMachineId), member->machine_id);
    std::memcpy(GuestToHost(PayloadAt(record, kInfoName)), member->gamer_name, kNameBytes);
    Store64(PayloadAt(record, kInfoXuid), member->xuid);
    Store8(PayloadAt(record, kInfoHeadset), member->headset);
    Store8(PayloadAt(record, kInfoPrivateWish), member->private_slot_wish);
    Store32(PayloadAt(record, kInfoPeerAddress), member->peer_address);
    Store8(PayloadAt(record, kInfoValue), member->value);
}

// Whether a JoinRequest is accepted, and if not the refusal.
uint32_t JoinDecision(Guest& g, OnlineManagerPtr m, GuestPtr<OnlineRecord> request) {
    OnlineSessionPtr session = CurrentSession(m);
    // Only a host's created session takes players: a client asked to accept a
    // join would start adding members to a session it does not run.
    if (!session || session->base.host == 0 || uint32_t(session->base.state) <= kSessionCreating)
        return kJoinRefusedNoSession;
    if (uint32_t(m->state) != kOnlineLobby) return kJoinRefusedNotAccepting;
    auto base = SessionBaseOf(m);
    // The subtraction is done in signed 64 bits, so a filled count above the limit gives a
    // negative number and not a huge one: 4 slots with 5 filled give -1, which counts as full.
    auto free_slots = [&](uint32_t max, uint32_t filled) {
        return int64_t(SessionGetSlotCount(g, base, max)) - int64_t(SessionGetSlotCount(g, base, filled));
    };
    // A wish for a private slot is tried first and falls back to the public ones. With 2 of 2
    // private slots filled and 3 of 8 public ones, the player is still accepted because 5 public
    // slots are free; with a free private slot it is accepted even when the public ones are full.
    if (Load8(PayloadAt(request, kRequestPrivateWish)) != 0 &&
        free_slots(kMaxPrivateSlots, kFilledPrivateSlots) > 0)
        return kJoinAccepted;
    if (free_slots(kMaxPublicSlots, kFilledPublicSlots) < 1) return kJoinRefusedFull;
    return kJoinAccepted;
}

}  // namespace

// Judges a record by its kind, the sender's address and, for records about one member, the XUID in
// the payload, so the payload has to be decoded before this is called. It changes no state and
// takes no lock itself, unlike the handlers.
bool IsOnlineRecordSenderAllowed(Guest& g, OnlineManagerPtr m, GuestPtr<OnlineRecord> record,
                                 uint32_t sender) {
    const auto kind = OnlineRecordKind(uint32_t(record->kind));
    // A new client is no peer yet: its request is taken from any address a
    // peer can have, but not from a sender the transport could not reach.
    if (kind == OnlineRecordKind::JoinRequest) return sender != xapi::kStandInNetAddress;
    if (!CurrentSession(m)) {
        if (kind == OnlineRecordKind::MemberInfo || kind == OnlineRecordKind::MemberLeft)
            AssertMsgValue(g, 0, kOnlineNoSessionMessage, uint32_t(kind));
        return false;
    }
    switch (kind) {
        // A reply counts only while a join is under way and only from the host being joined. A
        // host address of 0 means there is none, so a sender of 0 cannot match it.
        case OnlineRecordKind::JoinReply: {
            const uint32_t candidate_host = SessionHostAddress(g, m);
            return uint32_t(m->state) == kOnlineJoining && candidate_host != 0 && sender == candidate_host;
        }
        case OnlineRecordKind::MemberInfo:
        case OnlineRecordKind::MatchStart:
        case OnlineRecordKind::MatchEnd:
        case OnlineRecordKind::ArbitrationRequest:
            return IsFromHost(g, m, sender);
        // These records name a player, who must be a member. Besides that player's own machine the
        // host may send them, because it relays MemberLeft and MemberValue to the others and the
        // record then arrives from the host's address. This machine may send them too.
        case OnlineRecordKind::MemberLeft:
        case OnlineRecordKind::MemberValue:
        case OnlineRecordKind::ArbitrationDone:
        case OnlineRecordKind::MatchFinished:
        case OnlineRecordKind::HeadsetState: {
            GuestPtr<SessionMember> about = MemberByXuid(g, m, RecordXuid(record));
            if (!about) return false;
            return sender == uint32_t(about->peer_address) || IsFromHost(g, m, sender) ||
                   IsThisMachine(g, sender);
        }
        // LobbyReady has no payload and names nobody, so the sender's address is matched against
        // the whole member list.
        case OnlineRecordKind::LobbyReady:
            return IsFromMember(g, m, sender);
        // Refuses SessionPing and every number outside the enum, so a new kind is refused until it
        // gets a case here.
        default:
            return false;
    }
}

// Voice is accepted only for a remote member and only from the address stored for that member. The
// instance pointer is read before the lock because the lock is taken through it.
bool IsMemberVoiceSender(Guest& g, uint64_t xuid, uint32_t sender) {
    OnlineManagerPtr m(Load32(kOnlineManagerInstance));
    if (!m || sender == xapi::kStandInNetAddress) return false;
    // The voice pump runs outside the manager's lock; the member list is read under it.
    OnlineManagerLock hold(g, m);
    GuestPtr<SessionMember> member = MemberByXuid(g, m, xuid);
    return member && member->local == 0 && uint32_t(member->peer_address) == sender;
}

// Runs on the host. It sends the reply first, then a MemberInfo for each other remote member, and
// only then adds the joiner and announces it. The joiner depends on that order:
// IsOnlineRecordSenderAllowed takes a MemberInfo only from the session's host member, and
// OnJoinReply is what adds that member on the joiner's side.
void OnJoinRequest(Guest& g, OnlineManagerPtr m, GuestPtr<OnlineRecord> record, uint32_t sender) {
    OnlineManagerLock hold(g, m);
    ExpectOnlineRecordKind(g, record, OnlineRecordKind::JoinRequest);
    StackBuffer reply_buffer(g, sizeof(OnlineRecord));
    auto reply = reply_buffer.As<OnlineRecord>();
    reply->kind = uint32_t(OnlineRecordKind::JoinReply);
    // A player already in the session asks again when our reply was lost: it
    // keeps its place and gets the same answer, but joins no second time.
    GuestPtr<SessionMember> already = MemberByXuid(g, m, Load64(PayloadAt(record, kRequestXuid)));
    // A repeat needs the same XUID, a remote member and the same address. If the joiner already
    // holds the last of 8 public slots, JoinDecision answers full and the next lines turn that
    // into accepted. Its other refusals stand, for example when the manager has left the lobby
    // state.
    const bool repeated = already && already->local == 0 && uint32_t(already->peer_address) == sender;
    uint32_t result = JoinDecision(g, m, record);
    if (repeated && result == kJoinRefusedFull) result = kJoinAccepted;  // its slot is taken by itself
    // The same player at another address would be a second member with its id.
    if (already && !repeated) result = kJoinRefusedNotAccepting;
    Store32(PayloadAt(reply, kReplyResult), result);
    OnlineSessionPtr session = CurrentSession(m);
    if (result == kJoinAccepted) {
        auto base = SessionBaseOf(m);
        Store64(PayloadAt(reply, kReplyMachineId), m->machine_id);
        Store64(PayloadAt(reply, kReplyNonce), session->nonce);
        Store32(PayloadAt(reply, kReplyMaxPublic), SessionGetSlotCount(g, base, kMaxPublicSlots));
        Store32(PayloadAt(reply, kReplyMaxPrivate), SessionGetSlotCount(g, base, kMaxPrivateSlots));
        // The session's flags are 64 bits wide, but the reply has room for 32 at offset 60, as the
        // value byte follows at 64; only the low half is sent.
        Store32(PayloadAt(reply, kReplyFlags), uint32_t(uint64_t(session->flags)));
        if (GuestPtr<SessionMember> host(SessionFindHostMember(g, base)); host) {
            Store8(PayloadAt(reply, kReplyValue), host->value);
            Store8(PayloadAt(reply, kReplyHeadset), host->headset);
            std::memcpy(GuestToHost(PayloadAt(reply, kReplyName)), host->gamer_name, kNameBytes);
        }
        StackBuffer xuid(g, 8);
        if (xapi::UserGetXuid(uint32_t(int32_t(m->user_index)), xuid.address()) == 0)
            Store64(PayloadAt(reply, kReplyXuid), Load64(xuid.address()));
    }
    // The joining machine is no peer of ours yet, or (asking again) has no
    // peer for us: what it is told now goes once, outside any record channel.
    const NetLayerPtr layer(GetCachedNetTransport(g));
    auto answer = [&](GuestPtr<OnlineRecord> what) {
        if (!layer) return;
        if (repeated) {
            QueueOneShotPeerRecord(g, layer, what, sender);
        } else {
            QueuePeerRecord(g, layer, what, sender);
        }
    };
    answer(reply);
    if (result != kJoinAccepted) return;

    auto base = SessionBaseOf(m);
    StackBuffer info_buffer(g, sizeof(OnlineRecord));
    auto info = info_buffer.As<OnlineRecord>();
    for (int32_t i = 0; i < SessionCountMembers(g, base); ++i) {
        GuestPtr<SessionMember> member(SessionGetMember(g, base, i));
        // Local players are left out, and the host's own details already went in the reply. A
        // repeating player is left out too, because its own record follows after the loop. For a
        // new player already is null with address 0, which no member found here has.
        if (!member || member->local != 0 || member.address() == already.address()) continue;
        WriteMemberInfo(info, member);
        answer(info);
    }
    // Sends the player its own MemberInfo again, since that record is what makes its machine add
    // it as a local member. Nobody else is told and the listener is not called, as nothing changed
    // in the session.
    if (repeated) {
        WriteMemberInfo(info, already);
        answer(info);
        return;
    }

    StackBuffer joiner_buffer(g, sizeof(SessionMember));
    auto joiner = joiner_buffer.As<SessionMember>();
    // The id its address gives, not the one it claims (which others then take
    // for their own machine's, counting the joiner as their own player).
    joiner->machine_id = MachineIdOfSender(g, m, sender);
    std::memcpy(joiner->gamer_name, GuestToHost(PayloadAt(record, kRequestName)), kNameBytes);
    joiner->xuid = Load64(PayloadAt(record, kRequestXuid));
    joiner->private_slot_wish = Load8(PayloadAt(record, kRequestPrivateWish));
    joiner->headset = Load8(PayloadAt(record, kRequestHeadset));
    // The address the request came from becomes the member's identity for later records: the
    // sender checks and the voice check compare against it.
    joiner->peer_address = sender;
    // A zero result means no member was added, so neither the listener nor the other members hear
    // of one.
    if (JoinOnlineSessionRemote(g, session, joiner) == 0) return;
    TellListener(g, m, kListenerMemberAddedSlot, joiner.address());

    // Sent after the join so that the joiner counts as a member and gets the record too; in
    // OnMemberInfo it finds its own machine id and a signed-in XUID and adds its player as local.
    // If the host itself receives the record, its host flag makes it drop it.
    WriteMemberInfo(info, joiner);
    SendToEveryMember(g, m, info);
}
TITLE_FUNCTION_SYNTHETIC(OnJoinRequest);

// Runs on the joining machine. An accepted reply makes the local session take on the host's slot
// limits, flags and nonce, moves the manager to the lobby and adds the host as a remote member;
// the other members follow as MemberInfo records.
void OnJoinReply(Guest& g, OnlineManagerPtr m, GuestPtr<OnlineRecord> record, uint32_t sender) {
    OnlineManagerLock hold(g, m);
    ExpectOnlineRecordKind(g, record, OnlineRecordKind::JoinReply);
    const uint32_t result = Load32(PayloadAt(record, kReplyResult));
    OnlineSessionPtr session = CurrentSession(m);
    // A result above kJoinRefusedNoSession is none of the known answers and is dropped with the
    // state unchanged.
    if (result > kJoinRefusedNoSession || !session) return;
    if (result != kJoinAccepted) {
        // During a search a refusal concerns just one candidate, so the manager neither goes idle
        // nor tells the listener; only a direct join ends here with a failure.
        if (m->searching != 0) {
            // The search walk times this candidate out on its next step.
            m->join_stamp = kJoinTimeoutMs;
            return;
        }
        ChangeState(g, m, kOnlineIdle);
        TellListener(g, m, kListenerJoinFailedSlot,
                     result == kJoinRefusedFull           ? kJoinFailedFull
                     : result == kJoinRefusedNotAccepting ? kJoinFailedNotAccepting
                                                          : kJoinFailedNoSession);
        return;
    }
    auto base = SessionBaseOf(m);
    SessionSetSlotCount(g, base, kMaxPublicSlots, Load32(PayloadAt(record, kReplyMaxPublic)));
    SessionSetSlotCount(g, base, kMaxPrivateSlots, Load32(PayloadAt(record, kReplyMaxPrivate)));
    ModifyOnlineSession(g, session, Load32(PayloadAt(record, kReplyFlags)));
    session->nonce = Load64(PayloadAt(record, kReplyNonce));
    // From here on the state is no longer kOnlineJoining, so IsOnlineRecordSenderAllowed turns
    // away a second copy of the reply and the host is not added twice.
    ChangeState(g, m, kOnlineLobby);

    StackBuffer host_buffer(g, sizeof(SessionMember));
    auto host = host_buffer.As<SessionMember>();
    host->machine_id = Load64(PayloadAt(record, kReplyMachineId));
    std::memcpy(host->gamer_name, GuestToHost(PayloadAt(record, kReplyName)), kNameBytes);
    host->xuid = Load64(PayloadAt(record, kReplyXuid));
    host->headset = Load8(PayloadAt(record, kReplyHeadset));
    host->value = Load8(PayloadAt(record, kReplyValue));
    // Taken from the transport and not from the payload; IsFromHost compares later senders with
    // this address, so it decides whose MemberInfo, MatchStart and MatchEnd are accepted.
    host->peer_address = sender;
    host->private_slot_wish = 1;
    host->is_host = 1;
    host->local = 0;
    if (JoinOnlineSessionRemote(g, session, host) != 0)
        TellListener(g, m, kListenerMemberAddedSlot, host.address());
    m->searching = 0;
    m->candidate = -1;
}
TITLE_FUNCTION_SYNTHETIC(OnJoinReply);

// Only clients build their member list from this record. It arrives from the host and describes
// some other player, or this machine's own one.
void OnMemberInfo(Guest& g, OnlineManagerPtr m, GuestPtr<OnlineRecord> record, uint32_t) {
    OnlineManagerLock hold(g, m);
    ExpectOnlineRecordKind(g, record, OnlineRecordKind::MemberInfo);
    OnlineSessionPtr session = CurrentSession(m);
    if (!session) {
        AssertMsgValue(g, 0, kOnlineNoSessionMessage, uint32_t(OnlineRecordKind::MemberInfo));
        return;
    }
    // The host already added the player in OnJoinRequest, so its copy of the announcement must not
    // add it again.
    if (session->base.host != 0) return;
    // A player is a member once: a MemberInfo sent again adds nobody.
    if (MemberByXuid(g, m, Load64(PayloadAt(record, kInfoXuid)))) return;
    StackBuffer member_buffer(g, sizeof(SessionMember));
    auto member = member_buffer.As<SessionMember>();
    member->machine_id = Load64(PayloadAt(record, kInfoMachineId));
    std::memcpy(member->gamer_name, GuestToHost(PayloadAt(record, kInfoName)), kNameBytes);
    member->xuid = Load64(PayloadAt(record, kInfoXuid));
    member->private_slot_wish = Load8(PayloadAt(record, kInfoPrivateWish));
    // The address comes from the payload because the sender of this record is the host, not the
    // member it describes.
    member->peer_address = Load32(PayloadAt(record, kInfoPeerAddress));
    member->value = Load8(PayloadAt(record, kInfoValue));
    member->is_host = 0;
    uint32_t joined = 0;
    // Only a player signed in here is ours: a stranger carrying this
    // machine's id is counted as the stranger it is.
    if (uint64_t(member->machine_id) == uint64_t(m->machine_id) && IsSignedInHere(g, member->xuid)) {
        // Local and remote players join through different calls, and only a local one gets a user
        // index, which is the player the manager acts for.
        member->local = 1;
        member->user_index = uint32_t(int32_t(m->user_index));
        joined = JoinOnlineSession(g, session, member);
    } else {
        member->local = 0;
        joined = JoinOnlineSessionRemote(g, session, member);
    }
    if (joined != 0) TellListener(g, m, kListenerMemberAddedSlot, member.address());
}
TITLE_FUNCTION_SYNTHETIC(OnMemberInfo);

// Handles the departure of a remote player as well as this machine's own: QuitSession only sends
// the record, and the local leave is completed here when the record arrives.
void OnMemberLeft(Guest& g, OnlineManagerPtr m, GuestPtr<OnlineRecord> record, uint32_t) {
    OnlineManagerLock hold(g, m);
    ExpectOnlineRecordKind(g, record, OnlineRecordKind::MemberLeft);
    OnlineSessionPtr session = CurrentSession(m);
    if (!session) {
        AssertMsgValue(g, 0, kOnlineNoSessionMessage, uint32_t(OnlineRecordKind::MemberLeft));
        return;
    }
    auto base = SessionBaseOf(m);
    // The host relays the record before it removes anyone, because the send list is the member
    // list: the leaving client must still be in it to get the record back and finish its own
    // leave. The transport is serviced at once, before the steps below can delete the session.
    if (session->base.host != 0) {
        for (int32_t i = 0; i < SessionCountMembers(g, base); ++i) {
            GuestPtr<SessionMember> member(SessionGetMember(g, base, i));
            if (member && member->is_host == 0) SendRecord(g, record, member->peer_address);
        }
        if (const uint32_t transport = GetCachedNetTransport(g); transport != 0)
            ServiceNetTransport(g, transport);
    }
    GuestPtr<SessionMember> member(SessionFindMemberByXuid(g, base, RecordXuid(record)));
    // A second copy of the record finds no such member and ends here, after the host has relayed
    // it.
    if (!member) return;
    // The listener is told before the removal, while the member's entry is still in the session.
    TellListener(g, m, kListenerMemberLeavingSlot, member.address());
    if (member->local != 0) {
        LeaveOnlineSession(g, session, member);
        // The session lasts until its last local player has gone. With two local players the first
        // departure leaves a count of 1 and stops here; the second gives 0 and deletes the
        // session.
        if (SessionCountLocalMembers(g, base) != 0) return;
        ChangeState(g, m, kOnlineLeft);
        DeleteOnlineSession(g, session);
    } else {
        LeaveOnlineSessionRemote(g, session, member);
    }
}
TITLE_FUNCTION_SYNTHETIC(OnMemberLeft);

// The value of this machine's own player is not taken from a record. The host passes the record on
// to everyone but the sender and itself: a value sent by client A goes on to B and C, not back to
// A.
void OnMemberValue(Guest& g, OnlineManagerPtr m, GuestPtr<OnlineRecord> record, uint32_t sender) {
    OnlineManagerLock hold(g, m);
    ExpectOnlineRecordKind(g, record, OnlineRecordKind::MemberValue);
    if (!CurrentSession(m)) return;
    auto base = SessionBaseOf(m);
    const uint64_t xuid = RecordXuid(record);
    if (xuid != uint64_t(m->own.xuid))
        SessionSendMemberValue(g, base, xuid, Load8(PayloadAt(record, kAboutByte)));
    if (base->host == 0) return;
    for (int32_t i = 0; i < SessionCountMembers(g, base); ++i) {
        GuestPtr<SessionMember> member(SessionGetMember(g, base, i));
        if (!member) continue;
        const uint32_t to = member->peer_address;
        if (to != sender && to != uint32_t(m->own.peer_address)) SendRecord(g, record, to);
    }
}
TITLE_FUNCTION_SYNTHETIC(OnMemberValue);

// StartMatch only sends this record for an unranked match; the session is started and the state
// moved here, on receipt.
void OnMatchStart(Guest& g, OnlineManagerPtr m, GuestPtr<OnlineRecord> record, uint32_t) {
    OnlineManagerLock hold(g, m);
    ExpectOnlineRecordKind(g, record, OnlineRecordKind::MatchStart);
    OnlineSessionPtr session = CurrentSession(m);
    if (!session) return;
    StartOnlineSession(g, session);
    ChangeState(g, m, kOnlineStarting);
}
TITLE_FUNCTION_SYNTHETIC(OnMatchStart);

void OnMatchEnd(Guest& g, OnlineManagerPtr m, GuestPtr<OnlineRecord> record, uint32_t) {
    OnlineManagerLock hold(g, m);
    ExpectOnlineRecordKind(g, record, OnlineRecordKind::MatchEnd);
    OnlineSessionPtr session = CurrentSession(m);
    // The first MatchEnd moves the state to kOnlineEnding, so a repeated one stops at this test
    // and does not end the session twice.
    if (!session || uint32_t(m->state) != kOnlinePlaying) return;
    GuestPtr<LeaderboardService> service(uint32_t(m->leaderboards));
    // With writes pending the manager's update ends the session once they are out.
    if (!service || service->cache.writes_pending == 0) EndOnlineSession(g, session);
    // The state changes whether or not the session was ended above; it is what marks the match as
    // ending while writes are still pending.
    ChangeState(g, m, kOnlineEnding);
}
TITLE_FUNCTION_SYNTHETIC(OnMatchEnd);

// Runs on clients, since StartMatch sends this request to members other than the host. The host
// registers itself later, in OnArbitrationDone.
void OnArbitrationRequest(Guest& g, OnlineManagerPtr m, GuestPtr<OnlineRecord> record, uint32_t) {
    OnlineManagerLock hold(g, m);
    ExpectOnlineRecordKind(g, record, OnlineRecordKind::ArbitrationRequest);
    OnlineSessionPtr session = CurrentSession(m);
    if (!session) return;
    RegisterSessionArbitration(g, session);
    ChangeState(g, m, kOnlineRegistered);
}
TITLE_FUNCTION_SYNTHETIC(OnArbitrationRequest);

// Collects the clients' answers on the host, which registers itself only after every remote member
// has done so. With two clients the first answer leaves one flag at 0 and returns; the second
// finds none and goes on.
void OnArbitrationDone(Guest& g, OnlineManagerPtr m, GuestPtr<OnlineRecord> record, uint32_t) {
    OnlineManagerLock hold(g, m);
    RecordAsArbitrationDone(g, record);
    if (!IsHostedSession(m)) return;
    GuestPtr<SessionMember> member = MemberByXuid(g, m, RecordXuid(record));
    if (!member) return;
    member->arbitration_registered = 1;
    auto base = SessionBaseOf(m);
    for (int32_t i = 0; i < SessionCountMembers(g, base); ++i) {
        GuestPtr<SessionMember> other(SessionGetMember(g, base, i));
        // Local members are skipped because no answer is awaited from this machine, which
        // registers right below.
        if (other && other->local == 0 && other->arbitration_registered == 0) return;
    }
    RegisterSessionArbitration(g, CurrentSession(m));
    ChangeState(g, m, kOnlineRegistered);
}
TITLE_FUNCTION_SYNTHETIC(OnArbitrationDone);

// Reads nothing from the record beyond its kind. The state it sets is the one StartMatch expects.
void OnLobbyReady(Guest& g, OnlineManagerPtr m, GuestPtr<OnlineRecord> record, uint32_t) {
    OnlineManagerLock hold(g, m);
    ExpectOnlineRecordKind(g, record, OnlineRecordKind::LobbyReady);
    ChangeState(g, m, kOnlineReady);
}
TITLE_FUNCTION_SYNTHETIC(OnLobbyReady);

// Counts the players who are done with the match, on the host only. Unlike OnArbitrationDone it
// waits for the local members too, so the host's own player has to report through
// ReportMatchFinished like everybody else.
void OnMatchFinished(Guest& g, OnlineManagerPtr m, GuestPtr<OnlineRecord> record, uint32_t) {
    OnlineManagerLock hold(g, m);
    ExpectOnlineRecordKind(g, record, OnlineRecordKind::MatchFinished);
    if (!IsHostedSession(m)) return;
    GuestPtr<SessionMember> member = MemberByXuid(g, m, RecordXuid(record));
    if (!member) return;
    member->match_finished = 1;
    auto base = SessionBaseOf(m);
    for (int32_t i = 0; i < SessionCountMembers(g, base); ++i) {
        GuestPtr<SessionMember> other(SessionGetMember(g, base, i));
        if (other && other->match_finished == 0) return;
    }
    // The manager's lock is already held here and EndMatchForAll takes it again, so the lock must
    // allow nested holds by one thread.
    EndMatchForAll(g, m);
}
TITLE_FUNCTION_SYNTHETIC(OnMatchFinished);

// Updates only this machine's copy of the member; unlike OnMemberValue, the host does not pass the
// record on.
void OnHeadsetState(Guest& g, OnlineManagerPtr m, GuestPtr<OnlineRecord> record, uint32_t) {
    OnlineManagerLock hold(g, m);
    RecordAsHeadsetState(g, record);
    GuestPtr<SessionMember> member = MemberByXuid(g, m, RecordXuid(record));
    if (!member) return;
    member->headset = Load8(PayloadAt(record, kAboutByte));
    DebugPrintf(g, kOnlineHeadsetMessage, member.At(&SessionMember::gamer_name).address(),
                uint32_t(member->headset));
}
TITLE_FUNCTION_SYNTHETIC(OnHeadsetState);

}  // namespace title
