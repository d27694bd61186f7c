#include "src/frame_pacer.h"

#include <sys/prctl.h>
#include <time.h>

#include <atomic>
#include <cerrno>

#include "hostapi/waitable_timer.h"
#include "runtime/logging/logging.h"
#include "src/cpu_pause_hint.h"

TERN_DEFINE_int32(kel_frame_limit, 60, "Kel Talvane",
                  "Pace guest Present to this many frames per second (0 = off)");
TERN_DEFINE_int32(
    kel_frame_limit_low, 0, "Kel Talvane",
    "Adaptive fallback rate (e.g. 30): when frames keep missing the kel_frame_limit budget "
    "(power/thermal clamp), pace here instead of jittering; return once frames fit again. 0 = off");

namespace {

struct FramePacerState {
    FramePacerClock clock;
    int64_t frequency = 0;         // read on the first pacing call
    int64_t deadline = 0;          // when the next frame may go; 0 unset
    int64_t previous_release = 0;  // when the previous call returned; 0 unset
    int64_t window_start = 0;      // 0 unset
    uint32_t window_frames = 0;
    uint32_t window_over_budget = 0;
    bool fallback = false;
    bool timer_tried = false;  // the timer is made on the first wait that needs it
    bool timer_made = false;
};

FramePacerState& State() {
    static FramePacerState* state = [] {
        auto* s = new FramePacerState;  // used by the presenting thread until the process ends
        s->clock = RealFramePacerClock();
        return s;
    }();
    return *state;
}

std::atomic<int32_t> g_rate{0};

// Counts this frame into the measuring window and enters or leaves the fallback
// when a window closes: half a second at the full rate, three seconds in it.
void UpdateFallback(FramePacerState& s, int64_t now, int64_t interval, int32_t limit, int32_t low) {
    const int64_t budget = s.frequency / limit;
    if (s.window_start == 0) s.window_start = now;
    const uint32_t before = s.window_frames++;
    if (interval > budget + budget / 20) ++s.window_over_budget;
    if (!s.fallback) {
        if (now - s.window_start < s.frequency / 2) return;
        if (before >= 7 && uint64_t(s.window_over_budget) * 10 > before) {
            s.fallback = true;
            TERN_LOG_INFO("core", "frame pacer: {}/{} frames over the {} fps budget; pacing at {} fps",
                          s.window_over_budget, s.window_frames, limit, low);
        }
    } else {
        if (now - s.window_start < 3 * s.frequency) return;
        if (before >= 29 && uint64_t(s.window_over_budget) * 100 <= s.window_frames) {
            s.fallback = false;
            TERN_LOG_INFO("core", "frame pacer: frames fit again; back to {} fps", limit);
        }
    }
    s.window_frames = 0;
    s.window_over_budget = 0;
    s.window_start = now;
}

int64_t MonotonicNanoseconds() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

// The process's one pacer timer: made once, never closed.
hostapi::WaitableTimer* g_timer = nullptr;

bool MakeProcessTimer() {
    static hostapi::WaitableTimer* const timer = CreateFramePacerTimer();
    g_timer = timer;
    return timer != nullptr;
}

bool WaitProcessTimer(int64_t due_100ns) {
    const int64_t relative = -due_100ns;
    if (!hostapi::SetWaitableTimer(g_timer, &relative, 0, nullptr, nullptr, false)) return false;
    hostapi::WaitForSingleObject(g_timer, hostapi::kWaitInfinite);
    return true;
}

}  // namespace

hostapi::WaitableTimer* CreateFramePacerTimer() {
    using namespace hostapi;
    if (WaitableTimer* timer =
            CreateWaitableTimerExW(nullptr, nullptr, kCreateWaitableTimerHighResolution, kTimerAllAccess))
        return timer;
    return CreateWaitableTimerExW(nullptr, nullptr, 0, kTimerAllAccess);
}

FramePacerClock RealFramePacerClock() {
    return {1'000'000'000, &MonotonicNanoseconds, &MakeProcessTimer, &WaitProcessTimer};
}

FramePacerClock SpinOnlyFramePacerClock() {
    return {1'000'000'000, &MonotonicNanoseconds, [] { return false; }, [](int64_t) { return false; }};
}

void SetFramePacerClock(FramePacerClock clock) {
    FramePacerState& s = State();
    s = FramePacerState{};
    s.clock = std::move(clock);
    g_rate.store(0);
}

void FramePacerAfterPresent() {
    const int32_t limit = FLAGS_kel_frame_limit_storage_().load(std::memory_order_relaxed);
    const int32_t low = FLAGS_kel_frame_limit_low_storage_().load(std::memory_order_relaxed);
    if (limit <= 0) return;
    FramePacerState& s = State();
    if (s.frequency == 0) s.frequency = s.clock.frequency;

    int64_t now = s.clock.counter();
    const int64_t interval = s.previous_release ? now - s.previous_release : 0;
    if (low > 0 && low < limit) {
        UpdateFallback(s, now, interval, limit, low);
    } else {
        s.fallback = false;
    }

    const int32_t rate = s.fallback ? low : limit;
    g_rate.store(rate, std::memory_order_relaxed);
    const int64_t period = s.frequency / rate;

    if (s.deadline == 0 || now - s.deadline > period) {
        // First frame, or more than a whole period late: a new schedule from now.
        s.deadline = now + period;
        s.previous_release = now;
        return;
    }
    if (now < s.deadline) {
        // Sleep in the kernel until a millisecond before the deadline, then
        // spin the rest, which no timer wake-up hits to the counter read.
        const int64_t remaining = s.deadline - now - s.frequency / 1000;
        if (remaining > 0) {
            if (!s.timer_tried) {
                s.timer_tried = true;
                s.timer_made = s.clock.create_timer();
            }
            if (s.timer_made) s.clock.wait_timer(remaining * 10'000'000 / s.frequency);
            now = s.clock.counter();
        }
        while (now < s.deadline) {
            CpuPauseHint();
            now = s.clock.counter();
        }
    }
    // A frame up to one period late goes at once and the cadence stays.
    s.previous_release = now;
    s.deadline += period;
}

void ResetFramePacerWindow() {
    FramePacerState& s = State();
    s.fallback = false;
    s.window_frames = 0;
    s.window_over_budget = 0;
    s.window_start = 0;
    s.deadline = 0;
    s.previous_release = 0;
}

int32_t GetFramePacerRate() { return g_rate.load(std::memory_order_relaxed); }

void DisableProcessPowerThrottling() {
    // The kernel's timer slack is how it coalesces a process's timer wake-ups
    // to save power: the smallest slack keeps sleeps and waits on time.
    if (prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL) != 0) {
        TERN_LOG_WARN("core", "Could not opt out of process power throttling (error {})", errno);
    }
}
