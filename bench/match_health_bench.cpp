// How well computer sides play: 20 seeded full matches of 2-minute periods,
// started as the title starts one, with per match the points of each side,
// shots let go and baskets made, passes, possessions, fouls, restarts, periods
// and, per phase of the play state, the longest time play stayed in it (match
// seconds), then the medians. The same matches with input up to three steps
// late, run ahead on guesses and rolled back, must end on the bytes of
// on-time play at every confirmed step (counter "rollback_same_bytes").
//
// Flags after the benchmark's own: --seeds=N (20), --period_minutes=M (2),
// --late=K (3 steps at most).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include "tests/sim/match_health.h"

namespace {

int32_t g_seeds = 20;
int32_t g_period_minutes = 2;
int32_t g_late = 3;

void BM_MatchHealth(benchmark::State& state) {
    std::vector<test::MatchHealth> matches;
    int64_t steps = 0;
    for (auto _ : state) {
        matches.clear();
        for (int32_t i = 0; i < g_seeds; ++i) {
            matches.push_back(test::PlayHealthMatch(uint32_t(1 + i), g_period_minutes));
            steps += matches.back().steps;
        }
    }
    std::printf("\n%d matches of %d-minute periods, hold columns in match seconds per phase:\n%s", g_seeds,
                g_period_minutes, test::HealthTable(matches).c_str());
    int32_t both_scored = 0;
    for (const test::MatchHealth& m : matches) both_scored += (m.points[0] > 0 && m.points[1] > 0) ? 1 : 0;
    state.counters["both_scored"] = both_scored;
    state.counters["median_side_points"] = test::HealthMedian(matches, [](const test::MatchHealth& m) {
        return 0.5 * double(m.points[0] + m.points[1]);
    });
    state.counters["steps_per_s"] = benchmark::Counter(double(steps), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MatchHealth)->Iterations(1)->Unit(benchmark::kSecond);

// The same seeds with late input: every step both runs confirmed holds the
// same registered bytes, up to and past the end of the match.
void BM_MatchHealthLateInput(benchmark::State& state) {
    int32_t same = 0;
    for (auto _ : state) {
        same = 0;
        for (int32_t i = 0; i < g_seeds; ++i) {
            const uint32_t seed = uint32_t(1 + i);
            std::map<int32_t, uint64_t> on_time, late;
            test::HealthStepHashes() = &on_time;
            const test::MatchHealth m = test::PlayHealthMatch(seed, g_period_minutes);
            test::HealthStepHashes() = &late;
            test::PlayHealthMatch(seed, g_period_minutes, g_late, 250000, m.steps + test::kHealthOverrun);
            test::HealthStepHashes() = nullptr;
            int32_t first = -1;
            for (const auto& [step, hash] : late) {
                const auto it = on_time.find(step);
                if (it != on_time.end() && it->second != hash) {
                    first = step;
                    break;
                }
            }
            const bool reached_end = !late.empty() && late.rbegin()->first >= m.steps;
            if (first >= 0 || !reached_end || !m.ended)
                std::printf("seed %u: late input parts from on-time play at step %d (confirmed to %d)\n", seed,
                            first, late.empty() ? -1 : late.rbegin()->first);
            else
                ++same;
        }
    }
    state.counters["rollback_same_bytes"] = same;
    state.counters["matches"] = g_seeds;
}
BENCHMARK(BM_MatchHealthLateInput)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--seeds=", 8) == 0) g_seeds = std::atoi(argv[i] + 8);
        if (std::strncmp(argv[i], "--period_minutes=", 17) == 0) g_period_minutes = std::atoi(argv[i] + 17);
        if (std::strncmp(argv[i], "--late=", 7) == 0) g_late = std::atoi(argv[i] + 7);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
