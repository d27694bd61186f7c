/*
 * Runs the title's one online manager and moves it between its states, such as idle, joining,
 * lobby, playing and leaving. A worker thread repeats a pass that hands received peer records to
 * virtual handlers, updates the session, services the transport and then looks for members whose
 * link is gone. Other threads use the same object, so the pass holds the manager's lock for its
 * own steps and releases it for the transport's. The manager is created first and its worker
 * started second; destruction stops the worker and waits for it before the object is freed.
 */
#include "generated/default/online/online_manager.h"

#include <atomic>
#include <cstring>

#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/core/system_services.h"
#include "generated/default/online/leaderboard_service.h"
#include "generated/default/online/net_service_pass.h"
#include "generated/default/online/net_transport.h"
#include "generated/default/online/online_data.h"
#include "generated/default/online/online_session.h"
#include "generated/default/online/optional_system_ui.h"
#include "generated/default/online/peer_records.h"
#include "generated/default/online/voice_chat.h"
#include "generated/default/sdk/xapi/xapi_net.h"
#include "generated/default/sdk/xapi/xapi_overlapped.h"
#include "generated/default/sdk/xapi/xapi_time.h"
#include "generated/default/title_data.h"
#include "generated/default/users/title_lock.h"
#include "generated/default/users/title_threads.h"

