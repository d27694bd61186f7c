#pragma once
// The platform's session search, the quality probe of the hosts it found, the
// accepted-invitation read and the friends screen.
//
// Sessions are found across processes through a session directory, a folder
// named by the setting kel_session_directory (empty: no directory, searches
// find nothing). A session this process hosts is listed there, as its 60-byte
// session information and the hosting process's id, while the host listens
// for probes; it is withdrawn when the host stops listening.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "generated/default/sdk/xapi/xapi_profile.h"
#include "generated/default/title_function.h"

namespace title::xapi {

constexpr uint32_t kMsgSessionSearch = 0xB001C;
// Parameter block of the search. The word at kSearchSize is the buffer size
// in and the size needed out: without a buffer, or with one too small, the
// search answers 122 at once.
constexpr uint32_t kSearchQuery = 0, kSearchUser = 4, kSearchMaxResults = 8, kSearchUserCount = 12,
                   kSearchPropertyCount = 16, kSearchProperties = 20, kSearchContextCount = 24,
                   kSearchContexts = 28, kSearchSize = 32, kSearchResults = 36, kSearchBlockSize = 40;
// One search context: id, value.
constexpr uint32_t kSearchContextSize = 8;
// The result block: count (u32), pointer to the results, then the results;
// each begins with the host's 60-byte session information.
constexpr uint32_t kSearchResultsHeader = 8;
constexpr uint32_t kSearchResultSize = 92;

// The probe's result block: count (u32), one platform word, then one entry
// per probed host, bit 0 of its first byte set when the probe finished.
constexpr uint32_t kQosResultsHeader = 8;
constexpr uint32_t kQosEntrySize = 24;
constexpr uint8_t kQosEntryFinished = 0x01;

// The in-process message that reads the invitation a user accepted into an
// 84-byte record: the inviting host's session information at +20, the
// game-invite flag at +80.
constexpr uint32_t kXamApp = 0xFC;
constexpr uint32_t kMsgReadAcceptedInvitation = 0x58023;
constexpr uint32_t kInvitationRecordSize = 84;
constexpr uint32_t kInvitationSessionInfo = 20;
constexpr uint32_t kInvitationGameInvite = 80;
constexpr uint32_t kNotifyInvitationAccepted = 0x02000002;

using SessionInfoBytes = std::array<uint8_t, 60>;
using InvitationRecord = std::array<uint8_t, kInvitationRecordSize>;

// The session directory in use ("" when none).
std::string SessionDirectory();
// Lists a session in the directory as if process `pid` hosted it (tests).
bool ListSessionInDirectory(const SessionInfoBytes& info, int32_t pid);
// Removes a session's listing.
void WithdrawSessionFromDirectory(uint64_t session_id);

// Called by the session service: a session this process created as host,
// listed while the host listens for probes.
void RememberHostedSession(uint64_t session_id, uint32_t info);
void SetHostedSessionListening(uint64_t session_id, bool listening);
void ForgetHostedSessions();

// The search message (logged by the session service first).
uint32_t SessionSearchRequest(uint32_t overlapped, uint32_t block);

// Starts probing `count` hosts; the result block is allocated here and its
// address stored at `results_out`, and `event` is set once the entries are
// filled. 0, or 87 for bad arguments.
int32_t NetDll_XNetQosLookup(Guest& g, uint32_t caller, uint32_t count, uint32_t addresses, uint32_t key_ids,
                             uint32_t keys, uint32_t plain_count, uint32_t plain_addresses,
                             uint32_t service_ids, uint32_t probes, uint32_t bits_per_second, uint32_t flags,
                             uint32_t event, uint32_t results_out);
struct QosLookupCall {
    uint32_t count = 0;
    uint32_t probes = 0;
    uint32_t flags = 0;
};
std::vector<QosLookupCall> QosLookupCalls();

// Invitations: what the read answers for a user, and the notification the
// system posts when the player accepts one.
void PostAcceptedInvitation(uint32_t user, const InvitationRecord& record);
uint32_t ReadAcceptedInvitation(uint32_t user, uint32_t record);

// The friends screen: 0; the users it was opened for are logged.
uint32_t XamShowFriendsUI(uint32_t user);
std::vector<uint32_t> FriendsUiCalls();

// Forgets invitations, probe calls, friends-screen calls and hosted sessions
// (their listings are withdrawn).
void ResetSessionSearch();

}  // namespace title::xapi
