// A small match of our own, stepped over test records that draw from the
// match random state: run on time, run with late inputs (save, predict,
// restore, re-run), and run through the verification cycle. The registered
// state must come out byte for byte the same.

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <random>
#include <vector>

#include "generated/default/snapshots/random_generator.h"
#include "tests/snapshots/snapshot_fixture.h"

namespace {

using namespace title;

// The byte offsets of these fields are repeated by hand in SetUpMatch, so a moved or resized field
// must be changed there too; the size checks catch only a change of the total.
struct TestMatch {
    be<uint32_t> step_index;
    be<uint32_t> random_seed;  // the generator's mirror
    be<int32_t> score[2];
    be<float> ball[3];
    be<uint32_t> live_steps;  // live-only bookkeeping, not registered
};
static_assert(sizeof(TestMatch) == 32);

struct TestPlayer {
    be<float> x;
    be<float> y;
    be<uint16_t> stamina;
    uint8_t has_ball;
    uint8_t pad11;
    be<uint32_t> action;
    be<uint32_t> live_touches;  // not registered
    be<uint32_t> spare;
};
static_assert(sizeof(TestPlayer) == 24);

using Input = std::array<uint8_t, kMatchInputFrameSize>;
constexpr uint8_t kZeroDrawCommand = 0xA5;  // input byte 15: the step's last draw is 0
// The draw from this state is 0, which leaves 0 in the mirror: the one value that SeedRandom
// cannot put back.
constexpr uint32_t kStateBeforeZeroDraw = 20057;
constexpr int kPlayers = 10;

class MatchWorld : public test::SnapshotFixture {
  protected:
    GuestPtr<RandomGenerator> generator{kMatchRandomState};
    GuestPtr<TestMatch> match;
    GuestPtr<TestPlayer> players;
    GuestPtr<MatchSnapshotStore> store;
    uint32_t input_frame = 0;
    bool faulty_step = false;

    // Gives each run new records and a new store, and puts the generator, which sits at a fixed
    // address, back to seed 5. Two runs in one test therefore start from the same random state.
    void SetUpMatch(int32_t mode) {
        store = MakeStore(mode);
        match = New<TestMatch>();
        players = GuestPtr<TestPlayer>(Alloc(sizeof(TestPlayer) * kPlayers));
        input_frame = Alloc(kMatchInputFrameSize);
        RegisterRecord(store, match.address(), "match",
                       {{"step", 0, 4},
                        {"seed", 4, 4},
                        {"score0", 8, 4},
                        {"score1", 12, 4},
                        {"ball", 16, 12},
                        {"liveSteps", 28, 4, false}},
                       sizeof(TestMatch));
        for (int p = 0; p < kPlayers; ++p) {
            RegisterRecord(store, (players + p).address(), "player" + std::to_string(p),
                           {{"x", 0, 4},
                            {"y", 4, 4},
                            {"stamina", 8, 2},
                            {"hasBall", 10, 1},
                            {"action", 12, 4},
                            {"touches", 16, 4, false},
                            {"spare", 20, 4, false}},
                           sizeof(TestPlayer));
        }
        AllocateSnapshotFrames(guest(), store);
        ASSERT_EQ(ReportCount(), 0u);
        // The mirror is the registered seed field, so every draw lands in the snapshots although
        // the generator's own state is not registered. Seeding comes after this, so that the field
        // holds 5 before the first save.
        InitRandomGenerator(guest(), generator, match.At(&TestMatch::random_seed));
        SeedRandom(guest(), generator, 5);
        for (int p = 0; p < kPlayers; ++p) {
            players[p].x = float(p);
            players[p].stamina = 1000;
        }
    }

    uint32_t Draw() { return NextRandom(guest(), generator); }

    // Advances the match by one step from 16 input bytes: 0 to 10 move the players, 12 to 14 the
    // ball, and 15 is the command. Byte p + 1 moves y of player p and also x of player p + 1. The
    // step makes one draw per player and one at the end, so a wrong generator state spreads to all
    // players.
    void Step(const Input& in) {
        std::memcpy(GuestToHost(input_frame), in.data(), in.size());
        const uint8_t* frame = GuestToHost(input_frame);
        match->step_index = match->step_index + 1;
        for (int p = 0; p < kPlayers; ++p) {
            TestPlayer& pl = players[p];
            const uint32_t r = Draw();
            pl.x = pl.x + float(int8_t(frame[p])) * 0.01f + float(r % 5) * 0.001f;
            pl.y = pl.y - float(int8_t(frame[p + 1])) * 0.02f;
            pl.stamina = uint16_t(pl.stamina + (r & 3) - 1);
            pl.action = r % 11;
            // Each player is tested against his own draw, so several or none may have the ball
            // after a step.
            pl.has_ball = uint8_t(r % 10 == uint32_t(p));
            pl.live_touches = pl.live_touches + 1;
            if (r % 97 == 0) match->score[p & 1] = match->score[p & 1] + 2;
        }
        for (int i = 0; i < 3; ++i) match->ball[i] = match->ball[i] + float(int8_t(frame[12 + i])) * 0.5f;
        // A restore does not put live_steps back, so a replay sees a later count than the live run
        // did. A replay 100 steps on shifts the remainder by 100 % 3 = 1, and different points are
        // added to score[0].
        if (faulty_step) match->score[0] = match->score[0] + int32_t(match->live_steps % 3);
        if (frame[15] == kZeroDrawCommand) SeedRandom(guest(), generator, kStateBeforeZeroDraw);
        Draw();
        match->live_steps = match->live_steps + 1;
    }

