// Steps per second of the whole simulated step (both teams, ten players with
// their controllers, the ball) in live play: ten computer players, and two pad
// players on the input script of the determinism checks. "x_realtime" is the
// steps per second over the 60 steps of one second of play; the goal is 1000.
// Also the driver's step of the match as the title starts one (frames on time
// and three late), what a rollback costs against one step of that match, its
// snapshot save and restore against two memcpy of the same bytes, and the cost
// of a call through a title function's entry against a direct one.
//
// The title-match benchmarks play a window of one minute of live play again
// and again (the registered state is put back at its start), so their figures
// do not drift with the run's length.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "generated/default/app/entry_call.h"
#include "generated/default/core/core_data.h"
#include "generated/default/match/driver_calls.h"
#include "generated/default/match/match_driver.h"
#include "generated/default/sim/ball.h"
#include "generated/default/sim/player_action.h"
#include "generated/default/snapshots/play_state.h"
#include "generated/default/snapshots/snapshot_host_state.h"
#include "generated/default/snapshots/snapshot_replay.h"
#include "tests/sim/sim_step_world.h"

namespace {

using namespace title;

constexpr double kStepsPerSecondOfPlay = 60.0;
constexpr int32_t kWarmUpSteps = 600;      // the opening tip and into live play
constexpr int32_t kWindowSteps = 60 * 60;  // one minute of play, then back to its start

// The title match's input frames: each step's frame has arrived once its step
// is at or below this. Nothing is logged, so long runs stay the same size.
int32_t g_arrived_through = 0;
uint32_t StreamIsReady(Guest&, uint32_t, int32_t step) { return step <= g_arrived_through ? 1 : 0; }
uint32_t StreamFrame(Guest&, uint32_t out, uint32_t, int32_t step) {
    std::memset(GuestToHost(out), 0, 16);
    Store32(out, uint32_t(step));
    return out;
}

class BenchWorld : public test::SimStepWorld {
  public:
    // `authored`: the title's own action classes, as the live match runs them.
    explicit BenchWorld(bool authored = false) : SimStepWorld(authored) {}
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

    // The title's match with ten computer players on streamed frames, past its
    // warm-up, with the start of its replay window saved.
    void StartStreamedTitleMatch() {
        StartTitleMatch(0, -1, 1);
        Patch(driver_calls::kIsInputFrameReady, &TranslatedEntry<&StreamIsReady>);
        Patch(driver_calls::kTakeInputFrame, &TranslatedEntry<&StreamFrame>);
        Patch(driver_calls::kPeekInputFrame, &TranslatedEntry<&StreamFrame>);
        test::MatchLog().record_allocations = false;
        StepMatchSimulation(guest(), match, step_length);  // the clock start runs no step
        for (int32_t k = 0; k < kWarmUpSteps; ++k) DriverFrame(0);
        window_start_ = SaveRegistered();
        window_step_ = match->step_index;
    }
    // One driver frame with frames up to `late` steps behind the step clock.
    void DriverFrame(int32_t late) {
        g_arrived_through = int32_t(match->step_index) - late;
        StepMatchSimulation(guest(), match, step_length);
    }
    // Back to the start of the window once it is played through.
    void KeepInWindow() {
        if (int32_t(match->step_index) - window_step_ < kWindowSteps || match->predicting != 0) return;
        RestoreRegistered(window_start_);
        match->step_index = window_step_;
    }

