#pragma once
// The title's handle on one platform multiplayer session: creates and deletes
// it, joins and removes players (keeping every member's transport peer at the
// member's position and remote members registered with voice chat), starts
// and ends the game, registers for arbitration in ranked games, and pings the
// members while the session waits in the lobby. One platform request is in
// flight at a time, on the session's one overlapped record; the per-pass
// update completes it.

#include <cstddef>
#include <cstdint>

#include "generated/default/online/online_record.h"
#include "generated/default/online/online_session_base.h"
#include "generated/default/title_function.h"

namespace title {

enum OnlineSessionState : uint32_t {
    kSessionNone = 0,
    kSessionCreating = 1,
    kSessionCreated = 2,
    kSessionRegistering = 4,
    kSessionRegistered = 5,
    kSessionStarting = 6,
    kSessionInProgress = 7,
    kSessionEnding = 8,
    kSessionEnded = 9,
    kSessionDeleting = 10,
    kSessionStatsOnly = 11,
};

constexpr uint64_t kDefaultSessionFlags = 0x2E;
constexpr uint64_t kSessionFlagHost = 0x1;
constexpr uint64_t kSessionFlagsRanked = 0x10;
constexpr uint64_t kSessionFlagsClient = 0x300;
constexpr uint64_t kSessionFlagsModifiable = 0x410;
constexpr uint64_t kStatsSessionFlags = 0x706;
constexpr uint32_t kSessionGameTypeContext = 0x800A;
constexpr uint32_t kSessionGameModeContext = 0x800B;
constexpr uint32_t kSessionFullResult = 0x80155201;
constexpr uint32_t kSessionPingInterval = 2000;  // milliseconds

// Reasons OnJoinFailed gets for a failed create.
constexpr uint32_t kJoinFailedSessionFull = 5;
constexpr uint32_t kJoinFailedHostCreate = 3;
constexpr uint32_t kJoinFailedClientCreate = 4;

struct OnlineSession {
    OnlineSessionBase base;
    be<uint32_t> pad44;
    be<uint64_t> flags;        // the platform create flags
    uint8_t session_info[60];  // first 8 bytes: the session id
    be<uint32_t> pad116;
    be<uint64_t> nonce;
    be<uint32_t> handle;               // 0xFFFFFFFF: none
    be<uint32_t> overlapped[7];        // the request in flight
    be<uint32_t> arbitration_results;  // owned buffer, or 0
    be<uint32_t> pad164;
};
static_assert(offsetof(OnlineSession, flags) == 48);
static_assert(offsetof(OnlineSession, session_info) == 56);
static_assert(offsetof(OnlineSession, nonce) == 120);
static_assert(offsetof(OnlineSession, handle) == 128);
static_assert(offsetof(OnlineSession, overlapped) == 132);
static_assert(offsetof(OnlineSession, arbitration_results) == 160);
static_assert(sizeof(OnlineSession) == 168);

using OnlineSessionPtr = GuestPtr<OnlineSession>;

// Virtual slots of the session (slot 0 the deleting destructor).
enum OnlineSessionSlot : uint32_t {
    kUpdateOnlineSessionSlot = 1,
    kCreateOnlineSessionSlot = 2,
    kDeleteOnlineSessionSlot = 3,
    kStartOnlineSessionSlot = 4,
    kEndOnlineSessionSlot = 5,
    kRegisterSessionArbitrationSlot = 6,
    kApplyArbitrationResultsSlot = 7,
    kJoinOnlineSessionSlot = 8,
    kJoinOnlineSessionRemoteSlot = 9,
    kLeaveOnlineSessionSlot = 10,
    kLeaveOnlineSessionRemoteSlot = 11,
    kHandleSessionPingSlot = 12,
    kCreateStatsSessionSlot = 13,
    kDeleteOnlineSessionNowSlot = 14,
    kStartOnlineSessionNowSlot = 15,
    kEndOnlineSessionNowSlot = 16,
    kOnlineSessionSlotCount = 17,
};

uint32_t ConstructOnlineSession(Guest& g, OnlineSessionPtr session, uint32_t owner);
// Frees the arbitration results, closes a handle still held, destroys the
// base; frees the object when bit 0 of `flags` is set.
uint32_t DeleteOnlineSessionObject(Guest& g, OnlineSessionPtr session, uint32_t flags);

// Completes the request in flight, drops members whose peer was lost, pings
// the members in the lobby.
void UpdateOnlineSession(Guest& g, OnlineSessionPtr session);
void CreateOnlineSession(Guest& g, OnlineSessionPtr session, uint32_t user_index, uint32_t user_mask,
                         uint32_t public_slots, uint32_t private_slots);
void DeleteOnlineSession(Guest& g, OnlineSessionPtr session);
void StartOnlineSession(Guest& g, OnlineSessionPtr session);
void EndOnlineSession(Guest& g, OnlineSessionPtr session);
void RegisterSessionArbitration(Guest& g, OnlineSessionPtr session);
void ApplyArbitrationResults(Guest& g, OnlineSessionPtr session);
// Join and leave one player (a SessionMember the session copies). A join
// gives 1 when the member was added together with its transport peer, and 0
// (reported) when the platform refused it or its peer could not be made:
// then neither the member list nor the peer list changed.
uint32_t JoinOnlineSession(Guest& g, OnlineSessionPtr session, GuestPtr<SessionMember> member);
uint32_t JoinOnlineSessionRemote(Guest& g, OnlineSessionPtr session, GuestPtr<SessionMember> member);
void LeaveOnlineSession(Guest& g, OnlineSessionPtr session, GuestPtr<SessionMember> member);
void LeaveOnlineSessionRemote(Guest& g, OnlineSessionPtr session, GuestPtr<SessionMember> member);
// A SessionPing record from `sender` (IPv4, network order).
void HandleSessionPing(Guest& g, OnlineSessionPtr session, GuestPtr<OnlineRecord> record, uint32_t sender);
void CreateStatsSession(Guest& g, OnlineSessionPtr session, uint32_t user_index);
void DeleteOnlineSessionNow(Guest& g, OnlineSessionPtr session);
uint32_t StartOnlineSessionNow(Guest& g, OnlineSessionPtr session);
uint32_t EndOnlineSessionNow(Guest& g, OnlineSessionPtr session);
// Sends the session's flags with the argument's modifiable bits (0x410), in
// states 2 to 9 only.
void ModifyOnlineSession(Guest& g, OnlineSessionPtr session, uint32_t flags);

}  // namespace title
