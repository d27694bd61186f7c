// The frame pacer on the real clock at 60 frames a second: how far each
// release lands from 1/60 s after the previous one, and the processor time a
// paced frame costs (the pacer sleeps all but the last millisecond).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "src/frame_pacer.h"

namespace {

constexpr int kPacedFrames = 600;  // ten seconds
constexpr double kPeriodMs = 1000.0 / 60.0;

double Percentile(std::vector<double> values, double fraction) {
    std::sort(values.begin(), values.end());
    return values[size_t(fraction * double(values.size() - 1))];
}

void FramePacerAfterPresentAt60Hz(benchmark::State& state) {
    FLAGS_kel_frame_limit_storage_().store(60);
    FLAGS_kel_frame_limit_low_storage_().store(0);
    DisableProcessPowerThrottling();
    SetFramePacerClock(RealFramePacerClock());
    FramePacerAfterPresent();  // starts the schedule

    std::vector<double> error_ms;
    error_ms.reserve(kPacedFrames);
    auto previous = std::chrono::steady_clock::now();
    for (auto _ : state) {
        FramePacerAfterPresent();
        const auto now = std::chrono::steady_clock::now();
        const double dt_ms = std::chrono::duration<double, std::milli>(now - previous).count();
        error_ms.push_back(std::abs(dt_ms - kPeriodMs));
        previous = now;
    }
    state.counters["p50_ms"] = Percentile(error_ms, 0.50);
    state.counters["p99_ms"] = Percentile(error_ms, 0.99);
    state.counters["max_ms"] = Percentile(error_ms, 1.0);
}
BENCHMARK(FramePacerAfterPresentAt60Hz)->Iterations(kPacedFrames)->Unit(benchmark::kMillisecond);

}  // namespace