    // Puts a snapshot back as the match driver does: the blocks, then the raw
    // generator state from the restored seed word.
    void Restore(uint32_t buffer, bool seed_instead = false) {
        // The blocks must go back first: they bring the saved seed word, which the generator is
        // then loaded from. Writing that word in memory does not change the generator's own state.
        RestoreMatchSnapshot(guest(), store, buffer);
        if (seed_instead) {
            SeedRandom(guest(), generator, match->random_seed);
        } else {
            RestoreRandomState(guest(), generator, match->random_seed);
        }
    }

    std::vector<uint8_t> Image() {
        // With a buffer of 0 the save only returns the size needed; the second call fills the
        // buffer.
        std::vector<uint8_t> image(SaveMatchSnapshot(guest(), store, 0));
        uint32_t buffer = Alloc(uint32_t(image.size()));
        SaveMatchSnapshot(guest(), store, buffer);
        std::memcpy(image.data(), GuestToHost(buffer), image.size());
        heap().Free(buffer);
        return image;
    }
};

std::vector<Input> MakeInputs(int steps, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<Input> inputs(steps);
    for (int s = 0; s < steps; ++s) {
        for (auto& b : inputs[s]) b = uint8_t(rng());
        // Replaces the random byte, so the command comes at steps 20, 60, 100 and so on and not by
        // chance in between.
        inputs[s][15] = s % 40 == 20 ? kZeroDrawCommand : 0;
    }
    return inputs;
}

// Each input arrives 0 to 3 steps late; the step after each zero draw is
// late, so a rollback point follows a draw of 0.
std::vector<int> MakeArrivals(const std::vector<Input>& inputs, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<int> arrival(inputs.size());
    for (size_t s = 0; s < inputs.size(); ++s) {
        int delay = int(rng() % 4);
        // A delay is at most 3, so step 16 arrives by tick 19 and no prediction is open when the
        // zero draw of step 20 runs. Step 21, two ticks late, then makes the rollback point just
        // where the saved seed word is 0.
        if (s % 40 >= 17 && s % 40 <= 20) delay = 0;
        if (s % 40 == 21) delay = 2;
        arrival[s] = int(s) + delay;
    }
    return arrival;
}

class RollbackTest : public MatchWorld {
  protected:
    static constexpr int kSteps = 2000;

    struct LateRun {
        std::vector<std::vector<uint8_t>> confirmed;  // image after step s, once s is confirmed
        int rollbacks = 0;
        int rollback_points_after_zero_draw = 0;
    };

    std::vector<std::vector<uint8_t>> RunOnTime(const std::vector<Input>& inputs) {
        SetUpMatch(0);
        std::vector<std::vector<uint8_t>> images;
        for (const Input& in : inputs) {
            Step(in);
            images.push_back(Image());
        }
        return images;
    }

