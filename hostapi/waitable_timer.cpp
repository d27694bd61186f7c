/*
 * Models a one-shot Windows timer on a timerfd. Creation opens the descriptor, setting arms it and
 * clears the signalled flag, and a wait polls it, reads the expiry and sets the flag so that later
 * waits return at once.
 */
#include "hostapi/waitable_timer.h"

#include <poll.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace hostapi {

struct WaitableTimer {
    int fd;
    // Reading a timerfd consumes its expiry, so the fired state has to be remembered here.
    std::atomic<bool> signalled{false};
};

WaitableTimer* CreateWaitableTimerExW(const void* attributes, const wchar_t* name, uint32_t flags, uint32_t) {
    if (attributes || name || (flags & ~kCreateWaitableTimerHighResolution) != 0) return nullptr;
    const int fd = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC);
    if (fd < 0) return nullptr;
    return new WaitableTimer{fd};
}

bool SetWaitableTimer(WaitableTimer* timer, const int64_t* due_time, int32_t period_ms, void* routine, void*,
                      bool resume) {
    if (!timer || !due_time || *due_time > 0 || period_ms != 0 || routine || resume) return false;
    // A due time of 0 fires at once; timerfd disarms on an all-zero value, so use one nanosecond.
    const int64_t ns = *due_time == 0 ? 1 : -*due_time * 100;
    itimerspec spec{};
    // A due time of -15,000,000 is 1,500,000,000 ns, split into 1 s and 500,000,000 ns, since
    // tv_nsec must stay below one second.
    spec.it_value.tv_sec = time_t(ns / 1'000'000'000);
    spec.it_value.tv_nsec = long(ns % 1'000'000'000);
    if (timerfd_settime(timer->fd, 0, &spec, nullptr) != 0) return false;
    timer->signalled.store(false);
    return true;
}

uint32_t WaitForSingleObject(WaitableTimer* timer, uint32_t timeout_ms) {
    if (!timer) return kWaitFailed;
    if (timer->signalled.load()) return kWaitObject0;
    pollfd p{timer->fd, POLLIN, 0};
    // poll takes a negative timeout as no limit.
    const int timeout = timeout_ms == kWaitInfinite ? -1 : int(timeout_ms);
    for (;;) {
        const int ready = poll(&p, 1, timeout);
        if (ready < 0 && errno == EINTR) continue;  // a signal is not the timer
        if (ready < 0) return kWaitFailed;
        if (ready == 0) return kWaitTimeout;
        uint64_t expirations = 0;
        if (read(timer->fd, &expirations, sizeof expirations) == ssize_t(sizeof expirations)) {
            timer->signalled.store(true);
            return kWaitObject0;
        }
        if (errno != EAGAIN && errno != EINTR) return kWaitFailed;
    }
}

}  // namespace hostapi
