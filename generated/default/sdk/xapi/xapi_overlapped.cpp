/*
 * Carries asynchronous requests from start to completion. StartOverlappedRequest marks the guest
 * record pending and files an entry under its address; a later poll, or a result query that waits,
 * takes the entry out and completes it inside that caller's own call. Scripted outcomes sit in
 * separate queues by message, under the same mutex.
 */
#include "generated/default/sdk/xapi/xapi_overlapped.h"

#include <deque>
#include <map>
#include <mutex>
#include <utility>

#include "generated/default/sdk/xapi/xapi_profile.h"
#include "runtime/memory/guest_ptr.h"

namespace title::xapi {

namespace {

struct PendingRequest {
    uint32_t result = 0;
    uint32_t polls_left = 0;
    std::function<void()> on_success;
};

std::mutex g_overlapped_mutex;
std::map<uint32_t, PendingRequest> g_pending;  // by overlapped record
std::map<uint32_t, std::deque<ScriptedRequest>> g_scripted;

// Both callers remove the entry and release g_overlapped_mutex first, so on_success may itself use
// functions that lock it. The status is written last, after the returned data and the extended
// error are in place. Success is judged by the top bit alone: result 5 gives status 0, 0x80070005
// gives 1627.
void CompleteOverlapped(uint32_t overlapped, PendingRequest& request) {
    const bool ok = (request.result & 0x80000000u) == 0;
    if (ok && request.on_success) request.on_success();
    Store32(overlapped + kOverlappedExtendedError, request.result);
    Store32(overlapped + kOverlappedStatus, ok ? kErrorSuccess : kErrorFunctionFailed);
}

}  // namespace

void ScriptRequestResult(uint32_t message, ScriptedRequest outcome) {
    std::lock_guard lock(g_overlapped_mutex);
    g_scripted[message].push_back(outcome);
}

ScriptedRequest TakeScriptedRequest(uint32_t message) {
    std::lock_guard lock(g_overlapped_mutex);
    auto it = g_scripted.find(message);
    // A queue that was drained stays in the map, so an empty one counts as unscripted too.
    if (it == g_scripted.end() || it->second.empty()) return {};
    ScriptedRequest outcome = it->second.front();
    it->second.pop_front();
    return outcome;
}

void ResetOverlappedRequests() {
    std::lock_guard lock(g_overlapped_mutex);
    g_pending.clear();
    g_scripted.clear();
}

void StartOverlappedRequest(uint32_t overlapped, uint32_t result, uint32_t pending_polls,
                            std::function<void()> on_success) {
    std::lock_guard lock(g_overlapped_mutex);
    Store32(overlapped + kOverlappedStatus, kErrorIoPending);
    Store32(overlapped + kOverlappedExtendedError, 0);
    // A second request on the same record replaces the first, whose on_success is then never run.
    g_pending[overlapped] = PendingRequest{result, pending_polls, std::move(on_success)};
}

uint32_t PollOverlapped(uint32_t overlapped) {
    std::unique_lock lock(g_overlapped_mutex);
    auto it = g_pending.find(overlapped);
    if (it != g_pending.end()) {
        // With pending_polls 1, the first poll lowers the count to 0 and still reads 997; the
        // second one completes the request.
        if (it->second.polls_left > 0) {
            --it->second.polls_left;
        } else {
            PendingRequest request = std::move(it->second);
            // Erasing under the lock, before completion, keeps another poll from completing the
            // same request twice.
            g_pending.erase(it);
            lock.unlock();
            CompleteOverlapped(overlapped, request);
        }
    }
    return Load32(overlapped + kOverlappedStatus);
}

uint32_t XGetOverlappedExtendedError(uint32_t overlapped) {
    return Load32(overlapped + kOverlappedExtendedError);
}

uint32_t XGetOverlappedResult(uint32_t overlapped, uint32_t items_out, uint32_t wait) {
    // Waiting does not block: it completes the request at once, however many polls it had left.
    if (wait != 0) {
        std::unique_lock lock(g_overlapped_mutex);
        auto it = g_pending.find(overlapped);
        if (it != g_pending.end()) {
            PendingRequest request = std::move(it->second);
            g_pending.erase(it);
            lock.unlock();
            CompleteOverlapped(overlapped, request);
        }
    }
    const uint32_t status = Load32(overlapped + kOverlappedStatus);
    if (status == kErrorIoPending) return kErrorNotYetComplete;
    if (items_out != 0) Store32(items_out, Load32(overlapped + kOverlappedItems));
    if (status == kErrorSuccess) return kErrorSuccess;
    const uint32_t extended = Load32(overlapped + kOverlappedExtendedError);
    // Undoes ResultFromWin32: 0x800704C7 gives 0x4C7, which is 1223. An extended error of another
    // form falls back to the status word.
    return (extended & 0xFFFF0000u) == 0x80070000u ? extended & 0xFFFFu : status;
}

uint32_t XMsgCancelIORequest(uint32_t overlapped, uint32_t) {
    std::lock_guard lock(g_overlapped_mutex);
    // Erasing the entry also discards its on_success, so a cancelled request writes none of its
    // results.
    if (g_pending.erase(overlapped) == 0) return kErrorFunctionFailed;
    Store32(overlapped + kOverlappedExtendedError, ResultFromWin32(kErrorCancelled));
    Store32(overlapped + kOverlappedStatus, kErrorCancelled);
    return kErrorSuccess;
}

uint32_t PendingRequestCount() {
    std::lock_guard lock(g_overlapped_mutex);
    return uint32_t(g_pending.size());
}

}  // namespace title::xapi