namespace title {

using namespace online_data;
using namespace online_manager;

namespace {

// Stands for "no event open" in search_event and qos_event. It differs from the 0 that a cleared
// field holds, and CompleteSearch relies on that difference.
constexpr uint32_t kNoEvent = 0xFFFFFFFF;
// Each poll of the title address waits 1 ms; about two seconds of pending
// answers mean the network is not coming.
constexpr uint32_t kTitleAddressPolls = 2000;
constexpr uint32_t kWorkerCore = 2;

// The message layer is the first member of NetTransport, so the transport's address serves as the
// layer's address without an offset. The pointer is null when there is no transport, and callers
// must test it.
NetLayerPtr Transport(Guest& g) { return NetLayerPtr(GetCachedNetTransport(g)); }

// Reads through the session pointer without a test, so it may be called only while a session
// exists.
uint32_t SessionStateOf(OnlineManagerPtr m) { return CurrentSession(m)->base.state; }

// Set by the thread that destroys the manager, read by the worker between passes.
std::atomic_ref<uint8_t> StopFlag(OnlineManagerPtr m) { return std::atomic_ref<uint8_t>(m->stop_requested); }

// Clears the pointer after the destructor call, so that CurrentSession reports no session and a
// later pass can begin a new one.
void DeleteSessionObject(Guest& g, OnlineManagerPtr m) {
    if (OnlineSessionPtr session = CurrentSession(m)) CallVirtual(g, session.address(), 0, 1u);
    m->session = 0u;
}

// A missing leaderboard service counts as nothing pending, so a match can still end when the
// service could not be allocated.
bool LeaderboardWritesPending(OnlineManagerPtr m) {
    GuestPtr<LeaderboardService> service(uint32_t(m->leaderboards));
    return service && service->cache.writes_pending != 0;
}

// The handler slot of a record kind (the table lists them in its own order).
uint32_t HandlerSlot(uint32_t kind) {
    switch (OnlineRecordKind(kind)) {
        case OnlineRecordKind::JoinRequest:
            return kOnJoinRequestSlot;
        case OnlineRecordKind::JoinReply:
            return kOnJoinReplySlot;
        case OnlineRecordKind::MemberInfo:
            return kOnMemberInfoSlot;
        case OnlineRecordKind::MemberLeft:
            return kOnMemberLeftSlot;
        case OnlineRecordKind::MatchStart:
            return kOnMatchStartSlot;
        case OnlineRecordKind::MatchEnd:
            return kOnMatchEndSlot;
        case OnlineRecordKind::MemberValue:
            return kOnMemberValueSlot;
        case OnlineRecordKind::ArbitrationRequest:
            return kOnArbitrationRequestSlot;
        case OnlineRecordKind::ArbitrationDone:
            return kOnArbitrationDoneSlot;
        case OnlineRecordKind::LobbyReady:
            return kOnLobbyReadySlot;
        case OnlineRecordKind::MatchFinished:
            return kOnMatchFinishedSlot;
        case OnlineRecordKind::HeadsetState:
            return kOnHeadsetStateSlot;
        default:
            return 0;
    }
}

// Every received record: decoded, checked, handed to its handler.
void HandleReceivedRecords(Guest& g, OnlineManagerPtr m) {
    NetLayerPtr layer = Transport(g);
    if (!layer) return;
    StackBuffer wire(g, kNetSlotPayloadCapacity + 4);
    // Two words that TakePeerRecord fills for each record: the sender's address at offset 0 and
    // the record's length at offset 4.
    StackBuffer words(g, 8);
    StackBuffer record_buffer(g, sizeof(OnlineRecord));
    const uint32_t sender_word = words.address();
    const uint32_t length_word = words.address() + 4;
    auto record = record_buffer.As<OnlineRecord>();
    while (TakePeerRecord(g, layer, wire.address(), sender_word, length_word) != 0) {
        const uint32_t sender = Load32(sender_word);
        const uint32_t length = Load32(length_word);
        // Too short to hold even the kind, so there is nothing to decode or to name in a report.
        if (length < kOnlineRecordKindSize) continue;
        DecodeOnlineRecord(g, record, wire.address());
        const uint32_t kind = record->kind;
        // The kind comes from the wire and selects a virtual slot below, so a value outside the
        // known range must stop here.
        if (kind >= kOnlineRecordKindCount) continue;
        // A record cut short would leave its handler reading the last record's bytes.
        if (!IsWholeOnlineRecord(GuestToHost(wire.address()), length)) {
            DebugPrintf(g, kOnlineRecordDroppedMessage, kind, sender);
            continue;
        }
        // HandlerSlot has no entry for a ping, so it has to be taken out before the virtual call.
        // The session answers it, and without a session it is dropped silently.
        if (kind == uint32_t(OnlineRecordKind::SessionPing)) {
            if (OnlineSessionPtr session = CurrentSession(m)) HandleSessionPing(g, session, record, sender);
            continue;
        }
        if (!IsOnlineRecordSenderAllowed(g, m, record, sender)) {
            DebugPrintf(g, kOnlineRecordDroppedMessage, kind, sender);
            continue;
        }
        CallVirtual(g, m.address(), HandlerSlot(kind), record, sender);
    }
}

// Whether the transport's peer at `index` is there and not lost. The service
// pass marks peers lost under the send lock, outside the manager's lock.
bool PeerLinkHolds(Guest& g, NetLayerPtr layer, uint32_t index) {
    Lock(g, layer->send_lock, 1);
    const GuestPtr<NetPeer> peer(GetNetPeerAt(g, layer, index));
    const bool holds = peer && peer->lost == 0;
    Unlock(g, layer->send_lock);
    return holds;
}

// A member whose transport peer is gone or lost leaves as if it had said so.
void CheckMemberLinks(Guest& g, OnlineManagerPtr m) {
    NetLayerPtr layer = Transport(g);
    if (!layer || !CurrentSession(m)) return;
    StackBuffer record_buffer(g, sizeof(OnlineRecord));
    auto record = record_buffer.As<OnlineRecord>();
    // Member i is checked against transport peer i, so both lists must keep the same order. The
    // session and the member count are read again on each round because OnMemberLeft runs inside
    // the loop and can change them.
    for (int32_t i = 0; CurrentSession(m) && i < SessionCountMembers(g, SessionBaseOf(m)); ++i) {
        GuestPtr<SessionMember> member(SessionGetMember(g, SessionBaseOf(m), i));
        if (!member) continue;
        if (PeerLinkHolds(g, layer, uint32_t(i))) continue;
        DebugPrintf(g, kOnlineMemberLinkLostMessage, uint32_t(i));
        // Builds the record the member would have sent and calls the handler directly instead of
        // queueing it, so the departure takes effect at once, under the lock the caller already
        // holds.
        record->kind = uint32_t(OnlineRecordKind::MemberLeft);
        Store64(record.address(), member->xuid);
        OnMemberLeft(g, m, record, member->peer_address);
    }
}

// Talking flags of every member and this machine's headset, which the other
// machines learn of through a HeadsetState record.
void UpdateVoiceState(Guest& g, OnlineManagerPtr m) {
    auto base = SessionBaseOf(m);
    StackBuffer record_buffer(g, sizeof(OnlineRecord));
    auto record = record_buffer.As<OnlineRecord>();
    const uint32_t user = uint32_t(int32_t(m->user_index));
    for (int32_t i = 0; i < SessionCountMembers(g, base); ++i) {
        GuestPtr<SessionMember> member(SessionGetMember(g, base, i));
        if (!member) continue;
        // Remote members are looked up in the voice code by their xuid, while the local member is
        // looked up by user index. Only the local member goes on to the headset check.
        if (member->local == 0) {
            member->talking = QueryVoiceRemoteTalking(g, member->xuid) != 0 ? 1 : 0;
            continue;
        }
        member->talking = QueryVoiceLocalTalking(g, user) != 0 ? 1 : 0;
        const uint8_t headset = QueryVoiceHeadset(g, user) != 0 ? 1 : 0;
        // Sends nothing while the headset is unchanged. The stored flag is not updated here, so
        // the record goes out again on later passes until something else brings member->headset
        // into line.
        if (headset == member->headset) continue;
        std::memset(record.get(), 0, sizeof(OnlineRecord));
        record->kind = uint32_t(OnlineRecordKind::HeadsetState);
        Store64(record.address(), member->xuid);
        Store8(record.address() + 8, headset);
        for (int32_t j = 0; j < SessionCountMembers(g, base); ++j) {
            GuestPtr<SessionMember> to(SessionGetMember(g, base, j));
            if (!to) continue;
            // The local member is addressed by the special this-machine address, which the peer
            // layer maps to the transport's own, so this machine receives its own record like the
            // others do.
            SendRecord(g, record, to->local != 0 ? Load32(kThisMachineAddress) : uint32_t(to->peer_address));
        }
    }
}

void SendJoinRequest(Guest& g, OnlineManagerPtr m) {
    SessionMember& own = m->own;
    own.machine_id = uint64_t(m->machine_id);
    own.user_index = uint32_t(int32_t(m->user_index));
    own.local = 1;
    own.is_host = 0;
    own.arbitration_registered = 0;
    own.match_finished = 0;
    FillOwnIdentity(g, m, m.At(&OnlineManager::own));

    StackBuffer record_buffer(g, sizeof(OnlineRecord));
    auto record = record_buffer.As<OnlineRecord>();
    // Offsets from here are the join request's layout: machine id at 0, name at 8, xuid at 24,
    // headset at 32 and the private slot wish at 33. The name therefore has the 16 bytes from 8 to
    // 23, and the receiving side must read the same positions.
    const uint32_t p = record.address();
    record->kind = uint32_t(OnlineRecordKind::JoinRequest);
    Store64(p, m->machine_id);
    std::memcpy(GuestToHost(p + 8), own.gamer_name, sizeof(own.gamer_name));
    Store64(p + 24, own.xuid);
    Store8(p + 32, QueryVoiceHeadset(g, uint32_t(int32_t(m->user_index))) != 0 ? 1 : 0);
    Store8(p + 33, own.private_slot_wish);
    // The host address comes from the session information rather than from the member list,
    // because this machine has not been admitted yet.
    SendRecord(g, record, SessionHostAddress(g, m));
}

void CompleteSearch(Guest& g, OnlineManagerPtr m) {
    // Word 3 of the overlapped block is its event. With no search open, search_event is 0xFFFFFFFF
    // while the block holds 0 or an already closed event, so the two differ and the pass leaves
    // here.
    if (uint32_t(m->search_overlapped[3]) != uint32_t(m->search_event)) return;
    if (xapi::PollOverlapped(m.At(&OnlineManager::search_overlapped).address()) == xapi::kErrorIoPending)
        return;
    const uint32_t result = m->search_overlapped[6];
    // Failure codes have the top bit set and so read as negative: 0x80000000 and above lands here,
    // 0 does not. A full session is reported apart from the other failures so the listener can
    // tell them from each other.
    if (int32_t(result) < 0) {
        TellListener(g, m, kListenerJoinFailedSlot,
                     result == kSessionFullResult ? kJoinFailedSessionFull : kJoinFailedClientCreate);
    } else {
        const uint32_t results = m->search_results;
        TellListener(g, m, kListenerSearchCompleteSlot, results != 0 ? Load32(results) : 0u);
    }
    CloseSearchEvent(g, m->search_event);
    // Makes the comparison at the top fail from the next pass on, so the listener hears of one
    // search once.
    m->search_event = kNoEvent;
}

// s0 and s1 are the session's state before and after its update in this pass. Most cases test the
// pair, which makes them act once, on the pass in which the step finished, and not on each pass
// that finds the session there. The caller must have a session, since some cases use it without a
// test.
void UpdateSessionState(Guest& g, OnlineManagerPtr m, uint32_t s0, uint32_t s1) {
    OnlineSessionPtr session = CurrentSession(m);
    switch (uint32_t(m->state)) {
        case kOnlineCreating:
            if (s0 != kSessionCreating || s1 != kSessionCreated) break;
            // The listener hears of the lobby before it hears of the first member, because the
            // state changes ahead of the join below.
            ChangeState(g, m, kOnlineLobby);
            {
                // The host fills in its own member entry and joins its session directly; a joining
                // machine sends a JoinRequest instead. Its peer address is the session's host
                // address, as it is the host itself.
                SessionMember& own = m->own;
                own.machine_id = uint64_t(m->machine_id);
                own.user_index = uint32_t(int32_t(m->user_index));
                own.private_slot_wish = 1;
                own.peer_address = SessionHostAddress(g, m);
                own.local = 1;
                own.is_host = 1;
                own.arbitration_registered = 0;
                own.match_finished = 0;
                FillOwnIdentity(g, m, m.At(&OnlineManager::own));
            }
            JoinOnlineSession(g, session, m.At(&OnlineManager::own));
            TellListener(g, m, kListenerMemberAddedSlot, m.At(&OnlineManager::own).address());
            break;
        case kOnlineJoining:
            if (s0 == kSessionCreating) {
                if (s1 == kSessionCreated) {
                    SendJoinRequest(g, m);
                } else if (s1 == kSessionNone) {
                    ChangeState(g, m, kOnlineIdle);
                }
            }
            // The state is read again because the branch above may just have gone idle. The
            // unsigned difference stays right when the tick counter wraps: a stamp of 0xFFFFFF00
            // and a current tick of 0x00000100 give 0x200, or 512 ms. The time limit does not
            // apply while a search is still running.
            if (uint32_t(m->state) == kOnlineJoining && m->searching == 0 &&
                uint32_t(xapi::TickCount() - uint32_t(m->join_stamp)) > kJoinTimeoutMs) {
                DeleteSessionObject(g, m);
                ChangeState(g, m, kOnlineIdle);
                TellListener(g, m, kListenerJoinFailedSlot, kJoinFailedNoSession);
            }
            break;
        case kOnlineRegistered:
            if (s0 != kSessionRegistering) break;
            if (s1 == kSessionRegistered) {
                StackBuffer record_buffer(g, sizeof(OnlineRecord));
                auto record = record_buffer.As<OnlineRecord>();
                // Once registration is done, the host applies the arbitration results and starts
                // the match for all members, while another machine just tells the host that its
                // own part is finished.
                if (session->base.host != 0) {
                    ApplyArbitrationResults(g, session);
                    record->kind = uint32_t(OnlineRecordKind::MatchStart);
                    SendToEveryMember(g, m, record);
                } else {
                    record->kind = uint32_t(OnlineRecordKind::ArbitrationDone);
                    Store64(record.address(), m->own.xuid);
                    SendToHost(g, m, record);
                }
            } else if (s1 == kSessionCreated) {
                AssertMsgValue(g, 0, kOnlineRequestStateMessage, kOnlineRegistered, s1);
            }
            break;
        case kOnlineStarting:
            if (s0 != kSessionStarting) break;
            if (s1 == kSessionInProgress) {
                ChangeState(g, m, kOnlinePlaying);
            } else if (s1 == kSessionCreated) {
                ChangeState(g, m, kOnlineLobby);
            }
            break;
        case kOnlineEnding:
            // Tests the present state and not a change, so it is tried again on each pass until
            // the leaderboard writes are through. Only then is the session ended, and a later pass
            // sees it go from ending to ended and quits.
            if (s1 == kSessionInProgress && !LeaderboardWritesPending(m)) {
                EndOnlineSession(g, session);
            } else if (s0 == kSessionEnding && s1 == kSessionEnded) {
                if (NetLayerPtr layer = Transport(g)) ResetPeerMessageChannel(g, layer);
                QuitSession(g, m);
            }
            break;
        case kOnlineLeft:
            if (s0 != kSessionDeleting || s1 != kSessionNone) break;
            // The old session object has to go before an accepted invitation is joined, since the
            // manager has room for one session.
            DeleteSessionObject(g, m);
            if (m->invitation_join_requested != 0) {
                JoinAcceptedInvitation(g, m);
            } else {
                ChangeState(g, m, kOnlineIdle);
            }
            break;
        default:
            break;
    }
}

}  // namespace

// ---- shared helpers ----

namespace online_manager {

// Without a listener the call is dropped, so callers need no test of their own.
void TellListener(Guest& g, OnlineManagerPtr m, uint32_t slot, uint32_t argument) {
    if (const uint32_t listener = m->listener; listener != 0) CallVirtual(g, listener, slot, argument);
}

// The listener is called with the old and the new state before the new one is stored. While it
// runs, the manager still shows the old state, and a state set from inside the call would be
// overwritten on return.
void ChangeState(Guest& g, OnlineManagerPtr m, uint32_t to) {
    if (const uint32_t listener = m->listener; listener != 0)
        CallVirtual(g, listener, kListenerStateChangedSlot, uint32_t(m->state), to);
    m->state = to;
}

GuestPtr<OnlineSessionBase> SessionBaseOf(OnlineManagerPtr m) {
    return GuestPtr<OnlineSessionBase>(uint32_t(m->session));
}

OnlineSessionPtr CurrentSession(OnlineManagerPtr m) { return OnlineSessionPtr(uint32_t(m->session)); }

bool IsHostedSession(OnlineManagerPtr m) {
    OnlineSessionPtr session = CurrentSession(m);
    return session && session->base.host != 0;
}

// The record is dropped without a report when there is no transport. Otherwise it is queued in the
// peer layer for the destination.
void SendRecord(Guest& g, GuestPtr<OnlineRecord> record, uint32_t destination) {
    if (NetLayerPtr layer = Transport(g)) QueuePeerRecord(g, layer, record, destination);
}

// Leaves nobody out: this machine's own entry gets the record too, so the sender can act on it
// through the same handler as the others.
void SendToEveryMember(Guest& g, OnlineManagerPtr m, GuestPtr<OnlineRecord> record) {
    auto base = SessionBaseOf(m);
    if (!base) return;
    for (int32_t i = 0; i < SessionCountMembers(g, base); ++i) {
        GuestPtr<SessionMember> member(SessionGetMember(g, base, i));
        if (member) SendRecord(g, record, member->peer_address);
    }
}

void SendToHost(Guest& g, OnlineManagerPtr m, GuestPtr<OnlineRecord> record) {
    auto base = SessionBaseOf(m);
    if (!base) return;
    GuestPtr<SessionMember> host(SessionFindHostMember(g, base));
    if (host) SendRecord(g, record, host->peer_address);
}

// Translates the host's XNADDR, held inside the session information, to the IP address the peer
// layer uses. The result is 0 without a session or when the translation fails.
uint32_t SessionHostAddress(Guest& g, OnlineManagerPtr m) {
    OnlineSessionPtr session = CurrentSession(m);
    if (!session) return 0;
    StackBuffer out(g, 4);
    const uint32_t host_xnaddr =
        session.address() + uint32_t(offsetof(OnlineSession, session_info)) + xapi::kSessionInfoHostAddress;
    if (xapi::NetDll_XNetXnAddrToInAddr(g, xapi::kNetCallerTitle, host_xnaddr, 0, out.address()) != 0)
        return 0;
    return Load32(out.address());
}

// The name field is cleared first, so the bytes after a short name are zero and not left over from
// an earlier user. The xuid becomes 0 when it cannot be read.
void FillOwnIdentity(Guest& g, OnlineManagerPtr m, GuestPtr<SessionMember> member) {
    const uint32_t user = uint32_t(int32_t(m->user_index));
    std::memset(member->gamer_name, 0, sizeof(member->gamer_name));
    xapi::UserGetName(user, member.At(&SessionMember::gamer_name).address(), sizeof(member->gamer_name));
    StackBuffer xuid(g, 8);
    member->xuid = xapi::UserGetXuid(user, xuid.address()) == 0 ? Load64(xuid.address()) : 0;
}

bool IsThisMachine(Guest& g, uint32_t address) {
    if (address == Load32(kThisMachineAddress)) return true;
    NetLayerPtr layer = Transport(g);
    return layer ? address == uint32_t(layer->local_address) : address == kLocalNetAddress;
}

}  // namespace online_manager

// Keeps its own copy of the lock's address, so the destructor releases the lock that was taken. A
// null manager, or one whose lock is 0, gives a holder that does nothing. Holders nest, as in
// StartWorker and InitializeOnlineManager, so the lock must let its owner take it again.
OnlineManagerLock::OnlineManagerLock(Guest& g, OnlineManagerPtr m)
    : g_(g), lock_(m ? uint32_t(m->lock) : 0u) {
    if (lock_ != 0) Lock(g_, lock_, 1);
}

OnlineManagerLock::~OnlineManagerLock() {
    if (lock_ != 0) Unlock(g_, lock_);
}

// ---- the object ----

uint32_t GetOnlineManager(Guest& g) {
    const uint32_t manager = Load32(kOnlineManagerInstance);
    return manager != 0 ? manager : CreateOnlineManager(g);
}
TITLE_FUNCTION(0x820f1328, GetOnlineManager);

// Returns the existing manager if there is one. When the allocation fails it returns 0 and leaves
// the global at 0, so the next call tries again.
uint32_t CreateOnlineManager(Guest& g) {
    if (const uint32_t manager = Load32(kOnlineManagerInstance); manager != 0) return manager;
    OnlineManagerPtr m(AllocTracked(g, sizeof(OnlineManager)));
    if (!m) return 0;
    ConstructOnlineManager(g, m);
    Store32(kOnlineManagerInstance, m.address());
    return m.address();
}
TITLE_FUNCTION_SYNTHETIC(CreateOnlineManager);

void ConstructWorkerObject(Guest& g, OnlineManagerPtr m) {
    // The allocation is not cleared: fields the constructors leave alone are
    // zero rather than left-over heap bytes.
    std::memset(m.get(), 0, sizeof(OnlineManager));
    m->state = uint32_t(kOnlineIdle);
    // Set to -1 because the cleared value 0 would name the first user.
    m->user_index = -1;
    m->candidate = -1;
    m->lock = CreateLock(g);
}

void ConstructOnlineManager(Guest& g, OnlineManagerPtr m) {
    // Must come first: it clears the whole object and would wipe the virtual table and the two
    // event markers set below.
    ConstructWorkerObject(g, m);
    m->vtable = kOnlineManagerVtable;
    m->search_event = kNoEvent;
    m->qos_event = kNoEvent;
    AddSystemEventHandler(g, 0, GuestAddressOf<&HandleOnlineNotification>(), 0);
}
TITLE_FUNCTION_SYNTHETIC(ConstructOnlineManager);

void StartWorker(Guest& g, OnlineManagerPtr m, uint32_t listener) {
    {
        OnlineManagerLock hold(g, m);
        // Stored before the initialization, which passes it on to the leaderboard service.
        m->listener = listener;
        // A nonzero result means the start-up failed. No thread is started then, and m->thread
        // keeps its value.
        if (CallVirtual<uint32_t>(g, m.address(), kInitializeOnlineManagerSlot) != 0) return;
        StopFlag(m).store(0);
    }
    // Started after the lock is released, with the stop flag already at 0, so the first pass
    // neither waits for this call nor ends at once.
    m->thread = StartThread(g, GuestAddressOf<&RunOnlineWorker>(), m.address(), GuestPtr<char>(0u), false, 0,
                            int32_t(kWorkerCore));
}
TITLE_FUNCTION_SYNTHETIC(StartWorker);

// Asks until the answer is no longer pending, then returns its flags. After 2000 tries it reports
// and returns the pending value. InitializeOnlineManager calls this with the manager's lock held,
// so other users of the lock wait as long.
uint32_t ReadTitleNetAddress(Guest& g, uint32_t xnaddr) {
    for (uint32_t poll = 0; poll < kTitleAddressPolls; ++poll) {
        const uint32_t flags = xapi::NetDll_XNetGetTitleXnAddr(g, xapi::kNetCallerTitle, xnaddr);
        if (flags != xapi::kXnAddrPending) return flags;
        SleepMs(g, 1);
    }
    AssertMsgValue(g, 0, kOnlineGaveUpMessage, kOnlineTitleAddressText);
    return xapi::kXnAddrPending;
}

// Returns 0 on success and 1 when the online library does not start. Being offline is no failure:
// it just leaves the online flag unset. A leaderboard service that could not be allocated is none
// either; its pointer stays 0, and its users in this file test for that.
uint32_t InitializeOnlineManager(Guest& g, OnlineManagerPtr m) {
    OnlineManagerLock hold(g, m);
    if (const uint32_t result = xapi::XOnlineStartup(kOnlineStartupParameters); result != 0) {
        AssertMsgValue(g, 0, kOnlineStartupFailedMessage, result);
        return 1;
    }
    StackBuffer xnaddr(g, xapi::kXnAddrSize);
    if (ReadTitleNetAddress(g, xnaddr.address()) & xapi::kXnAddrOnline) m->online = 1;
    xapi::NetDll_XNetXnAddrToMachineId(g, xapi::kNetCallerTitle, xnaddr.address(),
                                       m.At(&OnlineManager::machine_id).address());
    std::memset(m->system_ui_block, 0, sizeof(m->system_ui_block));
    CallOptionalSystemUiEntryA(g, m.At(&OnlineManager::system_ui_block).address());
    LeaderboardServicePtr service(AllocTracked(g, sizeof(LeaderboardService)));
    if (service) ConstructLeaderboardService(g, service, m->listener);
    m->leaderboards = service.address();
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(InitializeOnlineManager);

// The worker uses the object and its lock until its last pass ends, so the order is stop flag,
// wait, delete. The caller must not hold the manager's lock here: the worker needs it to finish
// its pass, and the wait would not end.
void DestroyOnlineManager(Guest& g) {
    OnlineManagerPtr m(Load32(kOnlineManagerInstance));
    if (!m) return;
    StopFlag(m).store(1);
    if (const uint32_t thread = m->thread; thread != 0) {
        WaitForThread(g, thread);
        m->thread = 0u;
    }
    CallVirtual(g, m.address(), kDeleteOnlineManagerSlot, 1u);
    Store32(kOnlineManagerInstance, 0);
}
TITLE_FUNCTION_SYNTHETIC(DestroyOnlineManager);

void DestructWorkerObject(Guest& g, OnlineManagerPtr m) {
    // Cleared first, so nothing the teardown sets off reaches the listener through TellListener or
    // ChangeState.
    m->listener = 0u;
    if (OnlineSessionPtr session = CurrentSession(m)) {
        // A session with a nonzero state is deleted as a session before its object is freed.
        if (session->base.state != 0u) DeleteOnlineSession(g, session);
        DeleteOnlineSessionObject(g, session, 1);
        m->session = 0u;
    }
    Store32(kOnlineManagerInstance, 0);
    if (const uint32_t service = m->leaderboards; service != 0) {
        CallVirtual(g, service, kDeleteLeaderboardServiceSlot, 1u);
        m->leaderboards = 0u;
    }
    DestroyLock(g, m->lock);
    m->lock = 0u;
}

// Bit 0 of flags decides whether the memory is freed as well; DestroyOnlineManager passes 1. The
// returned address is then just a value and must not be read through.
uint32_t DeleteOnlineManager(Guest& g, OnlineManagerPtr m, uint32_t flags) {
    DestructWorkerObject(g, m);
    if (flags & 1) FreeTracked(g, m.address());
    return m.address();
}
TITLE_FUNCTION_SYNTHETIC(DeleteOnlineManager);

void RunOnlineWorkerPass(Guest& g, OnlineManagerPtr m) {
    {
        OnlineManagerLock hold(g, m);
        HandleReceivedRecords(g, m);
    }
    {
        OnlineManagerLock hold(g, m);
        UpdateOnlineManager(g, m);
    }
    // The transport guards itself with its own locks; holding the manager's
    // here would let a flood of datagrams hold every request up with it.
    if (const uint32_t transport = GetCachedNetTransport(g); transport != 0) ServiceNetTransport(g, transport);
    {
        // Runs after the transport's service step, which marks the lost peers, so a link found
        // dead in this pass removes its member in the same pass.
        OnlineManagerLock hold(g, m);
        CheckMemberLinks(g, m);
    }
}

// The stop flag is read between passes, so a stop request waits at most for the running pass and
// one sleep.
uint32_t RunOnlineWorker(Guest& g, OnlineManagerPtr m) {
    while (StopFlag(m).load() == 0) {
        RunOnlineWorkerPass(g, m);
        SleepMs(g, kOnlineWorkerSleepMs);
    }
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(RunOnlineWorker);

void UpdateOnlineManager(Guest& g, OnlineManagerPtr m) {
    OnlineManagerLock hold(g, m);
    CompleteSearch(g, m);
    if (m->searching != 0) UpdateSessionSearch(g, m);
    if (OnlineSessionPtr session = CurrentSession(m)) {
        const uint32_t state = m->state;
        // Relies on the numeric order of the states: those above joining are the ones with members
        // to watch, apart from the statistics-only state.
        if (state > kOnlineJoining && state != kOnlineStatsOnly) UpdateVoiceState(g, m);
        // The two readings must enclose the session's update, because UpdateSessionState
        // recognizes a finished step by the difference between them.
        const uint32_t s0 = SessionStateOf(m);
        UpdateOnlineSession(g, session);
        const uint32_t s1 = SessionStateOf(m);
        UpdateSessionState(g, m, s0, s1);
    }
    // Asked again after the session block, which may just have removed the session, and it also
    // covers an invitation accepted while there was none.
    if (!CurrentSession(m) && m->invitation_join_requested != 0) JoinAcceptedInvitation(g, m);
    if (const uint32_t service = m->leaderboards; service != 0)
        CallVirtual(g, service, kServiceLeaderboardsSlot);
}
TITLE_FUNCTION_SYNTHETIC(UpdateOnlineManager);

namespace {
using data_origin::C;
// Each row writes one function address at the table's base plus four times the slot, so slot 2
// lies at 0x8468b008. The slot constant decides the place, and the order of the rows does not
// matter.
#define KEL_MANAGER_SLOT(slot, fn) \
    DatumU32("online: manager vtable: " #fn, kOnlineManagerVtable + 4 * (slot), GuestAddressOf<&fn>(), C)
// The 29 slots take 0x74 bytes and end at 0x8468b074, below the start-up parameters at 0x8468b080.
// A new slot needs both a constant and a row here, and only three more fit before that address.
const TitleDatum kOnlineManagerData[] = {
    KEL_MANAGER_SLOT(kDeleteOnlineManagerSlot, DeleteOnlineManager),
    KEL_MANAGER_SLOT(kHostSessionSlot, HostSession),
    KEL_MANAGER_SLOT(kStartSessionSearchSlot, StartSessionSearch),
    KEL_MANAGER_SLOT(kJoinSearchResultSlot, JoinSearchResult),
    KEL_MANAGER_SLOT(kStartStatsSessionSlot, StartStatsSession),
    KEL_MANAGER_SLOT(kProbeSearchResultsSlot, ProbeSearchResults),
    KEL_MANAGER_SLOT(kStartMatchSlot, StartMatch),
    KEL_MANAGER_SLOT(kAcceptInvitationSlot, AcceptInvitation),
    KEL_MANAGER_SLOT(kShowFriendsListSlot, ShowFriendsList),
    KEL_MANAGER_SLOT(kReportMatchFinishedSlot, ReportMatchFinished),
    KEL_MANAGER_SLOT(kEndMatchForAllSlot, EndMatchForAll),
    KEL_MANAGER_SLOT(kAnnounceLobbyReadySlot, AnnounceLobbyReady),
    KEL_MANAGER_SLOT(kQuitSessionSlot, QuitSession),
    KEL_MANAGER_SLOT(kLeaveStatsSessionSlot, LeaveStatsSession),
    KEL_MANAGER_SLOT(kInitializeOnlineManagerSlot, InitializeOnlineManager),
    KEL_MANAGER_SLOT(kUpdateOnlineManagerSlot, UpdateOnlineManager),
    KEL_MANAGER_SLOT(kUpdateSessionSearchSlot, UpdateSessionSearch),
    KEL_MANAGER_SLOT(kOnJoinRequestSlot, OnJoinRequest),
    KEL_MANAGER_SLOT(kOnJoinReplySlot, OnJoinReply),
    KEL_MANAGER_SLOT(kOnMatchStartSlot, OnMatchStart),
    KEL_MANAGER_SLOT(kOnMatchEndSlot, OnMatchEnd),
    KEL_MANAGER_SLOT(kOnMemberInfoSlot, OnMemberInfo),
    KEL_MANAGER_SLOT(kOnMemberLeftSlot, OnMemberLeft),
    KEL_MANAGER_SLOT(kOnMemberValueSlot, OnMemberValue),
    KEL_MANAGER_SLOT(kOnArbitrationRequestSlot, OnArbitrationRequest),
    KEL_MANAGER_SLOT(kOnArbitrationDoneSlot, OnArbitrationDone),
    KEL_MANAGER_SLOT(kOnLobbyReadySlot, OnLobbyReady),
    KEL_MANAGER_SLOT(kOnMatchFinishedSlot, OnMatchFinished),
    KEL_MANAGER_SLOT(kOnHeadsetStateSlot, OnHeadsetState),
    DatumU32("online: online library start-up parameters", kOnlineStartupParameters, 0x00000001, C),
    DatumU32("online: online library start-up parameters, word 2", kOnlineStartupParameters + 4, 0, C),
    DatumText("online: online library start-up failed message", kOnlineStartupFailedMessage,
              "Online: online library start-up failed (0x%08x)", C),
    DatumText("online: request state message", kOnlineRequestStateMessage, "Online: request %u in state %u",
              C),
    DatumText("online: record kind message", kOnlineRecordKindMessage,
              "Online: a record of kind %u where kind %u was expected", C),
    DatumText("online: no session message", kOnlineNoSessionMessage, "Online: record kind %u needs a session",
              C),
    DatumText("online: member link lost message", kOnlineMemberLinkLostMessage,
              "Online: member %u lost its link\n", C),
    DatumText("online: headset message", kOnlineHeadsetMessage, "Online: %s headset %u\n", C),
    DatumText("online: empty session message", kOnlineEmptySessionMessage,
              "Online: leaving a session with no members\n", C),
    DatumText("online: gave up message", kOnlineGaveUpMessage, "Online: gave up waiting for %s", C),
    DatumText("online: record dropped message", kOnlineRecordDroppedMessage,
              "Online: record kind %u from 0x%08x dropped\n", C),
    DatumText("online: title address text", kOnlineTitleAddressText, "the title address", C),
    DatumText("online: statistics writes text", kOnlineStatsWritesText, "statistics writes", C),
};
#undef KEL_MANAGER_SLOT
TITLE_DATA_TABLE(kOnlineManagerData);
}  // namespace

}  // namespace title
