// The frame pacer on the real clock at 60 frames a second, with its timer and
// without one (then it spins every wait), side by side: how far each release
// lands from its deadline, and the processor time the presenting thread spends
// per paced second. Run idle, and with one busy loop per core at normal
// priority started by the benchmark itself, as a loaded machine wakes sleepers late.

#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "src/frame_pacer.h"

namespace {

constexpr int kPacedFrames = 600;  // ten seconds
constexpr double kPeriodMs = 1000.0 / 60.0;

double Percentile(std::vector<double> values, double fraction) {
    std::sort(values.begin(), values.end());
    return values[size_t(fraction * double(values.size() - 1))];
}

double ThreadCpuMs() {
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// `per_core` busy loops on every core until destroyed.
class BusyLoops {
  public:
    explicit BusyLoops(int per_core) {
        const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        for (unsigned i = 0; i < cores * unsigned(per_core); ++i) {
            threads_.emplace_back([this] {
                uint64_t spins = 0;
                while (!stop_.load(std::memory_order_relaxed)) ++spins;
                benchmark::DoNotOptimize(spins);
            });
        }
    }
    ~BusyLoops() {
        stop_.store(true);
        for (auto& t : threads_) t.join();
    }
    size_t count() const { return threads_.size(); }

  private:
    std::atomic<bool> stop_{false};
    std::vector<std::thread> threads_;
};

void FramePacerAfterPresentAt60Hz(benchmark::State& state) {
    BusyLoops busy(int(state.range(1)));
    const bool with_timer = state.range(0) != 0;
    FLAGS_kel_frame_limit_storage_().store(60);
    FLAGS_kel_frame_limit_low_storage_().store(0);
    DisableProcessPowerThrottling();
    SetFramePacerClock(with_timer ? RealFramePacerClock() : SpinOnlyFramePacerClock());
    FramePacerAfterPresent();  // starts the schedule

    std::vector<double> error_ms;
    error_ms.reserve(kPacedFrames);
    const double cpu_start = ThreadCpuMs();
    auto previous = std::chrono::steady_clock::now();
    for (auto _ : state) {
        FramePacerAfterPresent();
        const auto now = std::chrono::steady_clock::now();
        const double dt_ms = std::chrono::duration<double, std::milli>(now - previous).count();
        error_ms.push_back(std::abs(dt_ms - kPeriodMs));
        previous = now;
    }
    state.counters["busy_threads"] = double(busy.count());
    // Processor milliseconds per paced second: 60 frames' worth.
    state.counters["cpu_ms_per_s"] = (ThreadCpuMs() - cpu_start) / double(error_ms.size()) * 60.0;
    state.counters["p50_ms"] = Percentile(error_ms, 0.50);
    state.counters["p99_ms"] = Percentile(error_ms, 0.99);
    state.counters["max_ms"] = Percentile(error_ms, 1.0);
}
// Arguments: the timer (1) or none (0); busy loops per core (0 = idle).
BENCHMARK(FramePacerAfterPresentAt60Hz)
    ->ArgNames({"timer", "busy_per_core"})
    ->Args({1, 0})
    ->Args({0, 0})
    ->Args({1, 1})
    ->Args({0, 1})
    ->Iterations(kPacedFrames)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
