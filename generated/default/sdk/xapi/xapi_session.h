#pragma once
// The platform's multiplayer session service as the title's online session
// uses it: session handles, the session messages sent through
// XMsgStartIORequest (synchronous without an overlapped record, else pending
// on it, see xapi_overlapped.h), the user contexts, and quality-of-service
// listening. Every message is logged with its parameter block so tests can
// see what was sent; results are scripted per message.
//
// Parameter blocks are 32-bit big-endian words at the offsets below.

#include <cstdint>
#include <vector>

#include "generated/default/title_function.h"

namespace title::xapi {

constexpr uint32_t kSessionServiceApp = 0xF9;
// The system service that takes the users' presence contexts.
constexpr uint32_t kSystemServiceApp = 0xFB;

constexpr uint32_t kMsgSetContext = 0xB0006;           // user, context id, value
constexpr uint32_t kMsgSessionCreate = 0xB0010;        // see kCreate*
constexpr uint32_t kMsgSessionDelete = 0xB0011;        // handle
constexpr uint32_t kMsgSessionJoin = 0xB0012;          // see kMembers*
constexpr uint32_t kMsgSessionLeave = 0xB0013;         // see kMembers*
constexpr uint32_t kMsgSessionStart = 0xB0014;         // handle, flags
constexpr uint32_t kMsgSessionEnd = 0xB0015;           // handle
constexpr uint32_t kMsgSessionModify = 0xB0018;        // handle, flags, public, private
constexpr uint32_t kMsgArbitrationRegister = 0xB001A;  // see kArbitration*

// kMsgSetContext
constexpr uint32_t kContextUser = 0, kContextId = 4, kContextValue = 8, kContextBlockSize = 12;
// kMsgSessionCreate; the nonce (8 bytes) and the session info (60 bytes, its
// first 8 the session id) are filled on success.
constexpr uint32_t kCreateFlags = 0, kCreateUser = 4, kCreatePublic = 8, kCreatePrivate = 12,
                   kCreateNonce = 16, kCreateInfo = 20, kCreateHandleOut = 24, kCreateBlockSize = 28;
constexpr uint32_t kSessionInfoSize = 60;
// The host's 36-byte title network address inside the session info.
constexpr uint32_t kSessionInfoHostAddress = 8;
// Every other message starts with the session handle.
constexpr uint32_t kSessionHandle = 0;
// kMsgSessionStart / kMsgSessionModify
constexpr uint32_t kSessionFlags = 4, kModifyPublic = 8, kModifyPrivate = 12, kModifyBlockSize = 16;
constexpr uint32_t kStartBlockSize = 8, kHandleBlockSize = 4;
// kMsgSessionJoin / kMsgSessionLeave: one player, by controller index when
// kMembersLocal is 1, else by player id (64-bit, high word first).
constexpr uint32_t kMembersLocal = 4, kMembersUser = 8, kMembersXuid = 12, kMembersPrivate = 20,
                   kMembersBlockSize = 24;
// kMsgArbitrationRegister: the word at kArbitrationSize is the buffer size in
// and the size needed out; a buffer too small answers 122 at once.
constexpr uint32_t kArbitrationFlags = 4, kArbitrationNonce = 8, kArbitrationSize = 16,
                   kArbitrationResults = 20, kArbitrationBlockSize = 24;

constexpr uint32_t kQosListenEnable = 1;
constexpr uint32_t kQosListenRelease = 16;

// One logged message.
struct SessionCall {
    uint32_t message = 0;
    bool overlapped = false;
    std::vector<uint32_t> words;  // the parameter block
};

// Creates a session handle into the word at `handle_out`; 0, or 8 when the
// handle word is missing.
uint32_t XamSessionCreateHandle(uint32_t handle_out);
// Closes a session handle; 0, or 6 for a handle that is not open.
uint32_t CloseSessionHandle(uint32_t handle);
bool IsSessionHandleOpen(uint32_t handle);

// Sends one session message. Without an overlapped record it answers the
// final result; with one it answers 997 (completion through the record) or a
// scripted refusal. The statistics messages go to xapi_stats.h. Unknown
// applications or messages answer 1.
uint32_t XMsgStartIORequest(uint32_t app, uint32_t message, uint32_t overlapped, uint32_t block,
                            uint32_t block_size);

// Sets a user's context synchronously (message kMsgSetContext to the system
// service) and gives the platform's answer.
uint32_t UserSetContext(Guest& g, uint32_t user, uint32_t context_id, uint32_t value);

// Quality-of-service listening for a session id: flags 1 starts it, 16 stops it.
int32_t NetDll_XNetQosListen(Guest& g, uint32_t caller, uint32_t session_id, uint32_t data,
                             uint32_t data_size, uint32_t bits_per_second, uint32_t flags);
bool IsQosListening(uint64_t session_id);

// The value of a user's context (0 when never set).
uint32_t SessionContext(uint32_t user, uint32_t context_id);
// The registrants the arbitration registration reports: one user each.
struct ArbitrationRegistrant {
    uint64_t machine_id = 0;
    uint64_t xuid = 0;
};
void SetArbitrationRegistrants(std::vector<ArbitrationRegistrant> registrants);
// Layout of the arbitration results: count (u32), then per registrant the
// machine id (u64), trust (u32), user count (u32) and one user id (u64).
constexpr uint32_t kArbitrationRegistrantSize = 24;

std::vector<SessionCall> SessionCalls();
// Forgets handles, calls, contexts, listening, registrants and every
// pending or scripted request.
void ResetSessionService();

}  // namespace title::xapi
