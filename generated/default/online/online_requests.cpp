// The requests the title makes of the online manager: host a session, open a
// statistics-only session, start, end and finish a match, and leave. They run
// on the caller's thread with the manager's lock held.

#include <cstring>

#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/online/leaderboard_service.h"
#include "generated/default/online/net_transport.h"
#include "generated/default/online/online_data.h"
#include "generated/default/online/online_manager.h"
#include "generated/default/online/online_session.h"
#include "generated/default/users/title_threads.h"

namespace title {

using namespace online_data;
using namespace online_manager;

namespace {

// Each poll of the pending statistics writes waits 1 ms; about two seconds
// without them being flushed means they will not be.
constexpr uint32_t kWritesFlushPolls = 2000;

// Only reports an unexpected state and lets the request go on. A request that cannot continue
// needs its own early return, as StartMatch has for a missing session.
void ExpectRequest(Guest& g, bool expected, uint32_t request, uint32_t state) {
    if (!expected) AssertMsgValue(g, 0, kOnlineRequestStateMessage, request, state);
}

// Deletes the current session object and makes a new one current; false when
// it could not be allocated (no session is current then).
bool ReplaceSession(Guest& g, OnlineManagerPtr m) {
    // Virtual slot 0 called with 1 destroys the object and frees its memory. The pointer is
    // cleared before the allocation, so a failed allocation leaves null and not the address of a
    // freed session.
    if (const uint32_t old = m->session; old != 0) CallVirtual(g, old, 0, 1u);
    m->session = 0u;
    OnlineSessionPtr session(AllocTracked(g, sizeof(OnlineSession)));
    if (!session) return false;
    ConstructOnlineSession(g, session, m->listener);
    m->session = session.address();
    return true;
}

// Frees only the local object. A session that was opened with the service has to be left, ended
// and deleted there first, as LeaveStatsSession does.
void DeleteCurrentSession(Guest& g, OnlineManagerPtr m) {
    if (const uint32_t session = m->session; session != 0) CallVirtual(g, session, 0, 1u);
    m->session = 0u;
}

// Leaves the host out, which suits ArbitrationRequest: the host registers only after the clients
// have answered.
void SendToEveryClient(Guest& g, OnlineManagerPtr m, GuestPtr<OnlineRecord> record) {
    auto base = SessionBaseOf(m);
    for (int32_t i = 0; i < SessionCountMembers(g, base); ++i) {
        GuestPtr<SessionMember> member(SessionGetMember(g, base, i));
        if (member && member->is_host == 0) SendRecord(g, record, member->peer_address);
    }
}

void FlushStatsWrites(Guest& g, OnlineManagerPtr m) {
    GuestPtr<LeaderboardService> service(uint32_t(m->leaderboards));
    if (!service) return;
    // Polls 0 to 1999 each call the service and, if writes remain, sleep 1 ms; at poll 2000 the
    // loop reports and gives up. The caller's thread waits here with the manager's lock held, for
    // about two seconds at worst.
    for (uint32_t poll = 0; service->cache.writes_pending != 0; ++poll) {
        if (poll == kWritesFlushPolls) {
            AssertMsgValue(g, 0, kOnlineGaveUpMessage, kOnlineStatsWritesText);
            return;
        }
        CallVirtual(g, service.address(), kServiceLeaderboardsSlot);
        if (service->cache.writes_pending != 0) SleepMs(g, 1);
    }
}

}  // namespace

void HostSession(Guest& g, OnlineManagerPtr m, uint32_t user_index, uint32_t user_mask, uint32_t public_slots,
                 uint32_t private_slots) {
    OnlineManagerLock hold(g, m);
    // The state is compared as a signed number, so besides 0 a word with its top bit set passes
    // without a report.
    ExpectRequest(g, int32_t(uint32_t(m->state)) <= 0, kHostSessionSlot, m->state);
    if (!ReplaceSession(g, m)) return;
    auto base = SessionBaseOf(m);
    // The role and the ranked setting are set on the new session object before it is created with
    // the service. If the allocation above failed, the manager's state and user fields stay as
    // they were.
    SessionSetHost(g, base, 1);
    SessionSetRanked(g, base, m->ranked);
    CreateOnlineSession(g, CurrentSession(m), user_index, user_mask, public_slots, private_slots);
    m->user_index = int32_t(user_index);
    m->user_mask = user_mask;
    // Creation is still under way when this returns; JoinDecision refuses players until the
    // session is past kSessionCreating and the manager has reached the lobby.
    ChangeState(g, m, kOnlineCreating);
}
TITLE_FUNCTION_SYNTHETIC(HostSession);

// Opens a session with this machine's player as host and first member, with no lobby and no
// records to other machines. Unlike HostSession it is finished when the call returns, so the state
// is written directly and not through ChangeState.
void StartStatsSession(Guest& g, OnlineManagerPtr m, uint32_t user_index, uint32_t user_mask) {
    OnlineManagerLock hold(g, m);
    ExpectRequest(g, int32_t(uint32_t(m->state)) <= 0, kStartStatsSessionSlot, m->state);
    if (!ReplaceSession(g, m)) return;
    OnlineSessionPtr session = CurrentSession(m);
    auto base = SessionBaseOf(m);
    SessionSetHost(g, base, 1);
    SessionSetStatsOnly(g, base, 1);
    CreateStatsSession(g, session, user_index);
    // The session's own state tells whether the creation worked; if not, the object is removed and
    // the manager's state is untouched.
    if (uint32_t(session->base.state) != kSessionStatsOnly) {
        DeleteCurrentSession(g, m);
        return;
    }
    m->user_mask = user_mask;
    m->user_index = int32_t(user_index);
    SessionMember& own = m->own;
    own.user_index = user_index;
    own.machine_id = uint64_t(m->machine_id);
    own.private_slot_wish = 0;
    const uint32_t host_address = SessionHostAddress(g, m);
    if (host_address == 0) {
        // The state has to be set before the call, because LeaveStatsSession returns at once in
        // any other state and the session just created would stay open.
        m->state = uint32_t(kOnlineStatsOnly);
        LeaveStatsSession(g, m);
        return;
    }
    own.peer_address = host_address;
    own.local = 1;
    own.is_host = 1;
    own.arbitration_registered = 0;
    own.match_finished = 0;
    FillOwnIdentity(g, m, m.At(&OnlineManager::own));
    JoinOnlineSession(g, session, m.At(&OnlineManager::own));
    StartOnlineSessionNow(g, session);
    m->state = uint32_t(kOnlineStatsOnly);
}
TITLE_FUNCTION_SYNTHETIC(StartStatsSession);

// Closes in a fixed order: pending writes go out while the player is still in the session, then
// the player leaves, the session is ended and deleted, and the local object is freed last, since
// the steps before it use it. Outside kOnlineStatsOnly it does nothing.
void LeaveStatsSession(Guest& g, OnlineManagerPtr m) {
    OnlineManagerLock hold(g, m);
    OnlineSessionPtr session = CurrentSession(m);
    if (!session || uint32_t(m->state) != kOnlineStatsOnly) return;
    FlushStatsWrites(g, m);
    GuestPtr<SessionMember> member(
        SessionFindMemberById(g, SessionBaseOf(m), uint32_t(int32_t(m->user_index))));
    if (member) LeaveOnlineSession(g, session, member);
    EndOnlineSessionNow(g, session);
    DeleteOnlineSessionNow(g, session);
    DeleteCurrentSession(g, m);
    m->state = uint32_t(kOnlineIdle);
}
TITLE_FUNCTION_SYNTHETIC(LeaveStatsSession);

// A ranked match needs arbitration before it can start, so this call only begins the registration;
// an unranked one is announced right away with MatchStart. A wrong role or state is reported but
// does not stop the request, while a missing session does.
void StartMatch(Guest& g, OnlineManagerPtr m) {
    OnlineManagerLock hold(g, m);
    const uint32_t state = m->state;
    ExpectRequest(g, bool(CurrentSession(m)), kStartMatchSlot, state);
    ExpectRequest(g, IsHostedSession(m), kStartMatchSlot, state);
    ExpectRequest(g, state == kOnlineReady, kStartMatchSlot, state);
    if (!CurrentSession(m)) return;
    StackBuffer record_buffer(g, sizeof(OnlineRecord));
    auto record = record_buffer.As<OnlineRecord>();
    if (m->ranked != 0) {
        // With a single member there is no client whose ArbitrationDone could complete the
        // registration, so the host registers at once. With three members the request goes to the
        // clients and OnArbitrationDone registers the host after the last answer.
        if (SessionCountMembers(g, SessionBaseOf(m)) < 2) {
            RegisterSessionArbitration(g, CurrentSession(m));
            ChangeState(g, m, kOnlineRegistered);
        } else {
            record->kind = uint32_t(OnlineRecordKind::ArbitrationRequest);
            SendToEveryClient(g, m, record);
        }
        return;
    }
    record->kind = uint32_t(OnlineRecordKind::MatchStart);
    SendToEveryMember(g, m, record);
}
TITLE_FUNCTION_SYNTHETIC(StartMatch);

// Only announces the end; the state changes in OnMatchEnd when the record is handled.
// OnMatchFinished calls this once every member has reported.
void EndMatchForAll(Guest& g, OnlineManagerPtr m) {
    OnlineManagerLock hold(g, m);
    const uint32_t state = m->state;
    ExpectRequest(g, bool(CurrentSession(m)), kEndMatchForAllSlot, state);
    ExpectRequest(g, IsHostedSession(m), kEndMatchForAllSlot, state);
    ExpectRequest(g, state == kOnlinePlaying, kEndMatchForAllSlot, state);
    StackBuffer record_buffer(g, sizeof(OnlineRecord));
    auto record = record_buffer.As<OnlineRecord>();
    record->kind = uint32_t(OnlineRecordKind::MatchEnd);
    SendToEveryMember(g, m, record);
}
TITLE_FUNCTION_SYNTHETIC(EndMatchForAll);

// Changes no state here; each machine moves to kOnlineReady in OnLobbyReady when the record
// arrives.
void AnnounceLobbyReady(Guest& g, OnlineManagerPtr m) {
    OnlineManagerLock hold(g, m);
    StackBuffer record_buffer(g, sizeof(OnlineRecord));
    auto record = record_buffer.As<OnlineRecord>();
    record->kind = uint32_t(OnlineRecordKind::LobbyReady);
    SendToEveryMember(g, m, record);
}
TITLE_FUNCTION_SYNTHETIC(AnnounceLobbyReady);

void ReportMatchFinished(Guest& g, OnlineManagerPtr m) {
    OnlineManagerLock hold(g, m);
    if (!CurrentSession(m)) return;
    StackBuffer record_buffer(g, sizeof(OnlineRecord));
    auto record = record_buffer.As<OnlineRecord>();
    record->kind = uint32_t(OnlineRecordKind::MatchFinished);
    // The payload starts at the record's own address, so this puts the XUID where OnMatchFinished
    // looks for the player who is done.
    Store64(record.address(), m->own.xuid);
    SendToHost(g, m, record);
}
TITLE_FUNCTION_SYNTHETIC(ReportMatchFinished);

// Asks to leave and does not remove the player itself: the leave is completed in OnMemberLeft when
// the MemberLeft record is handled on this machine.
void QuitSession(Guest& g, OnlineManagerPtr m) {
    OnlineManagerLock hold(g, m);
    const uint32_t state = m->state;
    // An idle manager has nothing to leave, and one already leaving must not send a second
    // MemberLeft.
    if (state == kOnlineIdle || state >= kOnlineLeaving) return;
    StackBuffer record_buffer(g, sizeof(OnlineRecord));
    auto record = record_buffer.As<OnlineRecord>();
    record->kind = uint32_t(OnlineRecordKind::MemberLeft);
    Store64(record.address(), m->own.xuid);
    m->searching = 0;
    OnlineSessionPtr session = CurrentSession(m);
    if (!session) {
        ChangeState(g, m, kOnlineIdle);
        return;
    }
    auto base = SessionBaseOf(m);
    // With no members OnMemberLeft would not find the player and the session would stay, so it is
    // deleted directly.
    if (SessionCountMembers(g, base) == 0) {
        DebugPrintf(g, kOnlineEmptySessionMessage);
        ChangeState(g, m, kOnlineLeft);
        DeleteOnlineSession(g, session);
        return;
    }
    GuestPtr<SessionMember> host(SessionFindHostMember(g, base));
    uint32_t destination = kLocalNetAddress;
    if (const uint32_t transport = GetCachedNetTransport(g); transport != 0)
        destination = NetLayerPtr(transport)->local_address;
    // Before kOnlineEnding the record goes to the host, which relays it to the clients. From then
    // on, or without a host member, it goes to this machine's own address, so the leave completes
    // without the host.
    if (host && state < kOnlineEnding) destination = host->peer_address;
    SendRecord(g, record, destination);
    ChangeState(g, m, kOnlineLeaving);
}
TITLE_FUNCTION_SYNTHETIC(QuitSession);

}  // namespace title
