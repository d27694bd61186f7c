// Steps per second of a set-up match (ten stand-in players and the ball) fed
// by recorded frames: all on time, every frame three steps late (a rollback
// per frame), and one frame that catches up a whole second. The goal is
// 1000 x real time, 60,000 steps per second; the "x_goal" counter is the
// fraction of it reached.

#include <benchmark/benchmark.h>

#include <cstring>

#include "generated/default/match/driver_calls.h"
#include "generated/default/match/match_driver.h"
#include "generated/default/sim/player_record.h"
#include "tests/match/driver_world.h"

namespace title {
// The simulation's per-step player update, counted here and then run.
void UpdatePlayerStep(Guest& g, GuestPtr<Player> player, uint32_t frame);
}  // namespace title

namespace {

using namespace title;

constexpr double kGoalStepsPerSecond = 60000.0;

// The recorded frames: each step's frame has arrived once its step is at or
// below this.
int32_t g_arrived_through = 0;

uint32_t BenchIsReady(Guest&, uint32_t, int32_t step) { return step <= g_arrived_through ? 1 : 0; }

void WriteFrame(uint32_t out, int32_t step, bool present) {
    std::memset(GuestToHost(out), 0, 16);
    Store32(out, uint32_t(step));
    Store8(out + 4, present ? 1 : 0);
    Store8(out + 5, present ? 1 : 0);
    for (uint32_t i = 6; i < 14; ++i) Store8(out + i, uint8_t(step * 7 + int32_t(i) * 13));
}
uint32_t BenchTake(Guest&, uint32_t out, uint32_t, int32_t step) {
    WriteFrame(out, step, true);
    return out;
}
uint32_t BenchPeek(Guest&, uint32_t out, uint32_t, int32_t step) {
    WriteFrame(out, step, false);
    return out;
}

// Every simulated step, live, re-run or predicted, updates slot 0's player once.
int64_t g_simulated = 0;
uint32_t g_slot0_player = 0;
void CountingUpdatePlayerStep(Guest& g, uint32_t player, uint32_t frame) {
    if (player == g_slot0_player) ++g_simulated;
    title::UpdatePlayerStep(g, GuestPtr<Player>(player), frame);
}

class DriverBenchWorld : public test::DriverWorld {
  public:
    DriverBenchWorld() {
        Patch(driver_calls::kIsInputFrameReady, &TranslatedEntry<&BenchIsReady>);
        Patch(driver_calls::kTakeInputFrame, &TranslatedEntry<&BenchTake>);
        Patch(driver_calls::kPeekInputFrame, &TranslatedEntry<&BenchPeek>);
        g_arrived_through = 0;
        StartMatch(0);
        g_slot0_player = SlotPlayer(0).address();
        Patch(driver_calls::kUpdatePlayerStep, &TranslatedEntry<&CountingUpdatePlayerStep>);
        Frame();  // the clock start
        g_simulated = 0;
        test::MatchLog().record_allocations = false;
    }
    void TestBody() override {}
    using DriverWorld::Frame;
    int32_t step_index() { return match->step_index; }
};

void ReportSteps(benchmark::State& state, int64_t steps) {
    state.SetItemsProcessed(steps);
    state.counters["simulated_per_step"] = steps > 0 ? double(g_simulated) / double(steps) : 0.0;
    state.counters["steps_per_s"] = benchmark::Counter(double(steps), benchmark::Counter::kIsRate);
    state.counters["x_goal"] =
        benchmark::Counter(double(steps) / kGoalStepsPerSecond, benchmark::Counter::kIsRate);
}

void BM_MatchStepsOnTime(benchmark::State& state) {
    DriverBenchWorld world;
    const int32_t first = world.step_index();
    for (auto _ : state) {
        g_arrived_through = world.step_index();
        world.Frame();
    }
    ReportSteps(state, world.step_index() - first);
}
BENCHMARK(BM_MatchStepsOnTime);

// Frames arrive three frames after their step's time: every frame restores the
// rollback snapshot, re-runs the newly confirmed step and the predicted ones.
void BM_MatchStepsThreeLate(benchmark::State& state) {
    DriverBenchWorld world;
    int32_t frame = 0;
    const int32_t first = world.step_index();
    for (auto _ : state) {
        g_arrived_through = frame - 3;
        world.Frame();
        ++frame;
    }
    ReportSteps(state, world.step_index() - first);
}
BENCHMARK(BM_MatchStepsThreeLate);

// One frame of a whole second, all frames there: 60 steps in one call.
void BM_MatchCatchUpSecond(benchmark::State& state) {
    DriverBenchWorld world;
    const int32_t first = world.step_index();
    for (auto _ : state) {
        g_arrived_through = world.step_index() + 60;
        world.Frame(1.0f);
    }
    ReportSteps(state, world.step_index() - first);
}
BENCHMARK(BM_MatchCatchUpSecond);

}  // namespace
