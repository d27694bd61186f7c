// A whole match, started as the title starts one, with computer players on
// both sides (the title's own action methods) and a seeded input stream that
// no player reads, played through four periods: two runs give the same bytes;
// late input, run ahead on guesses and rolled back, must end on the very
// bytes of on-time play; the store's replay check must find nothing over the
// run; and a field the step reads and writes but the snapshot leaves out must
// be caught and named. (A pad's player would ask for side stops whose overlay
// waits for a person.)

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iostream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "generated/default/core/report_observer.h"
#include "generated/default/match/match_driver.h"
#include "generated/default/sim/record_data.h"
#include "generated/default/snapshots/random_generator.h"
#include "generated/default/snapshots/snapshot_replay.h"
#include "generated/default/snapshots/snapshot_store.h"
#include "tests/sim/sim_step_world.h"
#include "tests/support/function_patch.h"

namespace whole_match_test {

using namespace title;
using test::InputBytes;
using test::SimStepWorld;

// At most this many steps; four one-minute periods take fewer. A run to the
// end of the match (or, with the points level, the start of the fifth period)
// goes on a few steps past it, so that the step a late run ends on is one of
// its own.
constexpr int32_t kWholeMatchSteps = 40000;
constexpr int32_t kOverrun = 16;
constexpr int32_t kPeriodsPlayed = 4;
constexpr int32_t kPeriodMinutes = 1;
constexpr uint32_t kPadSeed = 71u;

// A pad stream: the stick held for seeded stretches, sparse presses of the
// pass, shot, sprint and call buttons, and now and then a step without the
// pad's input. The guesses the driver runs on differ from it.
std::vector<InputBytes> SeededPadStream(int32_t steps, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<InputBytes> frames(size_t(steps) + 64);
    int8_t x = 0, y = 0;
    int32_t hold = 0;
    uint16_t held = 0;
    for (size_t s = 0; s < frames.size(); ++s) {
        if (hold-- <= 0) {
            x = int8_t(int32_t(rng() % 255) - 127);
            y = int8_t(int32_t(rng() % 255) - 127);
            hold = int32_t(rng() % 60) + 5;
            held = (rng() % 4 == 0) ? 0x0020 : 0;  // sprint over some stretches
        }
        uint16_t buttons = held;
        const uint32_t r = rng() % 200;
        if (r < 3)
            buttons |= 0x0001;
        else if (r < 5)
            buttons |= 0x0002;
        else if (r < 6)
            buttons |= 0x0040;
        else if (r < 7)
            buttons |= 0x0080;
        InputBytes b = test::PadFrame(x, y, buttons);
        b[5] = 0;  // pad 1 drives nobody
        if (rng() % 9 == 0) b[4] = 0;
        const auto step = uint32_t(s);
        b[0] = uint8_t(step >> 24);
        b[1] = uint8_t(step >> 16);
        b[2] = uint8_t(step >> 8);
        b[3] = uint8_t(step);
        frames[s] = b;
    }
    return frames;
}

// Frames the store's replay check compared, over all runs.
int64_t& VerifiedFrames() {
    static int64_t frames = 0;
    return frames;
}
void CountVerifiedFrame(PPCContext& ctx, uint8_t* base) {
    ++VerifiedFrames();
    TranslatedEntry<&VerifyReplayFrame>(ctx, base);
}

struct MatchRun {
    std::map<int32_t, uint64_t> confirmed;  // step -> registered bytes and random state, all input in
    int32_t steps = 0;
    int32_t end_step = 0;  // the first confirmed step of the match's end or of the fifth period
    test::MatchTally tally;
    size_t guesses = 0;
    uint32_t mismatched = 0;
    int64_t verified = 0;            // frames the replay check compared
    std::vector<std::string> lines;  // the replay's difference lines
};

uint64_t RegisteredAndRandom(SimStepWorld& w) {
    uint64_t h = w.RegisteredHash();
    const uint8_t* random = GuestToHost(kMatchRandomState);
    for (int i = 0; i < 8; ++i) h = (h ^ random[i]) * 1099511628211ull;
    return h;
}

// The driver over the seeded stream with each frame up to `late` steps late,
// in store `mode`, from the title's match start to step `end` or, with `end`
// 0, to the end of the match or the fifth period; `before_start` may
// change the world before the match is set up. With `tally` the run counts
// what the match does (test::Tally()); only an on-time run in mode 0 runs
// every step once.
template <class F>
MatchRun RunWholeMatch(int32_t late, int32_t mode, F before_start, int32_t end = 0, bool tally = false) {
    SimStepWorld w(true);
    before_start(w);
    w.StartTitleMatch(mode, -1, kPeriodMinutes);
    if (tally) w.CountMatchEvents();
    test::PatchFunction(w.guest().base, GuestAddressOf<&VerifyReplayFrame>(), &CountVerifiedFrame);
    const int64_t verified_before = VerifiedFrames();
    int32_t last = end > 0 ? end : kWholeMatchSteps;
    test::ScriptedInputLog& input = test::InputScript();
    input = test::ScriptedInputLog{};
    const std::vector<InputBytes> stream = SeededPadStream(kWholeMatchSteps, kPadSeed);
    for (size_t s = 0; s < stream.size(); ++s) input.frames[int32_t(s)] = stream[s];

    MatchRun run;
    ReportObserver previous;
    previous = SetReportObserver([&](const Report& r) {
        if (r.kind == ReportKind::DebugPrintf && r.text.rfind("Replay differs", 0) == 0)
            run.lines.push_back(r.text.substr(0, r.text.find_last_not_of('\n') + 1) + " (step " +
                                std::to_string(int32_t(w.match->step_index)) + ")");
        // The tally reads the match's events from the world's own log.
        if (tally && previous) previous(r);
    });
    StepMatchSimulation(w.guest(), w.match, w.step_length);  // the clock start runs no step
    const auto store = GuestPtr<MatchSnapshotStore>(w.match->snapshot_store);
    int32_t clock = 0;
    const GuestPtr<PlayState> play_state = w.MatchPlayState();
    for (int32_t frame = 0; frame < 4 * kWholeMatchSteps; ++frame) {
        if (w.match->predicting == 0 && store->restore_pending == 0) {
            if (int32_t(w.match->step_index) >= last) break;
            if (end == 0 && run.end_step == 0 &&
                (int32_t(play_state->period) >= kPeriodsPlayed || IsMatchOver(w.guest(), play_state) != 0)) {
                run.end_step = w.match->step_index;
                last = run.end_step + kOverrun;
            }
        }
        if (store->restore_pending == 0) {
            for (int32_t s = std::max(0, clock - late); s <= clock; ++s) {
                const int32_t delay =
                    late > 0 ? int32_t((uint32_t(s) * 2654435761u >> 7) % uint32_t(late + 1)) : 0;
                // Past the end every frame is in, so the run closes confirmed.
                if (s + delay <= clock || clock >= last) input.arrived.insert(s);
            }
            ++clock;
        }
        const bool replaying = store->restore_pending != 0;
        StepMatchSimulation(w.guest(), w.match, w.step_length);
        if (replaying && store->restore_pending == 0) clock = w.match->step_index;
        if (w.match->predicting == 0 && store->restore_pending == 0) {
            run.confirmed[w.match->step_index] = RegisteredAndRandom(w);
            if (tally) w.NoteStep();
        }
    }
    SetReportObserver(previous);
    run.mismatched = GetSnapshotStoreDiagnostics(store).mismatched_frames;
    run.steps = w.match->step_index;
    if (tally) run.tally = test::Tally();
    run.guesses = input.peeked.size();
    run.verified = VerifiedFrames() - verified_before;
    return run;
}

// The first step both runs confirmed whose bytes differ, or -1.
int32_t FirstDifference(const MatchRun& a, const MatchRun& b) {
    for (const auto& [step, hash] : b.confirmed) {
        const auto it = a.confirmed.find(step);
        if (it != a.confirmed.end() && it->second != hash) return step;
    }
    return -1;
}

const MatchRun& OnTimeMatch() {
    static const MatchRun run = RunWholeMatch(
        0, 0, [](SimStepWorld&) {}, 0, true);
    return run;
}

// Four periods of rules, possessions and restarts, and a second run to the
// same bytes at every step.
TEST(WholeMatchTest, TwoRunsOfAFullMatchGiveTheSameBytes) {
    const MatchRun& first = OnTimeMatch();
    ASSERT_GT(first.end_step, 0) << "four periods not played in " << kWholeMatchSteps << " steps";
    const test::MatchTally& t = first.tally;
    std::cout << "full match: " << first.end_step << " steps to its end, " << t.periods << " periods begun, "
              << t.rule_check_calls << " rule checks (" << t.rule_searches << " with the code search), "
              << t.violation_total() << " violations (";
    for (int code = 0; code < 9; ++code) std::cout << (code ? " " : "") << code << ":" << t.violations[code];
    std::cout << "), " << t.possessions << " possessions, " << t.fouls << " fouls, " << t.shots
              << " shots of " << t.shot_calls << " releases asked, " << t.restarts << " restarts, points "
              << t.points[0] << "-" << t.points[1] << "\n";
    // Play moves: the rules search, the ball changes hands, shots go up and
    // every stop is restarted, through all four periods.
    EXPECT_GE(t.periods, kPeriodsPlayed);
    EXPECT_GT(t.rule_searches, 1000);
    EXPECT_GE(t.possessions, 4);
    EXPECT_GE(t.restarts, 4);
    EXPECT_GT(t.shots, 0);

    const MatchRun second = RunWholeMatch(
        0, 0, [](SimStepWorld&) {}, first.steps);
    ASSERT_EQ(second.confirmed.size(), first.confirmed.size());
    EXPECT_EQ(FirstDifference(first, second), -1);
}

TEST(WholeMatchTest, LateInputRolledBackEndsOnTheBytesOfOnTimePlay) {
    const MatchRun& on_time = OnTimeMatch();
    ASSERT_GT(on_time.end_step, 0);
    for (int32_t late : {1, 2, 3}) {
        const MatchRun run = RunWholeMatch(
            late, 0, [](SimStepWorld&) {}, on_time.end_step);
        ASSERT_GE(run.steps, on_time.end_step) << late;
        EXPECT_GT(run.guesses, 100u) << late << ": the driver never ran on a guess";
        std::cout << "frames up to " << late << " steps late: " << run.guesses
                  << " guesses, confirmed to step " << run.confirmed.rbegin()->first << "\n";
        EXPECT_EQ(FirstDifference(on_time, run), -1) << "frames up to " << late << " steps late";
        const auto end = run.confirmed.rbegin();
        ASSERT_GE(end->first, on_time.end_step) << late;
        ASSERT_TRUE(on_time.confirmed.count(end->first)) << late;
        EXPECT_EQ(end->second, on_time.confirmed.at(end->first))
            << "frames up to " << late << " steps late: the end differs";
    }
}

// Every window the store checks over the run replays to the recorded bytes,
// with input on time or late. The pad's pass path rewrites its input frame
// inside the step, so this also shows the store records and replays the frame
// as it was taken.
TEST(WholeMatchTest, TheStoresReplayCheckFindsNoMismatchOverTheMatch) {
    const int32_t end = OnTimeMatch().end_step;
    ASSERT_GT(end, 0);
    for (int32_t late : {0, 3}) {
        const MatchRun run = RunWholeMatch(
            late, 2, [](SimStepWorld&) {}, end);
        ASSERT_GE(run.steps, end) << late;
        std::string first;
        for (size_t i = 0; i < std::min<size_t>(run.lines.size(), 6); ++i) first += "\n  " + run.lines[i];
        EXPECT_EQ(run.mismatched, 0u) << "frames up to " << late << " steps late" << first;
        EXPECT_GT(run.verified, 1000) << late;
        std::cout << "replay check, frames up to " << late << " steps late: " << run.verified
                  << " frames compared, " << run.mismatched << " mismatched\n";
    }
}

// The player's routine fields (animation choice, routine timer, ...) that the
// action methods read and write every step, left out of the snapshot: the
// replay starts from the live values and the check names a player's field that
// moved. The clean run of the same length shows every line is the planted
// fault's.
TEST(WholeMatchTest, APlayerFieldLeftOutOfTheSnapshotIsReportedByLabel) {
    constexpr uint32_t kRoutineFieldsRow = 25;
    constexpr uint32_t kRoutineFieldsEnabled = record_data::kPlayerFieldTable + 16 * kRoutineFieldsRow + 12;
    constexpr int32_t kSteps = 2000;
    const MatchRun clean = RunWholeMatch(
        2, 2, [](SimStepWorld&) {}, kSteps);
    ASSERT_EQ(clean.mismatched, 0u) << (clean.lines.empty() ? "" : clean.lines.front());
    const MatchRun run = RunWholeMatch(
        2, 2, [](SimStepWorld&) { Store8(kRoutineFieldsEnabled, 0); }, kSteps);
    EXPECT_GT(run.mismatched, 0u);
    ASSERT_FALSE(run.lines.empty());
    std::cout << "planted fault: " << run.mismatched
              << " mismatched frames, first line: " << run.lines.front() << "\n";
    const bool names_a_player_field =
        std::any_of(run.lines.begin(), run.lines.end(),
                    [](const std::string& line) { return line.rfind("Replay differs: slot", 0) == 0; });
    EXPECT_TRUE(names_a_player_field) << run.lines.front();
}

}  // namespace whole_match_test
