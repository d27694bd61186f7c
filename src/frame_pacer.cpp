#include "src/frame_pacer.h"

#include <sys/prctl.h>

#include <cerrno>

#include "runtime/logging/logging.h"

TERN_DEFINE_int32(kel_frame_limit, 60, "Kel Talvane", "Frame rate limit (0 = unlimited)");

void DisableProcessPowerThrottling() {
    // The kernel's timer slack is how it coalesces a process's timer wake-ups
    // to save power: the smallest slack keeps sleeps and waits on time.
    if (prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL) != 0) {
        TERN_LOG_WARN("core", "Could not opt out of process power throttling (error {})", errno);
    }
}
