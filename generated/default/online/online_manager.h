#pragma once
// The online manager: the title's single owner of online play. It hosts,
// joins, runs and leaves one OnlineSession at a time, keeps the local player's
// own member description, exchanges OnlineRecords with the other machines of
// the session and tells its listener (the title application) of every step.
// A worker thread handles the received records, runs the per-pass state
// machine, services the transport and checks the members' links every 15 ms.
//
// The requests run on the callers' threads and the worker on its own; both
// change the same fields, so every request and every phase of a worker pass
// holds the manager's lock (recursive, so a listener may call a request from
// its callback). Other code reads state, userIndex, userMask,
// invitationPending, session and leaderboards directly.

#include <cstddef>
#include <cstdint>

#include "generated/default/online/online_record.h"
#include "generated/default/online/online_session.h"
#include "generated/default/title_function.h"

namespace title {

enum OnlineState : uint32_t {
    kOnlineIdle = 0,
    kOnlineCreating = 1,
    kOnlineJoining = 2,
    kOnlineLobby = 3,
    kOnlineReady = 4,
    kOnlineRegistered = 5,
    kOnlineStarting = 6,
    kOnlinePlaying = 7,
    kOnlineEnding = 8,
    kOnlineLeaving = 9,
    kOnlineLeft = 10,
    kOnlineStatsOnly = 11,
};

constexpr uint32_t kSystemUiBlockSize = 3848;
constexpr uint32_t kQosCandidates = 25;

// The first 148 bytes are the worker object base (up to `thread`), the rest
// the manager's own part.
struct OnlineManager {
    be<uint32_t> vtable;
    be<uint32_t> reserved4;
    be<uint32_t> state;      // OnlineState
    be<int32_t> user_index;  // local player's controller, -1 none
    be<uint32_t> user_mask;  // bit i: local user i takes part
    uint8_t ranked;
    uint8_t searching;
    uint8_t pad22[2];
    be<int32_t> candidate;    // search result probed or joined, -1 none
    be<uint32_t> join_stamp;  // ms tick at which the join attempt started
    uint8_t invitation_pending;
    uint8_t pad33[3];
    be<uint32_t> listener;  // the OnlineEventListener
    be<uint32_t> session;   // the OnlineSession, or 0
    be<uint32_t> pad44;
    SessionMember own;          // the local player's member description
    be<uint32_t> leaderboards;  // the LeaderboardService, 0 while none
    uint8_t online;             // the title address reported an online connection
    uint8_t pad133[3];
    be<uint32_t> lock;  // title lock
    uint8_t stop_requested;
    uint8_t pad141[3];
    be<uint32_t> thread;  // worker thread handle, 0 none

