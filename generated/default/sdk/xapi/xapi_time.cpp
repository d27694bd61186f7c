/*
 * Serves the performance counter, its frequency and a millisecond tick count from one replaceable
 * clock. Readers take a shared snapshot under the mutex and use it unlocked, so a replacement does
 * not disturb a read in progress.
 */
#include "generated/default/sdk/xapi/xapi_time.h"

#include <chrono>
#include <memory>
#include <mutex>

#include "runtime/memory/guest_ptr.h"

namespace title::xapi {

namespace {

struct Clock {
    std::function<uint64_t()> counter;
    uint64_t frequency = kDefaultPerformanceFrequency;
};

std::mutex g_clock_mutex;
std::shared_ptr<const Clock>& CurrentClock() {
    static std::shared_ptr<const Clock> clock = std::make_shared<Clock>();
    return clock;
}

std::shared_ptr<const Clock> Snapshot() {
    std::lock_guard lock(g_clock_mutex);
    return CurrentClock();
}

uint64_t DefaultCounter() {
    using namespace std::chrono;
    // Counting starts at the first call, which gives a value near 0.
    static const auto start = steady_clock::now();
    auto elapsed = duration_cast<nanoseconds>(steady_clock::now() - start).count();
    // 50 MHz: one tick every 20 ns.
    return uint64_t(elapsed) / (1'000'000'000 / kDefaultPerformanceFrequency);
}

}  // namespace

uint64_t PerformanceCounter() {
    auto clock = Snapshot();
    return clock->counter ? clock->counter() : DefaultCounter();
}

uint64_t PerformanceFrequency() { return Snapshot()->frequency; }

uint32_t TickCount() {
    // Counter and frequency come from the same snapshot, so a replacement in between cannot mix
    // two clocks. At 50 MHz a counter of 125,000,000 gives 2 * 1000 + 500 = 2500.
    auto clock = Snapshot();
    const uint64_t counter = clock->counter ? clock->counter() : DefaultCounter();
    const uint64_t frequency = clock->frequency;
    // Whole seconds and the rest apart, so that a large counter cannot overflow.
    return uint32_t((counter / frequency) * 1000 + (counter % frequency) * 1000 / frequency);
}

uint32_t QueryPerformanceCounter(uint32_t out) {
    if (!out) return 0;
    Store64(out, PerformanceCounter());
    return 1;
}

uint32_t QueryPerformanceFrequency(uint32_t out) {
    if (!out) return 0;
    Store64(out, PerformanceFrequency());
    return 1;
}

void SetPerformanceClock(std::function<uint64_t()> counter, uint64_t frequency) {
    auto clock = std::make_shared<Clock>();
    // Both values are needed: a frequency of 0 also leaves the default clock, which keeps
    // TickCount from dividing by zero.
    if (counter && frequency) {
        clock->counter = std::move(counter);
        clock->frequency = frequency;
    }
    std::lock_guard lock(g_clock_mutex);
    CurrentClock() = std::move(clock);
}

}  // namespace title::xapi
