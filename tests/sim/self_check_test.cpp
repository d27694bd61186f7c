// The store's self-check over the driver: in mode 2 every 100 steps the driver
// replays the recorded window from the older checkpoint and compares each
// replayed step with the recorded one. A deterministic step must pass that
// check whether the input came on time or late (run ahead on guesses, then
// rolled back), and a field the step uses but the snapshot leaves out must be
// caught, named by a field it throws off.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "generated/default/core/report_observer.h"
#include "generated/default/match/match_driver.h"
#include "generated/default/sim/record_data.h"
#include "generated/default/snapshots/random_generator.h"
#include "generated/default/snapshots/snapshot_store.h"
#include "tests/sim/sim_step_world.h"

namespace self_check_test {

using namespace title;
using test::SimStepWorld;

constexpr int32_t kSelfCheckSteps = 2000;

struct CheckRun {
    uint32_t mismatched = 0;
    int32_t steps = 0;
    size_t guesses = 0;
    std::vector<std::string> lines;  // the replay's difference lines
};

// Runs the driver in snapshot mode 2 with each frame up to `late` steps late.
// `before_start` may change the world before the match is set up.
template <class F>
CheckRun RunSelfCheck(int32_t late, F before_start) {
    SimStepWorld w;
    before_start(w);
    w.StartPlay(true, 0, 2);
    SeedRandom(w.guest(), GuestPtr<RandomGenerator>(kMatchRandomState), 20261217u);
    test::ScriptedInputLog& input = test::InputScript();
    input = test::ScriptedInputLog{};
    for (int32_t s = 0; s < kSelfCheckSteps + 16; ++s) input.frames[s] = test::ScriptFrame(s);

    CheckRun run;
    const ReportObserver previous = SetReportObserver([&](const Report& r) {
        if (r.kind == ReportKind::DebugPrintf && r.text.rfind("Replay differs", 0) == 0)
            run.lines.push_back(r.text);
    });
    StepMatchSimulation(w.guest(), w.match, w.step_length);  // the clock start runs no step
    // The input clock stands still while a replay runs and rejoins the live
    // step after it, so that the live run keeps running ahead of late frames
    // in every window.
    const auto store = GuestPtr<MatchSnapshotStore>(w.match->snapshot_store);
    int32_t clock = 0;
    for (int32_t frame = 0; int32_t(w.match->step_index) < kSelfCheckSteps && frame < 4 * kSelfCheckSteps;
         ++frame) {
        if (store->restore_pending == 0) {
            for (int32_t s = std::max(0, clock - late); s <= clock; ++s) {
                const int32_t delay =
                    late > 0 ? int32_t((uint32_t(s) * 2654435761u >> 7) % uint32_t(late + 1)) : 0;
                if (s + delay <= clock) input.arrived.insert(s);
            }
            ++clock;
        }
        const bool replaying = store->restore_pending != 0;
        StepMatchSimulation(w.guest(), w.match, w.step_length);
        if (replaying && store->restore_pending == 0) clock = w.match->step_index;
    }
    SetReportObserver(previous);
    run.mismatched = GetSnapshotStoreDiagnostics(store).mismatched_frames;
    run.steps = w.match->step_index;
    run.guesses = input.peeked.size();
    return run;
}

TEST(SelfCheckTest, LateFramesRolledBackPassTheReplayCheck) {
    for (int32_t late : {0, 1, 2, 3}) {
        const CheckRun run = RunSelfCheck(late, [](SimStepWorld&) {});
        ASSERT_GE(run.steps, kSelfCheckSteps) << late;
        if (late > 0) {
            EXPECT_GT(run.guesses, 100u) << late << ": the driver never ran on a guess";
        }
        EXPECT_EQ(run.mismatched, 0u) << "frames up to " << late << " steps late"
                                      << (run.lines.empty() ? "" : ", first: " + run.lines.front());
    }
}

// The ball's velocity row left out of the snapshot: the replay starts from the
// live velocity instead of the checkpoint's, the ball flies elsewhere and the
// check names the fields that moved.
TEST(SelfCheckTest, AFieldLeftOutOfTheSnapshotIsReportedByLabel) {
    constexpr uint32_t kBallVelocityRowEnabled = record_data::kBallFieldTable + 16 * 4 + 12;
    for (int32_t late : {0, 2}) {
        const CheckRun run = RunSelfCheck(late, [](SimStepWorld&) { Store8(kBallVelocityRowEnabled, 0); });
        EXPECT_GT(run.mismatched, 0u) << late;
        const bool names_ball_position = std::any_of(
            run.lines.begin(), run.lines.end(),
            [](const std::string& line) { return line.rfind("Replay differs: session.position", 0) == 0; });
        EXPECT_TRUE(names_ball_position)
            << late << (run.lines.empty() ? ": no line" : ": " + run.lines.front());
    }
}

}  // namespace self_check_test
