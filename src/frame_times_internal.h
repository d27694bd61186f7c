#pragma once
// Between the frame hooks' units, and for their tests.

#include <chrono>
#include <cstdint>

#include "runtime/cpu/ppc_context.h"

namespace frame_hooks {

// The steady clock in nanoseconds, for the frame and ring-wait timings.
inline int64_t SteadyNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The library bodies the hooks replaced; null while the hooks are not placed.
PPCFunc* ReplacedPresent();
PPCFunc* ReplacedGpuPoll();
PPCFunc* ReplacedRingWait();

// What the poll backoff does to slow a thread down: the processor's spin-wait
// hint and giving up the rest of the time slice. Tests count them.
struct PollBackoffActions {
    void (*pause)();
    void (*yield)();
};
// Returns the actions in use before.
PollBackoffActions SetPollBackoffActions(PollBackoffActions actions);

}  // namespace frame_hooks
