// Steps per second of the whole simulated step (both teams, ten players with
// their controllers, the ball) in live play: ten computer players, and two pad
// players on the input script of the determinism checks. "x_realtime" is the
// steps per second over the 60 steps of one second of play; the goal is 1000.
// Also the driver's step of the match as the title starts one, and the cost of a call through a title
// function's entry against a direct one.

#include <benchmark/benchmark.h>

#include "generated/default/app/entry_call.h"
#include "generated/default/match/match_driver.h"
#include "generated/default/sim/ball.h"
#include "generated/default/sim/player_action.h"
#include "generated/default/snapshots/play_state.h"
#include "tests/sim/sim_step_world.h"

namespace {

using namespace title;

constexpr double kStepsPerSecondOfPlay = 60.0;

class BenchWorld : public test::SimStepWorld {
  public:
    using test::SimStepWorld::SlotPlayer;
    // Play goes on: a basket, a stop or a loose ball out of play hands the
    // ball back to one of the players in turn, in live play.
    void KeepLive() {
        const GuestPtr<PlayState> ps = MatchPlayState();
        if (int32_t(ps->phase) == 3 && match->play_stopped == 0) return;
        ps->phase = 3;
        match->play_stopped = 0;
        ReleaseBall(guest(), MatchBall());
        GiveBallToPlayer(guest(), MatchBall(), SlotPlayer(restarts % 10));
        ++restarts;
    }
    int64_t restarts = 0;
};

void Report(benchmark::State& state, int64_t steps, int64_t restarts) {
    state.SetItemsProcessed(steps);
    state.counters["steps_per_s"] = benchmark::Counter(double(steps), benchmark::Counter::kIsRate);
    state.counters["x_realtime"] =
        benchmark::Counter(double(steps) / kStepsPerSecondOfPlay, benchmark::Counter::kIsRate);
    state.counters["restarts"] = double(restarts);
}

void BM_SimStepTenComputerPlayers(benchmark::State& state) {
    BenchWorld w;
    w.StartPlay(false, 2);
    const test::InputBytes frame{};
    int64_t steps = 0;
    for (auto _ : state) {
        w.Step(frame);
        w.KeepLive();
        ++steps;
    }
    Report(state, steps, w.restarts);
}
BENCHMARK(BM_SimStepTenComputerPlayers);

void BM_SimStepTwoPadPlayers(benchmark::State& state) {
    BenchWorld w;
    w.StartPlay(true, 0);
    int64_t steps = 0;
    for (auto _ : state) {
        w.Step(test::ScriptFrame(int32_t(steps % 100000)));
        w.KeepLive();
        ++steps;
    }
    Report(state, steps, w.restarts);
}
BENCHMARK(BM_SimStepTwoPadPlayers);

// The live match as the title starts one, through the driver with every
// frame on time: ten computer players, one-minute periods (play goes on into
// extra periods while the score is level).
void BM_DriverStepTitleMatch(benchmark::State& state) {
    BenchWorld w;
    w.StartTitleMatch(0, -1, 1);
    test::ScriptedInputLog& input = test::InputScript();
    StepMatchSimulation(w.guest(), w.match, w.step_length);  // the clock start runs no step
    int64_t steps = 0;
    for (auto _ : state) {
        input.arrived.insert(int32_t(w.match->step_index));
        StepMatchSimulation(w.guest(), w.match, w.step_length);
        ++steps;
    }
    Report(state, steps, 0);
}
BENCHMARK(BM_DriverStepTitleMatch);

// A one-line accessor called through its registered entry and directly.
void BM_CallThroughEntry(benchmark::State& state) {
    BenchWorld w;
    w.StartPlay(false, -1);
    const uint32_t player = w.SlotPlayer(3).address();
    for (auto _ : state) benchmark::DoNotOptimize(CallEntryOf<&IsActionCode15>(w.guest(), player));
}
BENCHMARK(BM_CallThroughEntry);

void BM_CallDirect(benchmark::State& state) {
    BenchWorld w;
    w.StartPlay(false, -1);
    GuestPtr<Player> player = w.SlotPlayer(3);
    for (auto _ : state) {
        benchmark::DoNotOptimize(player);
        benchmark::DoNotOptimize(IsActionCode15(w.guest(), player));
    }
}
BENCHMARK(BM_CallDirect);

}  // namespace
