#pragma once
// The platform's overlapped record and the one pending-request table every
// asynchronous platform call of the title goes through. A call that accepts a
// request answers 997 and leaves the record's status at 997; the request
// completes on a later poll of its record, so the title's pending paths run.
// Tests script what a request answers: a refusal at once, or its result on
// completion, and how many polls it stays pending.

#include <cstdint>
#include <functional>

namespace title::xapi {

constexpr uint32_t kErrorIoPending = 997;
constexpr uint32_t kErrorFunctionFailed = 1627;
constexpr uint32_t kErrorCancelled = 1223;
constexpr uint32_t kErrorNotYetComplete = 996;

// Seven 32-bit big-endian words in guest memory.
constexpr uint32_t kOverlappedWords = 7;
constexpr uint32_t kOverlappedSize = 4 * kOverlappedWords;
constexpr uint32_t kOverlappedStatus = 0;             // 997 while pending
constexpr uint32_t kOverlappedItems = 4;              // what a completed request delivered (a count)
constexpr uint32_t kOverlappedEvent = 4 * 3;          // event handle, or 0
constexpr uint32_t kOverlappedExtendedError = 4 * 6;  // the platform result

// What the next request of one message answers (see ScriptRequestResult).
struct ScriptedRequest {
    uint32_t refusal = 0;        // nonzero: the call answers this at once, nothing pends
    uint32_t result = 0;         // completion result (overlapped) or answer (synchronous)
    uint32_t pending_polls = 1;  // polls that still see 997 before it completes
};

// Queues an outcome for the next request of `message`; unscripted requests
// succeed after one pending poll.
void ScriptRequestResult(uint32_t message, ScriptedRequest outcome);
// Takes the next scripted outcome of `message` (the default when none).
ScriptedRequest TakeScriptedRequest(uint32_t message);
// Forgets every pending request and every scripted outcome.
void ResetOverlappedRequests();

// Files a request on `overlapped`: status 997, extended error 0. On completion
// `on_success` runs first when the result is not negative (it writes what the
// request returns); then the status becomes 0 (success) or 1627 and the
// extended error the result.
void StartOverlappedRequest(uint32_t overlapped, uint32_t result, uint32_t pending_polls,
                            std::function<void()> on_success);

// The status word of `overlapped` after one poll: a pending request whose
// polls are used up completes now.
uint32_t PollOverlapped(uint32_t overlapped);
// The platform result of a completed request (the record's last word).
uint32_t XGetOverlappedExtendedError(uint32_t overlapped);
// The outcome of the request of `overlapped` as a Win32 code: 0 success, 996
// while it is still pending, else the code it failed with. With `wait` a
// pending request completes now. The record's kOverlappedItems word goes to
// the 32-bit word at `items_out` when that is not 0.
uint32_t XGetOverlappedResult(uint32_t overlapped, uint32_t items_out, uint32_t wait);
// Drops the request of `overlapped` without completing it; status 1223.
// Answers 0, or 1627 when no request was pending on it.
uint32_t XMsgCancelIORequest(uint32_t overlapped, uint32_t wait);
// Requests still pending (tests).
uint32_t PendingRequestCount();

// The platform result for a Win32 code: negative codes stay as they are.
constexpr uint32_t ResultFromWin32(uint32_t code) {
    return (code & 0x80000000u) != 0 || code == 0 ? code : 0x80070000u | (code & 0xFFFFu);
}

}  // namespace title::xapi
