/*
 * Answers two in-process messages and refuses all others. The invitation read is handed on to
 * ReadAcceptedInvitation, while the mute-list query is answered from a table of muted pairs kept
 * here. One mutex guards that table and the forced error code, which takes precedence over it.
 */
#include "generated/default/sdk/xapi/xapi_message.h"

#include <mutex>
#include <set>
#include <utility>

#include "generated/default/sdk/xapi/xapi_profile.h"
#include "generated/default/sdk/xapi/xapi_session_search.h"
#include "runtime/memory/guest_ptr.h"

namespace title::xapi {

namespace {
std::mutex g_message_mutex;
std::set<std::pair<uint32_t, uint64_t>> g_muted;
uint32_t g_query_error = 0;
}  // namespace

// Muting a pair twice keeps one entry, and unmuting an absent pair does nothing. The slot is not
// checked here.
void SetMuted(uint32_t slot, uint64_t remote, bool muted) {
    std::lock_guard lock(g_message_mutex);
    if (muted) {
        g_muted.emplace(slot, remote);
    } else {
        g_muted.erase({slot, remote});
    }
}

// This also drops a forced query error, so queries answer from the table again.
void ClearMuteList() {
    std::lock_guard lock(g_message_mutex);
    g_muted.clear();
    g_query_error = 0;
}

void SetMuteQueryError(uint32_t code) {
    std::lock_guard lock(g_message_mutex);
    g_query_error = code;
}

uint32_t XMsgInProcessCall(uint32_t app, uint32_t message, uint32_t block, uint32_t muted_out) {
    // The accepted-invitation read: (user, 84-byte record).
    if (app == kXamApp && message == kMsgReadAcceptedInvitation)
        return ReadAcceptedInvitation(block, muted_out);
    if (app != kMuteListApp || message != kMuteListQuery || block == 0 || muted_out == 0) {
        if (block) Store32(block + kMuteQueryResult, kErrorInvalidFunction);
        return kErrorInvalidFunction;
    }
    const uint32_t slot = Load32(block + kMuteQuerySlot);
    const uint64_t remote = Load64(block + kMuteQueryRemote);
    uint32_t result = kErrorSuccess;
    bool muted = false;
    {
        std::lock_guard lock(g_message_mutex);
        // The forced error comes before the slot check, so it is answered even for a slot of 4 or
        // more.
        if (g_query_error != 0) {
            result = g_query_error;
        } else if (slot >= 4) {
            result = kErrorInvalidParameter;
        } else {
            muted = g_muted.contains({slot, remote});
        }
    }
    // On failure the flag word keeps its old value; only the result word in the block tells the
    // outcome.
    if (result == kErrorSuccess) Store32(muted_out, muted ? 1 : 0);
    Store32(block + kMuteQueryResult, result);
    return result;
}

}  // namespace title::xapi
