/*
 * Answers the title's session requests from process-wide state. XMsgStartIORequest is the centre:
 * it passes achievement, statistics and search messages to their own handlers, records session
 * calls, and answers the rest from scripted outcomes, either at once or through the overlapped
 * table. Work that fills guest memory is packed into a callback that runs when the request
 * succeeds. One mutex guards the state here; it is not recursive, so helpers that lock it are
 * called with it released.
 */
#include "generated/default/sdk/xapi/xapi_session.h"

#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <utility>

#include "generated/default/sdk/xapi/xapi_achievements.h"
#include "generated/default/sdk/xapi/xapi_message.h"
#include "generated/default/sdk/xapi/xapi_net.h"
#include "generated/default/sdk/xapi/xapi_overlapped.h"
#include "generated/default/sdk/xapi/xapi_profile.h"
#include "generated/default/sdk/xapi/xapi_session_search.h"
#include "generated/default/sdk/xapi/xapi_stats.h"

namespace title::xapi {

namespace {

constexpr uint32_t kErrorInvalidHandle = 6;
constexpr uint32_t kFirstSessionHandle = 0x5E550001;
constexpr uint64_t kFirstSessionId = 0x0123450000000001ull;
constexpr uint64_t kFirstNonce = 0x7A6E000000000001ull;
constexpr uint32_t kSessionHostFlag = 0x1;

std::mutex g_session_mutex;
std::set<uint32_t> g_open_handles;
uint32_t g_next_handle = kFirstSessionHandle;
// Ids start above zero, which lets FillCreatedSession use 0 to mean that no id was made.
uint64_t g_next_session_id = kFirstSessionId;
uint64_t g_next_nonce = kFirstNonce;
std::vector<SessionCall> g_session_calls;
// Keyed by user and context id; a later value replaces the earlier one.
std::map<std::pair<uint32_t, uint32_t>, uint32_t> g_contexts;
std::set<uint64_t> g_qos_listening;
std::vector<ArbitrationRegistrant> g_registrants;

uint32_t BlockWord(uint32_t block, uint32_t offset) { return Load32(block + offset); }

// A count word followed by one fixed-size entry per registrant; with none registered the answer is
// 4. Takes the session mutex, so the caller must not hold it.
uint32_t ArbitrationResultsSize() {
    std::lock_guard lock(g_session_mutex);
    return 4 + kArbitrationRegistrantSize * uint32_t(g_registrants.size());
}

// Writes the layout that ArbitrationResultsSize measures: the count, then the entries one after
// another. The registrants are read when the request completes, not when it starts.
void WriteArbitrationResults(uint32_t buffer) {
    std::lock_guard lock(g_session_mutex);
    Store32(buffer, uint32_t(g_registrants.size()));
    uint32_t at = buffer + 4;
    for (const ArbitrationRegistrant& r : g_registrants) {
        Store64(at, r.machine_id);
        Store32(at + 8, 0);  // trust
        Store32(at + 12, 1);
        Store64(at + 16, r.xuid);
        at += kArbitrationRegistrantSize;
    }
}

// What a successful create returns: a new session id for a host, and a nonce.
// The addresses are taken when the request starts: its block may be gone by
// the time it completes.
void FillCreatedSession(bool host, uint32_t nonce_out, uint32_t info) {
    uint64_t session_id = 0;
    uint64_t nonce = 0;
    {
        // The lock covers just the counters and is released before guest memory is written. A
        // joining session uses up a nonce too, but no session id.
        std::lock_guard lock(g_session_mutex);
        if (host) session_id = g_next_session_id++;
        nonce = g_next_nonce++;
    }
    if (nonce_out != 0) Store64(nonce_out, nonce);
    if (info != 0 && session_id != 0) {
        std::memset(GuestToHost(info), 0, kSessionInfoSize);
        Store64(info, session_id);
    }
    // The host address: this machine for a session it hosts, or for one that
    // was created without a host's address (a statistics-only session); a
    // joined session keeps the host's address it was created with.
    if (info != 0 && (host || Load32(info + kSessionInfoHostAddress) == 0))
        FillTitleXnAddr(info + kSessionInfoHostAddress);
    // Comes last, once the id and the host address are both in the block at `info`.
    if (host && info != 0) RememberHostedSession(session_id, info);
}

// Lists the messages that XMsgStartIORequest accepts as session requests; others reach the
// invalid-function answer unless the achievement or statistics handler took them. A message listed
// here without special handling is recorded and gets its scripted outcome.
bool IsSessionMessage(uint32_t message) {
    switch (message) {
        case kMsgSetContext:
        case kMsgSessionCreate:
        case kMsgSessionDelete:
        case kMsgSessionJoin:
        case kMsgSessionLeave:
        case kMsgSessionStart:
        case kMsgSessionEnd:
        case kMsgSessionModify:
        case kMsgArbitrationRegister:
        case kMsgSessionSearch:
            return true;
        default:
            return false;
    }
}

}  // namespace

uint32_t XamSessionCreateHandle(uint32_t handle_out) {
    if (handle_out == 0) return kErrorNotEnoughMemory;
    std::lock_guard lock(g_session_mutex);
    // Handles count up and a closed one is not handed out again until ResetSessionService restarts
    // the counter.
    const uint32_t handle = g_next_handle++;
    g_open_handles.insert(handle);
    Store32(handle_out, handle);
    return kErrorSuccess;
}

uint32_t CloseSessionHandle(uint32_t handle) {
    std::lock_guard lock(g_session_mutex);
    return g_open_handles.erase(handle) != 0 ? kErrorSuccess : kErrorInvalidHandle;
}

bool IsSessionHandleOpen(uint32_t handle) {
    std::lock_guard lock(g_session_mutex);
    return g_open_handles.contains(handle);
}

// The order of the steps matters: routing to other services, validation, recording, the search and
// size-query exits, and then the scripted outcome. A request that leaves early therefore does not
// use up an outcome meant for a later one. Achievement and statistics requests leave before the
// recording, so SessionCalls does not show them.
uint32_t XMsgStartIORequest(uint32_t app, uint32_t message, uint32_t overlapped, uint32_t block,
                            uint32_t block_size) {
    if (app == kAchievementServiceApp && message == kMsgAchievementWrite)
        return AchievementWriteRequest(overlapped, block);
    if (app == kSessionServiceApp && IsStatsMessage(message) && block != 0)
        return StatsMessageRequest(message, overlapped, block, block_size);
    // The context message is also accepted from the system service app, which is how
    // UserSetContext sends it.
    const bool user_context = app == kSystemServiceApp && message == kMsgSetContext;
    if ((app != kSessionServiceApp && !user_context) || !IsSessionMessage(message) || block == 0)
        return kErrorInvalidFunction;
    {
        SessionCall call{message, overlapped != 0, {}};
        // Copies whole words only: a block of 10 bytes gives two words and its last 2 bytes are
        // left out. The copy lets the log outlive the guest block.
        for (uint32_t at = 0; at + 4 <= block_size; at += 4) call.words.push_back(Load32(block + at));
        std::lock_guard lock(g_session_mutex);
        g_session_calls.push_back(std::move(call));
        // The context takes its value here, before any scripted outcome is looked at.
        if (message == kMsgSetContext)
            g_contexts[{BlockWord(block, kContextUser), BlockWord(block, kContextId)}] =
                BlockWord(block, kContextValue);
    }
    // The search is already in the call log at this point, but its outcome is left to its own
    // handler.
    if (message == kMsgSessionSearch) return SessionSearchRequest(overlapped, block);
    // The size query of the arbitration registration takes no scripted outcome.
    if (message == kMsgArbitrationRegister &&
        (BlockWord(block, kArbitrationResults) == 0 ||
         BlockWord(block, kArbitrationSize) < ArbitrationResultsSize())) {
        // The needed size goes back into the request block itself, so the title can allocate a
        // buffer and send the message again.
        Store32(block + kArbitrationSize, ArbitrationResultsSize());
        return kErrorInsufficientBuffer;
    }
    const ScriptedRequest outcome = TakeScriptedRequest(message);

    // Stays empty for messages that return no data; both the synchronous path and the overlapped
    // completion test for that.
    std::function<void()> on_success;
    if (message == kMsgSessionCreate) {
        const bool host = (BlockWord(block, kCreateFlags) & kSessionHostFlag) != 0;
        const uint32_t nonce_out = BlockWord(block, kCreateNonce);
        const uint32_t info = BlockWord(block, kCreateInfo);
        on_success = [host, nonce_out, info] { FillCreatedSession(host, nonce_out, info); };
    } else if (message == kMsgArbitrationRegister) {
        const uint32_t buffer = BlockWord(block, kArbitrationResults);
        on_success = [buffer] { WriteArbitrationResults(buffer); };
    }

    if (overlapped == 0) {
        // A refusal outranks the result: refusal 5 with result 0 answers 5. There is no record to
        // poll here, so pending_polls has no effect.
        const uint32_t answer = outcome.refusal != 0 ? outcome.refusal : outcome.result;
        if (answer == kErrorSuccess && on_success) on_success();
        return answer;
    }
    // A refused request leaves the overlapped record untouched and files nothing, so there is
    // nothing to poll for.
    if (outcome.refusal != 0) return outcome.refusal;
    StartOverlappedRequest(overlapped, outcome.result, outcome.pending_polls, std::move(on_success));
    return kErrorIoPending;
}

// `session_id` is the guest address of the 64-bit id, not the id itself. The resulting state is
// read under the lock and passed to SetHostedSessionListening after it is released.
int32_t NetDll_XNetQosListen(Guest&, uint32_t, uint32_t session_id, uint32_t, uint32_t, uint32_t,
                             uint32_t flags) {
    if (session_id == 0) return int32_t(kErrorInvalidParameter);
    const uint64_t id = Load64(session_id);
    bool listening = false;
    {
        std::lock_guard lock(g_session_mutex);
        // Release wins when both flags are set. With neither flag the set stays as it is and the
        // current state is passed on again.
        if (flags & kQosListenRelease) {
            g_qos_listening.erase(id);
        } else if (flags & kQosListenEnable) {
            g_qos_listening.insert(id);
        }
        listening = g_qos_listening.contains(id);
    }
    SetHostedSessionListening(id, listening);
    return 0;
}

bool IsQosListening(uint64_t session_id) {
    std::lock_guard lock(g_session_mutex);
    return g_qos_listening.contains(session_id);
}

// Sends the context through the same path as a title's own request, so it is logged and can be
// scripted. The stack block has to last just for this call: the request is synchronous and its
// words are copied.
uint32_t UserSetContext(Guest& g, uint32_t user, uint32_t context_id, uint32_t value) {
    StackBuffer block(g, kContextBlockSize);
    Store32(block.address() + kContextUser, user);
    Store32(block.address() + kContextId, context_id);
    Store32(block.address() + kContextValue, value);
    return XMsgStartIORequest(kSystemServiceApp, kMsgSetContext, 0, block.address(), kContextBlockSize);
}

// A context that was never set reads as 0, the same as one set to 0.
uint32_t SessionContext(uint32_t user, uint32_t context_id) {
    std::lock_guard lock(g_session_mutex);
    auto it = g_contexts.find({user, context_id});
    return it != g_contexts.end() ? it->second : 0;
}

// Replaces the whole list; an empty one makes the next registration report zero entries.
void SetArbitrationRegistrants(std::vector<ArbitrationRegistrant> registrants) {
    std::lock_guard lock(g_session_mutex);
    g_registrants = std::move(registrants);
}

std::vector<SessionCall> SessionCalls() {
    std::lock_guard lock(g_session_mutex);
    return g_session_calls;
}

// Pending requests are dropped first, so their callbacks cannot fill in sessions afterwards. Both
// resets run before the session mutex is taken. Restarting the counters makes handles, ids and
// nonces repeat the same sequence after each reset.
void ResetSessionService() {
    ResetOverlappedRequests();
    ResetSessionSearch();
    std::lock_guard lock(g_session_mutex);
    g_open_handles.clear();
    g_next_handle = kFirstSessionHandle;
    g_next_session_id = kFirstSessionId;
    g_next_nonce = kFirstNonce;
    g_session_calls.clear();
    g_contexts.clear();
    g_qos_listening.clear();
    g_registrants.clear();
}

}  // namespace title::xapi