    LateRun RunLate(const std::vector<Input>& inputs, const std::vector<int>& arrival, bool seed_instead) {
        SetUpMatch(0);
        LateRun run;
        run.confirmed.resize(inputs.size());
        const uint32_t rollback = Alloc(SaveMatchSnapshot(guest(), store, 0));
        int next_step = 0;
        int first_predicted = -1;
        Input last_known{};
        // Runs step s with what has arrived by this tick. The first step without its input saves
        // the state before it runs; later ones keep that point, so one buffer is enough. A missing
        // input is guessed from the last known one, and the guess need not be good, because a
        // rollback runs the step again.
        auto run_step = [&](int s, int tick) {
            const bool known = arrival[s] <= tick;
            if (!known && first_predicted < 0) {
                SaveMatchSnapshot(guest(), store, rollback);
                first_predicted = s;
                if (match->random_seed == 0) ++run.rollback_points_after_zero_draw;
            }
            if (known) last_known = inputs[s];
            Input predicted = last_known;
            predicted[15] = 0;
            Step(known ? inputs[s] : predicted);
            // While a prediction is open, even a step with known input stands on guessed state, so
            // its image is not kept.
            if (first_predicted < 0) run.confirmed[s] = Image();
        };
        // Goes on after the last step until the late inputs are in, or the final steps would stay
        // unconfirmed.
        for (int tick = 0; next_step < int(inputs.size()) || first_predicted >= 0; ++tick) {
            if (first_predicted >= 0 && arrival[first_predicted] <= tick) {
                ++run.rollbacks;
                Restore(rollback, seed_instead);
                const int from = first_predicted;
                // Cleared before the re-run so that run_step can open a new point. If step 5
                // arrives at tick 7 and step 6 at tick 8, the re-run at tick 7 confirms 5 and
                // saves again before 6.
                first_predicted = -1;
                for (int s = from; s < next_step; ++s) run_step(s, tick);
            }
            if (next_step < int(inputs.size())) run_step(next_step++, tick);
        }
        return run;
    }
};

TEST_F(RollbackTest, LateInputsRolledBackGiveTheOnTimeImages) {
    const auto inputs = MakeInputs(kSteps, 58);
    const auto on_time = RunOnTime(inputs);
    const LateRun late = RunLate(inputs, MakeArrivals(inputs, 17), false);
    // The two counts make sure that rollbacks really happen; 2000 steps hold 50 zero draws, each
    // followed by a late step.
    EXPECT_GT(late.rollbacks, 400);
    EXPECT_GT(late.rollback_points_after_zero_draw, 40);
    for (int s = 0; s < kSteps; ++s) {
        ASSERT_EQ(late.confirmed[s], on_time[s]) << "step " << s;
    }
}

// The control: re-seeding in place of the raw restore turns a saved 0 into 1.
TEST_F(RollbackTest, ReseedingOnRestoreLosesTheZeroState) {
    const auto inputs = MakeInputs(kSteps, 58);
    const auto on_time = RunOnTime(inputs);
    // Inputs and arrivals are those of the test above, so the way of restoring is the only
    // difference.
    const LateRun late = RunLate(inputs, MakeArrivals(inputs, 17), true);
    EXPECT_NE(late.confirmed.back(), on_time.back());
}

class VerificationCycleTest : public MatchWorld {
  protected:
    // The driver's verification cycle: checkpoints at step 0 and every step
    // 99 mod 100, a frame recorded after every live step, and every 100 steps
    // a replay from the older checkpoint, checked frame by frame.
    int Run(const std::vector<Input>& inputs) {
        SetUpMatch(2);
        const uint32_t size = SaveMatchSnapshot(guest(), store, 0);
        const uint32_t older = Alloc(size), newer = Alloc(size);
        bool first_checkpoint = true;
        int restore_step = 99;
        int replays = 0;
        Input replayed{};
        for (int s = 0; s < int(inputs.size());) {
            // At step 99 the older checkpoint takes over the one from step 0 and the newer is
            // saved before the step runs. After the replay step 99 passes here again, which moves
            // both checkpoints to its start, so the replay at step 199 begins from step 99.
            if (!IsSnapshotRestorePending(guest(), store) && (s == 0 || s % 100 == 99)) {
                if (first_checkpoint) {
                    SaveMatchSnapshot(guest(), store, older);
                    first_checkpoint = false;
                } else {
                    std::memcpy(GuestToHost(older), GuestToHost(newer), size);
                }
                SaveMatchSnapshot(guest(), store, newer);
                Restore(newer);
            }
            Step(inputs[s]);
            // Has to follow Step, which leaves the input bytes in input_frame and the state they
            // led to in the records.
            RecordStateFrame(guest(), store, input_frame);
            if (s == restore_step && RequestSnapshotRestore(guest(), store)) {
                ++replays;
                restore_step += 100;
                Restore(older);
                while (IsSnapshotRestorePending(guest(), store)) {
                    std::memcpy(replayed.data(), GuestToHost(NextRecordedInputFrame(guest(), store)), 16);
                    Step(replayed);
                    VerifyReplayFrame(guest(), store);
                }
                // Returns to the state before the current step, since the replay has overwritten
                // the live records.
                Restore(newer);
                continue;  // the step that asked for the replay runs again live
            }
            ++s;
        }
        return replays;
    }
};

TEST_F(VerificationCycleTest, ADeterministicMatchPassesEveryReplay) {
    // Replays are asked for at steps 99, 199 and so on up to 999, which makes ten.
    EXPECT_EQ(Run(MakeInputs(1000, 7)), 10);
    EXPECT_EQ(GetSnapshotStoreDiagnostics(store).mismatched_frames, 0u);
    EXPECT_EQ(ReportCount(), 0u);
}

TEST_F(VerificationCycleTest, AStepThatReadsLiveOnlyStateFailsTheCheck) {
    faulty_step = true;
    Run(MakeInputs(300, 7));
    EXPECT_GT(GetSnapshotStoreDiagnostics(store).mismatched_frames, 0u);
    const auto lines = ReportTexts(ReportKind::DebugPrintf);
    ASSERT_FALSE(lines.empty());
    // The fault changes score[0] and nothing that the draws or other fields depend on, so the
    // first report has to name that field.
    EXPECT_NE(lines[0].find("match.score0"), std::string::npos) << lines[0];
}

}  // namespace