  private:
    uint32_t window_start_ = 0;
    int32_t window_step_ = 0;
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
    BenchWorld w(true);
    w.StartStreamedTitleMatch();
    int64_t steps = 0;
    for (auto _ : state) {
        w.DriverFrame(0);
        w.KeepInWindow();
        ++steps;
    }
    Report(state, steps, 0);
}
BENCHMARK(BM_DriverStepTitleMatch);

// Every frame three steps late: each driver frame restores the rollback
// snapshot and re-runs the newly confirmed step and the predicted ones.
void BM_DriverStepTitleMatchThreeLate(benchmark::State& state) {
    BenchWorld w(true);
    w.StartStreamedTitleMatch();
    int64_t frames = 0;
    for (auto _ : state) {
        w.DriverFrame(3);
        w.KeepInWindow();
        ++frames;
    }
    Report(state, frames, 0);
}
BENCHMARK(BM_DriverStepTitleMatchThreeLate);

// One rollback of the live match against one of its steps: save the state,
// run a step on a guess, restore it (the snapshot copy, the random state and
// every player's action), run the step again. "restore_per_step" is the
// restore's time over the steps'; "allocations_per_restore" counts the
// title's allocator calls made while restoring.
void BM_TitleMatchRollback(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    BenchWorld w(true);
    w.StartStreamedTitleMatch();
    const uint32_t rollback = w.SaveRegistered();
    const GuestPtr<MatchSnapshotStore> store(w.match->snapshot_store);
    Clock::duration in_steps{}, in_restores{};
    int64_t steps = 0, restores = 0, allocations = 0;
    for (auto _ : state) {
        SaveMatchSnapshot(w.guest(), store, rollback);
        const int32_t step = w.match->step_index;
        const auto t0 = Clock::now();
        w.DriverFrame(0);
        const auto t1 = Clock::now();
        const uint32_t count_before = Load32(core_data::kAllocCount);
        w.RestoreRegistered(rollback);
        allocations += int64_t(Load32(core_data::kAllocCount) - count_before);
        const auto t2 = Clock::now();
        w.match->step_index = step;
        w.DriverFrame(0);
        const auto t3 = Clock::now();
        in_steps += (t1 - t0) + (t3 - t2);
        in_restores += t2 - t1;
        steps += 2;
        ++restores;
        w.KeepInWindow();
    }
    auto ns = [](Clock::duration d) {
        return double(std::chrono::duration_cast<std::chrono::nanoseconds>(d).count());
    };
    state.counters["step_ns"] = steps ? ns(in_steps) / double(steps) : 0.0;
    state.counters["restore_ns"] = restores ? ns(in_restores) / double(restores) : 0.0;
    state.counters["restore_per_step"] =
        steps && restores ? (ns(in_restores) / double(restores)) / (ns(in_steps) / double(steps)) : 0.0;
    state.counters["allocations_per_restore"] = restores ? double(allocations) / double(restores) : 0.0;
}
BENCHMARK(BM_TitleMatchRollback);

// Save and restore of the live match's registered state (the table the
// title's match set-up registers) against two memcpy of as many bytes.
void BM_TitleMatchSaveRestore(benchmark::State& state) {
    BenchWorld w(true);
    w.StartStreamedTitleMatch();
    const GuestPtr<MatchSnapshotStore> store(w.match->snapshot_store);
    const uint32_t buffer = w.SaveRegistered();
    const uint32_t total = SaveMatchSnapshot(w.guest(), store, 0);
    for (auto _ : state) {
        benchmark::DoNotOptimize(SaveMatchSnapshot(w.guest(), store, buffer));
        RestoreMatchSnapshot(w.guest(), store, buffer);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 2 * total);
    state.counters["blocks"] = double(store->entry_count);
    state.counters["bytes"] = double(total);
    const snapshot_detail::CopyPlan& plan = snapshot_detail::CurrentCopyPlan(store);
    state.counters["runs"] = double(plan.runs.size());
    state.counters["long_runs"] = double(plan.long_runs.size());
    double pieces = 0;
    for (const auto& group : plan.pieces) pieces += double(group.size());
    state.counters["pieces"] = pieces;
}
BENCHMARK(BM_TitleMatchSaveRestore);

void BM_TitleMatchTwoMemcpy(benchmark::State& state) {
    BenchWorld w(true);
    w.StartStreamedTitleMatch();
    const uint32_t total =
        SaveMatchSnapshot(w.guest(), GuestPtr<MatchSnapshotStore>(w.match->snapshot_store), 0);
    std::vector<uint8_t> live(total), image(total);
    for (auto _ : state) {
        std::memcpy(image.data(), live.data(), total);
        benchmark::ClobberMemory();
        std::memcpy(live.data(), image.data(), total);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 2 * total);
}
BENCHMARK(BM_TitleMatchTwoMemcpy);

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
