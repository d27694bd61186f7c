// The fixed-step driver over a set-up match whose players are the
// simulation's stand-ins: rollback repeats the on-time run byte for byte, the
// prediction allowance, the self-check replay, the step balance and the pass list.

#include "generated/default/match/match_driver.h"

#include <cmath>
#include <map>
#include <random>

#include "generated/default/match/driver_calls.h"
#include "generated/default/match/driver_data.h"
#include "generated/default/match/match_event_calls.h"
#include "generated/default/match/match_option_globals.h"
#include "generated/default/match/possession.h"
#include "generated/default/match/rule_calls.h"
#include "generated/default/sim/ball_record.h"
#include "generated/default/snapshots/play_state_data.h"
#include "generated/default/snapshots/play_state_transitions.h"
#include "generated/default/snapshots/random_generator.h"
#include "generated/default/snapshots/snapshot_replay.h"
#include "tests/match/driver_world.h"

namespace test {
namespace {

using namespace title;

struct DriverCounts {
    int records = 0;
    int restores = 0;
    std::vector<std::pair<uint32_t, int32_t>> saves;  // buffer, step index at the save
    std::vector<uint32_t> thinkers;
};
DriverCounts& Counts() {
    static DriverCounts c;
    return c;
}
uint32_t g_counted_match = 0;

void CountingRecord(Guest& g, GuestPtr<MatchSnapshotStore> store, uint32_t frame) {
    ++Counts().records;
    RecordStateFrame(g, store, frame);
}
void CountingRestore(Guest& g, GuestPtr<MatchSnapshotStore> store, uint32_t buffer) {
    ++Counts().restores;
    RestoreMatchSnapshot(g, store, buffer);
}
uint32_t CountingSave(Guest& g, GuestPtr<MatchSnapshotStore> store, uint32_t buffer) {
    if (buffer != 0 && g_counted_match != 0)
        Counts().saves.push_back({buffer, int32_t(GuestPtr<Match>(g_counted_match)->step_index)});
    return SaveMatchSnapshot(g, store, buffer);
}
void CountingThink(Guest&, uint32_t player) { Counts().thinkers.push_back(player); }

// A player step that plays a small game on the real play state: every player
// moves by its pad's stick bytes when its input is present and draws once from
// the match random state; the player on pad 0 keeps the ball, takes every
// restart, and its button byte scores, calls a team stoppage, stops play or
// reports a tick. Nothing else of the simulation runs.
void PlayingPlayerStep(Guest& g, GuestPtr<Player> player, uint32_t frame) {
    if (player->position == 0) return;
    const GuestPtr<PlayerSlotState> s(player->position);
    const int32_t pad = player->pad;
    const bool present = (pad == 0 || pad == 1) && Load8(frame + 4 + uint32_t(pad)) != 0;
    float dx = 0.0f, dy = 0.0f;
    uint8_t buttons = 0;
    if (present) {
        const uint32_t input = frame + 6 + 4 * uint32_t(pad);
        dx = float(int8_t(Load8(input))) / 1024.0f;
        dy = float(int8_t(Load8(input + 1))) / 1024.0f;
        buttons = Load8(input + 2);
    }
    const uint32_t draw = NextRandom(g, GuestPtr<RandomGenerator>(kMatchRandomState));
    s->position[0] = s->position[0] + dx + float(int32_t(draw % 5) - 2) / 4096.0f;
    s->position[1] = s->position[1] + dy;
    if (pad != 0) return;

    const GuestPtr<Match> match(Load32(kTitleAppMatch));
    const GuestPtr<PlayState> ps(match->play_state);
    const GuestPtr<Ball> ball = RunningMatchBall();
    if (int32_t(ball->holder_slot) < 0) {
        ball->holder_slot = 0;
        ball->last_slot = 0;
    }
    if (int32_t(ps->phase) == kWaitRestartPhase) BeginRestartPossession(g, ps);
    if (int32_t(ps->phase) == kRestartTakenPhase) EndRestartPossession(g, ps);
    if (int32_t(ps->phase) != kOpenPlayPhase || !present) return;
    const int32_t side = int32_t(draw & 1);
    switch (buttons) {
        case 1:
            AddSidePoints(g, ps, side, 2);
            AdvancePlayState(g, ps, side + 1);
            break;
        case 2: {
            const GuestPtr<Team> team(side == 0 ? uint32_t(match->team0) : uint32_t(match->team1));
            if (MayTeamCallStoppage(g, ps, team)) {
                QueueTeamEvent(g, ps, team);
                AdvancePlayState(g, ps, 3);
            }
            break;
        }
        case 3:
            AdvancePlayState(g, ps, 8);
            break;
        case 4:
            AdvancePlayState(g, ps, 0);
            break;
        default:
            break;
    }
}

// An event sink whose every event is over by the next step, so play resumes.
void SinkQuiet(Guest&) {}
uint32_t SinkEventOver(Guest&, uint32_t) { return 1; }
uint32_t SinkNoWord(Guest&, uint32_t) { return 0; }
float SinkNoDelay(Guest&, uint32_t) { return 0.0f; }

class MatchDriverTest : public DriverWorld {
  protected:
    MatchDriverTest() {
        Counts() = DriverCounts{};
        g_counted_match = 0;
        Patch(driver_calls::kRecordStateFrame, &TranslatedEntry<&CountingRecord>);
        Patch(driver_calls::kRestoreMatchSnapshot, &TranslatedEntry<&CountingRestore>);
        Patch(driver_calls::kSaveMatchSnapshot, &TranslatedEntry<&CountingSave>);
    }
    void Start(int32_t mode = 0, uint32_t seed = 1) {
        StartMatch(mode);
        InputScript() = ScriptedInputLog{};
        g_counted_match = match.address();
        for (int32_t s = 0; s < 12000; ++s) InputScript().frames[s] = MakeFrame(s, seed);
        Frame();  // the clock start runs no step
        ASSERT_EQ(int32_t(match->step_index), 0);
    }
    // The registered bytes at every step the run had confirmed all input up to,
    // keyed by that step index.
    using Trace = std::map<int32_t, uint64_t>;
    Trace Run(int32_t steps, const std::vector<int32_t>& delays, const std::vector<float>& frame_steps) {
        Trace trace;
        int32_t frame = 0;
        size_t next_time = 0;
        while (int32_t(match->step_index) < steps) {
            for (int32_t s = std::max(0, frame - 4); s <= frame; ++s)
                if (s + delays[size_t(s) % delays.size()] <= frame) Arrive(s);
            Frame(step_length * frame_steps[next_time++ % frame_steps.size()]);
            ++frame;
            if (match->predicting == 0) trace[match->step_index] = Fingerprint();
            if (frame > 4 * steps) break;
        }
        return trace;
    }
    static size_t CompareTraces(const Trace& a, const Trace& b) {
        size_t common = 0;
        for (const auto& [step, print] : b) {
            const auto it = a.find(step);
            if (it == a.end()) continue;
            ++common;
            EXPECT_EQ(it->second, print) << "registered bytes differ after step " << step - 1;
            if (it->second != print) break;
        }
        return common;
    }
};

TEST_F(MatchDriverTest, RestoreKeepsARandomStateOfZeroSoTheNextDrawRepeats) {
    Start();
    GuestPtr<RandomGenerator> generator(kMatchRandomState);
    RestoreRandomState(guest(), generator, 0);
    ASSERT_EQ(uint32_t(match->random_seed), 0u);
    SaveMatchSnapshot(guest(), GuestPtr<MatchSnapshotStore>(match->snapshot_store), match->rollback_snapshot);
    NextRandom(guest(), generator);
    NextRandom(guest(), generator);

    RestoreRandomAndActions(guest(), match, match->rollback_snapshot);
    EXPECT_EQ(uint32_t(generator->state), 0u);
    EXPECT_EQ(uint32_t(match->random_seed), 0u);
    EXPECT_EQ(NextRandom(guest(), generator), 38u);  // a state of 1 would give 41
    EXPECT_EQ(uint32_t(match->random_seed), 38u);
}

TEST_F(MatchDriverTest, DelayedFramesAndOtherFrameTimesLeaveTheRegisteredBytesOfTheOnTimeRun) {
    constexpr int32_t kSteps = 10000;
    // The play state's own rules run: one-minute periods with the imposed
    // stoppages brought inside them, and players that play on it.
    Store32(kOptionPeriodMinutes, 1);
    StoreF32(play_state_data::kImposeThird, 50.0f);
    StoreF32(play_state_data::kImposeFirst, 40.0f);
    StoreF32(play_state_data::kImposeSecond, 20.0f);
    Patch(driver_calls::kUpdatePlayerStep, &TranslatedEntry<&PlayingPlayerStep>);
    Store32(kMatchEventSinkPointer, Alloc(64));
    Patch(driver_calls::kIsFloat48BelowDefault, &TranslatedEntry<&SinkEventOver>);
    Patch(driver_calls::kAdvanceEventSink, &TranslatedEntry<&SinkQuiet>);
    Patch(match_event_calls::kDispatchMatchEvent, &TranslatedEntry<&SinkQuiet>);
    Patch(match_event_calls::kGetSinkEventWord, &TranslatedEntry<&SinkNoWord>);
    Patch(rule_calls::kGetLinkedFloatOrDefault, &TranslatedEntry<&SinkNoDelay>);
    Start(0, 7);
    SaveStart();
    const Trace on_time = Run(kSteps, {0}, {1.0f});
    ASSERT_GE(int32_t(match->step_index), kSteps);
    const GuestPtr<PlayState> ps(match->play_state);
    EXPECT_GE(int32_t(ps->period), 1) << "the run never left its first period";
    EXPECT_GT(int32_t(ps->points[0]) + int32_t(ps->points[1]), 0);
    EXPECT_LT(int32_t(ps->stoppage_allowance[0]) + int32_t(ps->stoppage_allowance[1]), 12);

    std::mt19937 rng(1234);
    std::vector<int32_t> delays(kSteps + 8);
    for (int32_t& d : delays) d = int32_t(rng() % 4);
    RewindToStart();
    const Trace delayed = Run(kSteps, delays, {1.0f});
    ASSERT_GE(int32_t(match->step_index), kSteps - 4);
    EXPECT_GT(InputScript().peeked.size(), 1000u) << "the delays never made the driver predict";
    EXPECT_GT(CompareTraces(on_time, delayed), 1000u);

    RewindToStart();
    ArriveThrough(kSteps + 8);
    const Trace uneven = Run(kSteps, {0}, {0.5f, 2.5f, 1.0f, 0.25f, 1.75f, 3.0f, 0.0f});
    EXPECT_GT(CompareTraces(on_time, uneven), 1000u);

    // The same play with the self-check on: every replay matches.
    Start(2, 7);
    Run(kSteps, {0}, {1.0f});
    ASSERT_GE(int32_t(match->step_index), kSteps - 4);
    EXPECT_GT(int32_t(match->next_self_check_step), kSteps - 200) << "the self-check never ran";
    EXPECT_EQ(
        GetSnapshotStoreDiagnostics(GuestPtr<MatchSnapshotStore>(match->snapshot_store)).mismatched_frames,
        0u);
}

TEST_F(MatchDriverTest, AMissingFramePredictsAndLateFramesRollBackOnce) {
    Start();
    match->prediction_allowance = 3;
    ArriveThrough(1);
    Frame();
    Frame();
    ASSERT_EQ(int32_t(match->step_index), 2);
    const int records = Counts().records;
    const uint64_t before = Fingerprint();

    // Step 2's frame is missing: it runs on a guess, not live, not recorded.
    Frame();
    EXPECT_EQ(match->predicting, 1);
    EXPECT_EQ(int32_t(match->first_unconfirmed_step), 2);
    EXPECT_EQ(match->live_step, 0);
    EXPECT_EQ(int32_t(match->step_index), 3);
    EXPECT_EQ(Counts().records, records);
    EXPECT_EQ(InputScript().peeked.back(), 2);
    {
        // The rollback snapshot holds the state before step 2.
        const uint32_t rollback = match->rollback_snapshot;
        const uint32_t live =
            Alloc(SaveMatchSnapshot(guest(), GuestPtr<MatchSnapshotStore>(match->snapshot_store), 0));
        SaveMatchSnapshot(guest(), GuestPtr<MatchSnapshotStore>(match->snapshot_store), live);
        RestoreMatchSnapshot(guest(), GuestPtr<MatchSnapshotStore>(match->snapshot_store), rollback);
        EXPECT_EQ(Fingerprint(), before);
        RestoreMatchSnapshot(guest(), GuestPtr<MatchSnapshotStore>(match->snapshot_store), live);
    }
    Frame();
    Frame();
    ASSERT_EQ(int32_t(match->step_index), 5);

    // Frames 2 to 4 arrive together.
    const int restores = Counts().restores;
    InputScript().taken.clear();
    Arrive(2);
    Arrive(3);
    Arrive(4);
    Frame();
    EXPECT_EQ(Counts().restores, restores + 1);
    EXPECT_EQ(InputScript().taken, (std::vector<int32_t>{2, 3, 4}));
    EXPECT_EQ(Counts().records, records + 3);
    EXPECT_EQ(int32_t(match->first_unconfirmed_step), 5);
    EXPECT_EQ(match->predicting, 1);
    EXPECT_EQ(int32_t(match->step_index), 6);

    // With the current frame there too, prediction ends on a confirmed step.
    Arrive(5);
    Arrive(6);
    Frame();
    EXPECT_EQ(match->predicting, 0);
    EXPECT_EQ(int32_t(match->first_unconfirmed_step), 6);
    EXPECT_EQ(int32_t(match->step_index), 7);
    EXPECT_EQ(match->live_step, 1);
}

TEST_F(MatchDriverTest, RunningTooFarAheadWaitsAndRaisesTheAllowanceOnlyInsideItsWindow) {
    struct Case {
        float raise_timer;
        int32_t allowance_after;
    };
    for (const Case c : {Case{0.0f, 2}, Case{1.0f, 1}}) {
        SCOPED_TRACE(c.raise_timer);
        Start();
        ArriveThrough(1);
        Frame();
        Frame();
        Frame();  // step 2 on a guess: depth 0
        Frame();  // step 3: depth 1, the allowance
        ASSERT_EQ(int32_t(match->step_index), 4);
        match->allowance_raise_timer = c.raise_timer;
        Frame();  // step 4: depth 2 passes the allowance of 1
        EXPECT_EQ(match->waiting_for_peer, 1);
        EXPECT_EQ(int32_t(match->prediction_allowance), c.allowance_after);
        EXPECT_EQ(int32_t(match->step_index), 4);
        for (int i = 0; i < 5; ++i) Frame();
        EXPECT_EQ(int32_t(match->step_index), 4) << "the wait holds the step index";

        Arrive(2);
        Arrive(3);
        Frame();  // depth back to 0
        EXPECT_EQ(match->waiting_for_peer, 0);
        EXPECT_EQ(int32_t(match->step_index), 5);
    }
}

TEST_F(MatchDriverTest, TheAllowanceFallsByOnePerPassAfterTheDelayNeverBelowOne) {
    Start();
    StoreF32(driver_data::kAllowanceLowerDelay, 0.26f);
    ArriveThrough(100);
    match->prediction_allowance = 3;
    match->allowance_lower_timer = 0.0f;
    std::vector<int32_t> seen;
    for (int i = 0; i < 20; ++i) {
        Frame();
        seen.push_back(match->prediction_allowance);
    }
    // 16 passes of 1/60 s pass the delay.
    EXPECT_EQ(seen[14], 3);
    EXPECT_EQ(seen[15], 2);
    EXPECT_EQ(seen[16], 1);
    EXPECT_EQ(seen[19], 1);
}

TEST_F(MatchDriverTest, SelfCheckReplaysTheWindowAndGoesOnLive) {
    Start(2);
    ArriveThrough(300);
    for (int i = 0; i < 100; ++i) Frame();
    // Checkpoints: both buffers before step 0, the newer one again before step 99.
    std::vector<int32_t> newer_saves;
    for (const auto& [buffer, step] : Counts().saves)
        if (buffer == match->newer_checkpoint) newer_saves.push_back(step);
    EXPECT_EQ(newer_saves, (std::vector<int32_t>{0, 99}));
    GuestPtr<MatchSnapshotStore> store(match->snapshot_store);
    ASSERT_EQ(store->restore_pending, 1);
    EXPECT_EQ(Counts().records, 100);
    EXPECT_EQ(int32_t(store->recorded_frame_count), 100);
    EXPECT_EQ(int32_t(match->next_self_check_step), 199);
    EXPECT_EQ(int32_t(match->step_index), 0);

    // The trigger's pass was not counted against the clock, so the first
    // replay frame runs two of the 99 replayed steps.
    int frames = 0;
    while (store->restore_pending != 0 && frames < 200) {
        Frame();
        ++frames;
        if (store->restore_pending != 0) {
            EXPECT_EQ(match->resimulating, 1);
        }
    }
    EXPECT_EQ(frames, 98);
    EXPECT_EQ(store->restore_pending, 0);
    EXPECT_EQ(GetSnapshotStoreDiagnostics(store).mismatched_frames, 0u);
    EXPECT_EQ(int32_t(match->step_index), 99);

    InputScript().taken.clear();
    Frame();
    EXPECT_EQ(InputScript().taken, (std::vector<int32_t>{99}));
    EXPECT_EQ(match->live_step, 1);
    EXPECT_EQ(int32_t(match->step_index), 100);
}

TEST_F(MatchDriverTest, AByteChangedBetweenRecordAndReplayIsReported) {
    Start(2);
    ArriveThrough(300);
    for (int i = 0; i < 51; ++i) Frame();
    Store8(match.address() + 384, 0x5a);  // registered, and no step writes it
    for (int i = 0; i < 49 + 99; ++i) Frame();
    EXPECT_GT(
        GetSnapshotStoreDiagnostics(GuestPtr<MatchSnapshotStore>(match->snapshot_store)).mismatched_frames,
        0u);
}

TEST_F(MatchDriverTest, ModeZeroTakesNoCheckpointAndNoSelfCheck) {
    Start(0);
    ArriveThrough(300);
    for (int i = 0; i < 150; ++i) Frame();
    for (const auto& [buffer, step] : Counts().saves) {
        EXPECT_NE(buffer, uint32_t(match->older_checkpoint)) << "step " << step;
        EXPECT_NE(buffer, uint32_t(match->newer_checkpoint)) << "step " << step;
    }
    EXPECT_EQ(int32_t(match->next_self_check_step), 99);
    EXPECT_EQ(int32_t(match->step_index), 150);
}

TEST_F(MatchDriverTest, ABalanceAtTheRestValueRunsNoStepAndOneJustBelowRunsOnePass) {
    struct Case {
        float balance_before;  // before the frame subtracts its time
        int32_t steps;
    };
    Start();
    ArriveThrough(100);
    const float t = step_length;
    for (const Case c : {Case{t, 0}, Case{std::nextafter(t, 0.0f), 1}}) {
        SCOPED_TRACE(c.steps);
        const int32_t before = match->step_index;
        match->step_balance = c.balance_before;
        Frame(t);
        EXPECT_EQ(int32_t(match->step_index) - before, c.steps);
    }
}

// A frame time that is not a number or has no end would stop the match for
// good or never end the frame; the frame is refused and the next sound one
// steps as if it had not come.
TEST_F(MatchDriverTest, AFrameTimeThatCannotBeSteppedIsRefusedAndTheMatchGoesOn) {
    Start();
    ArriveThrough(100);
    for (const float t : {std::nanf(""), INFINITY, -INFINITY, 1.0e7f}) {
        SCOPED_TRACE(t);
        const int32_t step = match->step_index;
        const float balance = match->step_balance;
        const float elapsed = match->elapsed_time;
        Frame(t);
        EXPECT_EQ(int32_t(match->step_index), step);
        EXPECT_EQ(float(match->step_balance), balance);
        EXPECT_EQ(float(match->elapsed_time), elapsed);
        Frame();
        EXPECT_EQ(int32_t(match->step_index), step + 1);
    }
}

// A checkpoint no save wrote holds nothing of the match (here the zeros of a
// fresh buffer): restoring it would clear `ready` and stop the match.
TEST_F(MatchDriverTest, RestoringABufferNeverSavedIsRefusedAndTheMatchGoesOn) {
    Start(2);
    ArriveThrough(300);
    GuestPtr<MatchSnapshotStore> store(match->snapshot_store);
    const uint32_t size = SaveMatchSnapshot(guest(), store, 0);
    std::memset(GuestToHost(match->older_checkpoint), 0, size);
    const int32_t restores = Counts().restores;
    RestoreRandomAndActions(guest(), match, match->older_checkpoint);
    EXPECT_EQ(Counts().restores, restores);
    EXPECT_EQ(match->ready, 1);
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_EQ(int32_t(match->step_index), 10);
    // Once saved, it restores.
    SaveMatchSnapshot(guest(), store, match->older_checkpoint);
    const int32_t before = Counts().restores;
    RestoreRandomAndActions(guest(), match, match->older_checkpoint);
    EXPECT_EQ(Counts().restores, before + 1);
}

TEST_F(MatchDriverTest, ApplicationModeTwoHoldsTheStepPhaseFromStepTen) {
    Start();
    ArriveThrough(100);
    Store32(driver_data::kTitleAppMatchMode, 2);
    for (int i = 0; i < 20; ++i) {
        const float phase = match->step_phase;
        Frame();
        if (int32_t(match->step_index) >= 10) {
            EXPECT_EQ(match->step_gate, 0);
            EXPECT_EQ(float(match->step_phase), phase);
        } else {
            EXPECT_EQ(match->step_gate, 1);
            EXPECT_NE(float(match->step_phase), phase);
        }
    }
    EXPECT_EQ(int32_t(match->step_index), 20);
}

void KeepTeamStep(Guest&, uint32_t) {}

TEST_F(MatchDriverTest, APadPlayerThinksOnlyWhenItsInputIsPresent) {
    Start();
    Patch(driver_calls::kThinkPlayer, &TranslatedEntry<&CountingThink>);
    // The team step's opening of a phase may hand a pad to another player.
    Patch(driver_calls::kUpdateTeamStep, &TranslatedEntry<&KeepTeamStep>);
    const uint32_t pad1_player = SlotPlayer(5).address();
    ASSERT_EQ(int32_t(SlotPlayer(5)->pad), 1);
    for (uint8_t present : {0, 1}) {
        SCOPED_TRACE(int(present));
        Counts().thinkers.clear();
        const uint32_t frame = Alloc(16);
        Store8(frame + 4, 1);
        Store8(frame + 5, present);
        SimulateMatchStep(guest(), match, frame, 0);
        const auto& t = Counts().thinkers;
        EXPECT_EQ(std::count(t.begin(), t.end(), pad1_player), present);
        EXPECT_EQ(t.size(), size_t(9 + present));
    }
}

}  // namespace
}  // namespace test
