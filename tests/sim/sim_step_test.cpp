// The whole simulated step over a set-up match in live play: a pad's pass
// reaches its receiver, a seeded match on a fixed input script repeats byte
// for byte, and a restored snapshot re-run on the same frames reproduces the
// live run. Each check runs with the world's own step and with the driver's.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "generated/default/app/entry_call.h"
#include "generated/default/match/match_driver.h"
#include "generated/default/sim/ball_record.h"
#include "generated/default/snapshots/play_state.h"
#include "generated/default/snapshots/random_generator.h"
#include "tests/sim/sim_step_world.h"

namespace sim_step_test {

using namespace title;
using test::InputBytes;
using test::SimStepWorld;

struct Mode {
    const char* name;
    bool driver;
};
constexpr Mode kModes[] = {{"own step", false}, {"driver step", true}};

void RunStep(SimStepWorld& w, const Mode& mode, const InputBytes& frame, bool live) {
    if (mode.driver) {
        w.DriverStep(frame, live);
    } else {
        w.match->live_step = live ? 1 : 0;
        w.Step(frame);
    }
}

// Pad 0's holder stands in his back court with its teammate straight up the
// stick; one press of the pass button launches the pass, and once the catch
// count-down has run out the receiver takes the ball, with one catch cue.
TEST(SimStepTest, APassPressReachesTheReceiverAfterTheCountdownWithOneCatchCue) {
    for (const Mode& mode : kModes) {
        SimStepWorld w;
        w.StartPlay(true, 0);
        const GuestPtr<Ball> ball = w.MatchBall();
        const GuestPtr<Player> passer(GuestPtr<PlayerSlot>(Load32(kTitleAppSlotPointers))->player);
        ASSERT_EQ(int32_t(ball->holder_slot), 0) << mode.name;
        ASSERT_EQ(int32_t(passer->pad), 0) << mode.name;

        RunStep(w, mode, test::PadFrame(0, 127, 0x0001), true);
        const int32_t receiver = ball->receiver_slot;
        ASSERT_GE(receiver, 1) << mode.name << ": no pass was launched";
        ASSERT_LE(receiver, 4) << mode.name;
        EXPECT_EQ(int32_t(ball->holder_slot), -1) << mode.name;
        EXPECT_EQ(passer->holds_ball, 0) << mode.name;
        EXPECT_EQ(int32_t(passer->action_code), 1) << mode.name;
        EXPECT_GT(int32_t(ball->catch_delay), 0) << mode.name;

        int steps = 1;
        while (int32_t(ball->holder_slot) < 0 && steps < 240) {
            RunStep(w, mode, test::PadFrame(0, 0, 0), true);
            ++steps;
            if (int32_t(ball->catch_delay) > 0) {
                ASSERT_EQ(int32_t(ball->holder_slot), -1) << mode.name << ": caught during the count-down";
                ASSERT_TRUE(SimStepWorld::PlayerCues().empty()) << mode.name;
            }
        }
        ASSERT_EQ(int32_t(ball->holder_slot), receiver) << mode.name << " after " << steps << " steps";
        for (int i = 0; i < 30; ++i) RunStep(w, mode, test::PadFrame(0, 0, 0), true);
        const auto& cues = SimStepWorld::PlayerCues();
        ASSERT_EQ(cues.size(), 1u) << mode.name;
        EXPECT_EQ(cues[0].code, 0u) << mode.name;
        const GuestPtr<Player> catcher(
            GuestPtr<PlayerSlot>(Load32(kTitleAppSlotPointers + 4 * uint32_t(receiver)))->player);
        EXPECT_EQ(cues[0].roster_index, int32_t(catcher->presentation_id)) << mode.name;
        EXPECT_EQ(catcher->holds_ball, 1) << mode.name;
        EXPECT_EQ(int32_t(ball->passer_slot), 0) << mode.name;
    }
}

constexpr int32_t kMatchSteps = 2000;
constexpr int32_t kSaveStep = 1000;
constexpr int32_t kLiveRun = 100;

// Two pad players on the input script; and ten computer players, whose
// director also shoots, so loose balls and pickups come into play.
struct Play {
    const char* name;
    bool pads;
    int32_t holder;
};
constexpr Play kPlays[] = {{"two pads", true, 0}, {"ten computer players", false, 2}};

std::vector<uint64_t> RunScript(const Mode& mode, const Play& play) {
    SimStepWorld w;
    w.StartPlay(play.pads, play.holder);
    SeedRandom(w.guest(), GuestPtr<RandomGenerator>(kMatchRandomState), 20261217u);
    std::vector<uint64_t> hashes;
    for (int32_t s = 0; s < kMatchSteps; ++s) {
        RunStep(w, mode, test::ScriptFrame(s), true);
        hashes.push_back(w.RecordHash());
    }
    return hashes;
}

// Two runs of the same seeded match on the same input script leave the same
// bytes in every record and in the match random state after every step.
TEST(SimStepTest, ASeededMatchOnAFixedScriptRepeatsEveryByteOfEveryStep) {
    for (const Mode& mode : kModes) {
        for (const Play& play : kPlays) {
            const std::vector<uint64_t> first = RunScript(mode, play);
            const std::vector<uint64_t> second = RunScript(mode, play);
            ASSERT_EQ(first.size(), second.size());
            for (size_t s = 0; s < first.size(); ++s)
                ASSERT_EQ(first[s], second[s])
                    << mode.name << ", " << play.name << ": the runs part after step " << s;
        }
    }
}

// Saving the registered bytes at step k, running live to k + 100, restoring
// (the raw random state, every action rebuilt) and re-running the same frames
// as steps that are not live gives the same registered bytes at every step.
TEST(SimStepTest, ARestoredSnapshotReRunOnTheSameFramesMatchesTheLiveRun) {
    for (const Mode& mode : kModes) {
        for (const Play& play : kPlays) {
            SimStepWorld w;
            w.StartPlay(play.pads, play.holder);
            SeedRandom(w.guest(), GuestPtr<RandomGenerator>(kMatchRandomState), 20261217u);
            for (int32_t s = 0; s < kSaveStep; ++s) RunStep(w, mode, test::ScriptFrame(s), true);
            const size_t catches_before = SimStepWorld::PlayerCues().size();
            const uint32_t saved = w.SaveRegistered();
            std::vector<uint64_t> live;
            for (int32_t s = kSaveStep; s < kSaveStep + kLiveRun; ++s) {
                RunStep(w, mode, test::ScriptFrame(s), true);
                live.push_back(w.RegisteredHash());
            }
            w.RestoreRegistered(saved);
            for (int32_t s = kSaveStep; s < kSaveStep + kLiveRun; ++s) {
                RunStep(w, mode, test::ScriptFrame(s), false);
                ASSERT_EQ(w.RegisteredHash(), live[size_t(s - kSaveStep)])
                    << mode.name << ", " << play.name << ": the re-run parts from the live run at step " << s;
            }
            EXPECT_GT(catches_before, 0u)
                << mode.name << ", " << play.name << ": the match never passed the ball";
        }
    }
}

// The driver fed the script's frames on time, and again with each frame up to
// `late` steps late (it runs ahead on guessed frames and rolls back when the
// real ones come): at every step confirmed in both runs the registered bytes
// are the same.
std::map<int32_t, uint64_t> RunFrames(int32_t late) {
    SimStepWorld w;
    w.StartPlay(true, 0);
    SeedRandom(w.guest(), GuestPtr<RandomGenerator>(kMatchRandomState), 20261217u);
    test::ScriptedInputLog& input = test::InputScript();
    input = test::ScriptedInputLog{};
    for (int32_t s = 0; s < kMatchSteps + 16; ++s) input.frames[s] = test::ScriptFrame(s);
    StepMatchSimulation(w.guest(), w.match, w.step_length);  // the clock start runs no step
    std::map<int32_t, uint64_t> confirmed;
    for (int32_t frame = 0; int32_t(w.match->step_index) < kMatchSteps && frame < 4 * kMatchSteps; ++frame) {
        for (int32_t s = std::max(0, frame - late); s <= frame; ++s) {
            const int32_t delay =
                late > 0 ? int32_t((uint32_t(s) * 2654435761u >> 7) % uint32_t(late + 1)) : 0;
            if (s + delay <= frame) input.arrived.insert(s);
        }
        StepMatchSimulation(w.guest(), w.match, w.step_length);
        if (w.match->predicting == 0) confirmed[w.match->step_index] = w.RegisteredHash();
    }
    EXPECT_GE(int32_t(w.match->step_index), kMatchSteps);
    if (late > 0) {
        EXPECT_GT(input.peeked.size(), 100u) << "the driver never ran on a guess";
    }
    return confirmed;
}

TEST(SimStepTest, LateFramesRolledBackByTheDriverLeaveTheOnTimeBytes) {
    const std::map<int32_t, uint64_t> on_time = RunFrames(0);
    for (int32_t late : {1, 3}) {
        size_t common = 0;
        for (const auto& [step, hash] : RunFrames(late)) {
            const auto it = on_time.find(step);
            if (it == on_time.end()) continue;
            ++common;
            ASSERT_EQ(hash, it->second)
                << "frames up to " << late << " late: the bytes differ at step " << step;
        }
        EXPECT_GT(common, 300u) << late;
    }
}

// The pad's step gives up a stick push toward a court bound its player has
// passed by rewriting its input; the driver must leave the frame it was handed
// as it was taken, since the store records that frame and a replay runs it
// again (a rewritten frame replays another step).
TEST(SimStepTest, TheDriverLeavesTheFrameAsTakenWhenAPadStepRewritesItsInput) {
    struct World : SimStepWorld {
        using GuestFixture::Alloc;
    } w;
    w.StartPlay(true, 0);
    w.PlaceAt(0, 30.0f, 0.0f);  // far past the side bound, stick pushing further out
    const InputBytes taken = test::PadFrame(127, 0, 0);
    const uint32_t frame = w.Alloc(uint32_t(taken.size()));
    std::memcpy(GuestToHost(frame), taken.data(), taken.size());
    CallEntryOf<&SimulateMatchStep>(w.guest(), w.match.address(), frame, 0u);
    EXPECT_EQ(std::memcmp(GuestToHost(frame), taken.data(), taken.size()), 0);
}

}  // namespace sim_step_test