    be<uint32_t> pad148;
    be<uint64_t> machine_id;  // this console's, from the title network address
    be<uint32_t> invitation;  // 84-byte platform invitation record, or 0
    uint8_t system_ui_block[kSystemUiBlockSize];
    be<uint32_t> search_overlapped[7];
    be<uint32_t> search_results;
    be<uint32_t> search_event;  // 0xFFFFFFFF: none
    be<uint32_t> qos_event;
    uint8_t qos_pending;
    uint8_t pad4053[3];
    be<uint32_t> qos_addresses[kQosCandidates];
    be<uint32_t> qos_key_ids[kQosCandidates];
    be<uint32_t> qos_keys[kQosCandidates];
    be<uint32_t> qos_results;
    uint8_t invitation_join_requested;
    // The search walk waits at an unprobed candidate since candidate_since.
    uint8_t candidate_waiting;
    uint8_t pad4362[2];
    be<uint32_t> candidate_since;
};
static_assert(offsetof(OnlineManager, state) == 8);
static_assert(offsetof(OnlineManager, user_index) == 12);
static_assert(offsetof(OnlineManager, ranked) == 20);
static_assert(offsetof(OnlineManager, invitation_pending) == 32);
static_assert(offsetof(OnlineManager, session) == 40);
static_assert(offsetof(OnlineManager, own) == 48);
static_assert(offsetof(OnlineManager, leaderboards) == 128);
static_assert(offsetof(OnlineManager, online) == 132);

static_assert(offsetof(OnlineManager, thread) == 144);
static_assert(offsetof(OnlineManager, machine_id) == 152);
static_assert(offsetof(OnlineManager, system_ui_block) == 164);
static_assert(offsetof(OnlineManager, search_overlapped) == 4012);
static_assert(offsetof(OnlineManager, search_event) == 4044);
static_assert(offsetof(OnlineManager, qos_pending) == 4052);
static_assert(offsetof(OnlineManager, invitation_join_requested) == 4360);
static_assert(offsetof(OnlineManager, candidate_since) == 4364);
static_assert(sizeof(OnlineManager) == 4368);

using OnlineManagerPtr = GuestPtr<OnlineManager>;

// Virtual slots of the manager.
enum OnlineManagerSlot : uint32_t {
    kDeleteOnlineManagerSlot = 0,
    kHostSessionSlot = 1,
    kStartSessionSearchSlot = 2,
    kJoinSearchResultSlot = 3,
    kStartStatsSessionSlot = 4,
    kProbeSearchResultsSlot = 5,
    kStartMatchSlot = 6,
    kAcceptInvitationSlot = 7,
    kShowFriendsListSlot = 8,
    kReportMatchFinishedSlot = 9,
    kEndMatchForAllSlot = 10,
    kAnnounceLobbyReadySlot = 11,
    kQuitSessionSlot = 12,
    kLeaveStatsSessionSlot = 13,
    kInitializeOnlineManagerSlot = 14,
    kUpdateOnlineManagerSlot = 15,
    kUpdateSessionSearchSlot = 16,
    kOnJoinRequestSlot = 17,
    kOnJoinReplySlot = 18,
    kOnMatchStartSlot = 19,
    kOnMatchEndSlot = 20,
    kOnMemberInfoSlot = 21,
    kOnMemberLeftSlot = 22,
    kOnMemberValueSlot = 23,
    kOnArbitrationRequestSlot = 24,
    kOnArbitrationDoneSlot = 25,
    kOnLobbyReadySlot = 26,
    kOnMatchFinishedSlot = 27,
    kOnHeadsetStateSlot = 28,
    kOnlineManagerSlotCount = 29,
};

// Listener slots (OnlineEventListener) the manager calls.
enum OnlineListenerSlot : uint32_t {
    kListenerStateChangedSlot = 1,    // (old state, new state), before the change
    kListenerSearchCompleteSlot = 2,  // (result count)
    kListenerMemberAddedSlot = 3,     // (member description)
    kListenerInvitationAcceptedSlot = 6,
    kListenerConnectionLostSlot = 8,
};

// Reasons of OnJoinFailed besides those of the session.
constexpr uint32_t kJoinFailedFull = 0;
constexpr uint32_t kJoinFailedNoSession = 1;  // also a join that timed out
constexpr uint32_t kJoinFailedNotAccepting = 2;
constexpr uint32_t kJoinTimeoutMs = 10000;
constexpr uint32_t kOnlineWorkerSleepMs = 15;
// A search result whose host has not answered the probe this long after the
// walk reached it is passed over.
constexpr uint32_t kProbeAnswerTimeoutMs = 10000;
constexpr uint32_t kMaxSearchResults = 25;
constexpr uint32_t kQosProbesPerHost = 8;

// System notifications the manager follows (and the sign-in change of
// system_notifications.h).
constexpr uint32_t kNotifyConnectionChanged = 0x02000001;
constexpr uint32_t kNotifyInvitationAccepted = 0x02000002;
constexpr uint32_t kNotifyLinkStateChanged = 0x02000003;
constexpr uint32_t kNotifySystemUiChanged = 0x0E040002;
constexpr uint32_t kConnectionOnline = 0x001510F0;

// JoinReply results.
constexpr uint32_t kJoinAccepted = 0;
constexpr uint32_t kJoinRefusedFull = 1;
constexpr uint32_t kJoinRefusedNotAccepting = 2;
constexpr uint32_t kJoinRefusedNoSession = 3;

// ---- the object ----

// The singleton, created on first use; 0 only when it could not be allocated.
uint32_t GetOnlineManager(Guest& g);
uint32_t CreateOnlineManager(Guest& g);
void ConstructWorkerObject(Guest& g, OnlineManagerPtr m);
void ConstructOnlineManager(Guest& g, OnlineManagerPtr m);
// Stores the listener, initialises and, when that succeeded, starts the worker.
void StartWorker(Guest& g, OnlineManagerPtr m, uint32_t listener);
// Stops the worker, deletes the singleton and clears it.
void DestroyOnlineManager(Guest& g);
void DestructWorkerObject(Guest& g, OnlineManagerPtr m);
uint32_t DeleteOnlineManager(Guest& g, OnlineManagerPtr m, uint32_t flags);
// 0 on success, 1 when the online library did not start.
uint32_t InitializeOnlineManager(Guest& g, OnlineManagerPtr m);
uint32_t RunOnlineWorker(Guest& g, OnlineManagerPtr m);
// One worker pass without the sleep: records, update, transport, link check.
void RunOnlineWorkerPass(Guest& g, OnlineManagerPtr m);
void UpdateOnlineManager(Guest& g, OnlineManagerPtr m);

// Reads the title network address into the 36-byte record at `xnaddr`,
// polling every millisecond while the platform answers pending; after about
// two seconds of pending answers it gives up and answers 0 (offline).
uint32_t ReadTitleNetAddress(Guest& g, uint32_t xnaddr);

// Holds the manager's lock for a scope (no lock: nothing held).
class OnlineManagerLock {
  public:
    OnlineManagerLock(Guest& g, OnlineManagerPtr m);
    ~OnlineManagerLock();
    OnlineManagerLock(const OnlineManagerLock&) = delete;
    OnlineManagerLock& operator=(const OnlineManagerLock&) = delete;

