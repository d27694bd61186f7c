#include "src/frame_pacer.h"

#include <sys/prctl.h>
#include <time.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>

#include "runtime/logging/logging.h"
#include "src/cpu_pause_hint.h"

TERN_DEFINE_int32(kel_frame_limit, 60, "Kel Talvane",
                  "Pace guest Present to this many frames per second (0 = off)");
TERN_DEFINE_int32(
    kel_frame_limit_low, 0, "Kel Talvane",
    "Adaptive fallback rate (e.g. 30): when frames keep missing the kel_frame_limit budget "
    "(power/thermal clamp), pace here instead of jittering; return once frames fit again. 0 = off");

namespace {

// How late the system woke the pacer from its recent sleeps of one kind. The
// pacer stops sleeping this far before a deadline: a fixed margin makes every
// wake-up later than it a late frame, which on a loaded machine is common,
// while on an idle one a short margin spares the spinning.
class WakeMargin {
  public:
    static constexpr int kMaxSamples = 120;

    // Bounds and the spare added to the worst lateness, in microseconds, and
    // how many recent wake-ups count.
    struct Bounds {
        int64_t initial, floor, ceiling, spare;
        int samples;
    };

    void Reset(int64_t frequency, Bounds bounds) {
        frequency_ = frequency;
        bounds_ = bounds;
        samples_.fill(0);
        next_ = 0;
        count_ = 0;
        margin_ = Ticks(bounds.initial);
    }
    int64_t margin() const { return margin_; }

    // The largest recent lateness with the spare, kept within the bounds.
    void Learn(int64_t lateness) {
        samples_[next_] = std::max<int64_t>(lateness, 0);
        next_ = (next_ + 1) % bounds_.samples;
        count_ = std::min(count_ + 1, bounds_.samples);
        const int64_t worst = *std::max_element(samples_.begin(), samples_.begin() + count_);
        margin_ = std::clamp(worst + Ticks(bounds_.spare), Ticks(bounds_.floor), Ticks(bounds_.ceiling));
    }

  private:
    int64_t Ticks(int64_t microseconds) const { return frequency_ * microseconds / 1'000'000; }

    int64_t frequency_ = 0;
    Bounds bounds_{};
    std::array<int64_t, kMaxSamples> samples_{};
    int next_ = 0;
    int count_ = 0;
    int64_t margin_ = 0;
};

// The long sleep towards a deadline: a millisecond until the first wake-up is
// seen, then the worst lateness of the last two seconds (at 60 fps) with a
// quarter millisecond to spare, within half a millisecond and four.
constexpr WakeMargin::Bounds kSleepBounds{1000, 500, 4000, 250, 120};
// Naps after it: a short sleep mostly comes back far less late than a long
// one, so the pacer naps until the naps' own recent lateness from the
// deadline, and spins only that. A millisecond until a nap is seen, then the
// worst of the last half second with a tenth of a millisecond to spare, at
// most the long sleep's largest margin. The short memory lets a burst of load
// pass: one nap that came back late would otherwise keep the pacer spinning
// for seconds.
constexpr WakeMargin::Bounds kNapBounds{1000, 100, 4000, 100, 30};

struct FramePacerState {
    FramePacerClock clock;
    int64_t frequency = 0;         // read on the first pacing call
    int64_t deadline = 0;          // when the next frame may go; 0 unset
    int64_t previous_release = 0;  // when the previous call returned; 0 unset
    int64_t window_start = 0;      // 0 unset
    uint32_t window_frames = 0;
    uint32_t window_over_budget = 0;
    bool fallback = false;
    // Learned on the first pacing call's frequency.
    WakeMargin wake;  // of the long sleep
    WakeMargin nap;   // of the naps after it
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

void SleepNanoseconds(int64_t ns) {
    timespec request{time_t(ns / 1'000'000'000), long(ns % 1'000'000'000)};
    timespec left;
    while (clock_nanosleep(CLOCK_MONOTONIC, 0, &request, &left) == EINTR) request = left;
}

}  // namespace

FramePacerClock RealFramePacerClock() { return {1'000'000'000, &MonotonicNanoseconds, &SleepNanoseconds}; }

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
    if (s.frequency == 0) {
        s.frequency = s.clock.frequency;
        s.wake.Reset(s.frequency, kSleepBounds);
        s.nap.Reset(s.frequency, kNapBounds);
    }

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
        // Sleep the coarse part, nap closer, and spin the last stretch, which
        // no sleep hits reliably: each as long as its recent wake-ups came late.
        const int64_t remaining = s.deadline - now - s.wake.margin();
        if (remaining > 0) {
            const int64_t wake_at = now + remaining;
            s.clock.sleep(remaining);
            now = s.clock.counter();
            s.wake.Learn(now - wake_at);
        }
        while (s.deadline - now > s.nap.margin()) {
            const int64_t nap = s.deadline - now - s.nap.margin();
            const int64_t wake_at = now + nap;
            s.clock.sleep(nap);
            now = s.clock.counter();
            s.nap.Learn(now - wake_at);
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

int64_t GetFramePacerWakeMargin() { return State().wake.margin(); }

int64_t GetFramePacerNapMargin() { return State().nap.margin(); }

int32_t GetFramePacerRate() { return g_rate.load(std::memory_order_relaxed); }

void DisableProcessPowerThrottling() {
    // The kernel's timer slack is how it coalesces a process's timer wake-ups
    // to save power: the smallest slack keeps sleeps and waits on time.
    if (prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL) != 0) {
        TERN_LOG_WARN("core", "Could not opt out of process power throttling (error {})", errno);
    }
}