  private:
    Guest& g_;
    uint32_t lock_;
};

// ---- records ----

// True when the record from `sender` may reach its handler on this machine.
bool IsOnlineRecordSenderAllowed(Guest& g, OnlineManagerPtr m, GuestPtr<OnlineRecord> record,
                                 uint32_t sender);
// True when voice naming `xuid` may come from `sender` (the IPv4 address of a
// voice datagram): only from the remote member of the current session with
// that id, at its own address.
bool IsMemberVoiceSender(Guest& g, uint64_t xuid, uint32_t sender);

// ---- requests ----

void HostSession(Guest& g, OnlineManagerPtr m, uint32_t user_index, uint32_t user_mask, uint32_t public_slots,
                 uint32_t private_slots);
void StartStatsSession(Guest& g, OnlineManagerPtr m, uint32_t user_index, uint32_t user_mask);
void LeaveStatsSession(Guest& g, OnlineManagerPtr m);
void StartMatch(Guest& g, OnlineManagerPtr m);
void EndMatchForAll(Guest& g, OnlineManagerPtr m);
void AnnounceLobbyReady(Guest& g, OnlineManagerPtr m);
void ReportMatchFinished(Guest& g, OnlineManagerPtr m);
void QuitSession(Guest& g, OnlineManagerPtr m);

// ---- record handlers: (record, sender IPv4 in network order) ----

void OnJoinRequest(Guest& g, OnlineManagerPtr m, GuestPtr<OnlineRecord> record, uint32_t sender);
void OnJoinReply(Guest& g, OnlineManagerPtr m, GuestPtr<OnlineRecord> record, uint32_t sender);
void OnMatchStart(Guest& g, OnlineManagerPtr m, GuestPtr<OnlineRecord> record, uint32_t sender);
void OnMatchEnd(Guest& g, OnlineManagerPtr m, GuestPtr<OnlineRecord> record, uint32_t sender);
void OnMemberInfo(Guest& g, OnlineManagerPtr m, GuestPtr<OnlineRecord> record, uint32_t sender);
void OnMemberLeft(Guest& g, OnlineManagerPtr m, GuestPtr<OnlineRecord> record, uint32_t sender);
void OnMemberValue(Guest& g, OnlineManagerPtr m, GuestPtr<OnlineRecord> record, uint32_t sender);
void OnArbitrationRequest(Guest& g, OnlineManagerPtr m, GuestPtr<OnlineRecord> record, uint32_t sender);
void OnArbitrationDone(Guest& g, OnlineManagerPtr m, GuestPtr<OnlineRecord> record, uint32_t sender);
void OnLobbyReady(Guest& g, OnlineManagerPtr m, GuestPtr<OnlineRecord> record, uint32_t sender);
void OnMatchFinished(Guest& g, OnlineManagerPtr m, GuestPtr<OnlineRecord> record, uint32_t sender);
void OnHeadsetState(Guest& g, OnlineManagerPtr m, GuestPtr<OnlineRecord> record, uint32_t sender);

// ---- search, probe and invitations (filled by the session search) ----

void StartSessionSearch(Guest& g, OnlineManagerPtr m, uint32_t user_index, uint32_t user_mask);
void JoinSearchResult(Guest& g, OnlineManagerPtr m, int32_t index);
void ProbeSearchResults(Guest& g, OnlineManagerPtr m);
void AcceptInvitation(Guest& g, OnlineManagerPtr m, uint32_t user_index);
void ShowFriendsList(Guest& g, OnlineManagerPtr m);
void UpdateSessionSearch(Guest& g, OnlineManagerPtr m);
void JoinAcceptedInvitation(Guest& g, OnlineManagerPtr m);
void HandleOnlineNotification(Guest& g, uint32_t id, uint32_t parameter, uint32_t context);
// Closes the search's event handle.
void CloseSearchEvent(Guest& g, uint32_t event);

// ---- shared by the manager's parts ----
namespace online_manager {
void TellListener(Guest& g, OnlineManagerPtr m, uint32_t slot, uint32_t argument = 0);
// OnOnlineStateChanged (state, to), then the state becomes `to`.
void ChangeState(Guest& g, OnlineManagerPtr m, uint32_t to);
GuestPtr<OnlineSessionBase> SessionBaseOf(OnlineManagerPtr m);
OnlineSessionPtr CurrentSession(OnlineManagerPtr m);
bool IsHostedSession(OnlineManagerPtr m);
// Queues a record to one address through the cached transport.
void SendRecord(Guest& g, GuestPtr<OnlineRecord> record, uint32_t destination);
// To every member's peerAddress, in member order.
void SendToEveryMember(Guest& g, OnlineManagerPtr m, GuestPtr<OnlineRecord> record);
// To the host member's peerAddress; nothing without a host member.
void SendToHost(Guest& g, OnlineManagerPtr m, GuestPtr<OnlineRecord> record);
// The IPv4 address of the session's host from the session info, or 0.
uint32_t SessionHostAddress(Guest& g, OnlineManagerPtr m);
// Fills gamerName and xuid of `member` for the manager's user.
void FillOwnIdentity(Guest& g, OnlineManagerPtr m, GuestPtr<SessionMember> member);
bool IsThisMachine(Guest& g, uint32_t address);
}  // namespace online_manager

}  // namespace title
