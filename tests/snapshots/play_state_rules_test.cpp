// The per-step play-state rules over a scripted match, the stoppages they
// impose, the reports of each transition and the end of the match.

#include "generated/default/snapshots/play_state_rules.h"

#include <gtest/gtest.h>

#include <functional>

#include "generated/default/app/title_app.h"
#include "generated/default/match/match_data.h"
#include "generated/default/snapshots/play_state_data.h"
#include "generated/default/snapshots/play_state_transitions.h"
#include "tests/snapshots/play_state_world.h"

namespace test {
namespace {

using namespace title;
using Calls = std::vector<std::string>;

// Steps the rules one frame at a time and checks the play state, the fake answers and the call
// log. The world's answers stand in for the ball and the players, so a test decides who holds the
// ball.
class PlayStateRulesTest : public PlayStateWorld {
  protected:
    float step = 0.0f;
    std::vector<int32_t> phases;  // every phase the steps went through, repeats folded

    PlayStateRulesTest() { step = LoadF32(match_data::kStepLength); }

    // Records a phase only when it differs from the last one recorded, so a test can compare the
    // path and not the number of steps spent in each phase.
    void Step() {
        UpdatePlayStateRules(guest(), play_state);
        const int32_t phase = play_state->phase;
        if (phases.empty() || phases.back() != phase) phases.push_back(phase);
    }
    // Steps until `done` holds, taking every restart the way the ball does.
    bool RunUntil(const std::function<bool()>& done, int limit = 200000) {
        // The condition is tested before every step, so a state that already satisfies it takes no
        // step. The limit turns a match that hangs into a failed assertion.
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            // Nothing in this world plays the ball, so the restart possession has to be begun and
            // ended by hand or the match would wait here.
            if (int32_t(play_state->phase) == kWaitRestartPhase) {
                BeginRestartPossession(guest(), play_state);
                EndRestartPossession(guest(), play_state);
            }
            Step();
        }
        return done();
    }
    size_t Count(const std::string& name) const { return Logged(name).size(); }
    float Threshold(uint32_t address) { return LoadF32(address); }
    // Open play with the clock running just above `t`, the ball held.
    void RunningJustAbove(float t, int32_t period) {
        // Half a step above the threshold means a single Step takes the clock to half a step below
        // it, so the crossing falls in exactly that step. The queue and the pending stoppage are
        // cleared because earlier cases in a loop leave theirs behind.
        play_state->phase = kOpenPlayPhase;
        play_state->period = period;
        play_state->clock_running = 1;
        play_state->clock = t + step / 2;
        play_state->pending_stoppage = 0;
        for (auto& slot : play_state->stoppage_queue) slot = kNoStoppage;
        PlayStateAnswers().holder = PlayerOf(0).address();
    }
};

TEST_F(PlayStateRulesTest, AScriptedMatchRunsLeadInPeriodsAnExtraPeriodAndTheResult) {
    // The lead-in works on a clip figure, so the app needs an element address in guest memory
    // before the first step.
    Store32(kTitleAppAddress + uint32_t(offsetof(TitleApp, clip_figure_element)), Alloc(16));
    ResetPlayState(guest(), play_state);
    ClearLog();

    // Lead-in: nothing but the lead-in runs, the cue fires once.
    while (float(play_state->lead_in_timer) > 0.0f) Step();
    // No summary may be made until the lead-in timer is out; the count above zero further down
    // shows that the rest of the step has taken over.
    EXPECT_EQ(PlayStateAnswers().summaries, 0);
    EXPECT_EQ(Count("FireFixedMatchCue"), 1u);
    EXPECT_GT(Count("SetClipFigureActive(1)"), 0u);

    ASSERT_TRUE(RunUntil([&] { return int32_t(play_state->phase) == kOpenPlayPhase; }, 1000));
    // The list includes the phases seen in the lead-in loop, since Step has been recording from
    // the first call.
    EXPECT_EQ(phases, (std::vector<int32_t>{0, 1, 2, 3}));
    EXPECT_EQ(int32_t(play_state->period), 0);
    EXPECT_TRUE(Logged("PostMatchEvent").empty()) << "the first period begins without its event";
    EXPECT_EQ(Count("PostPlayerPositionEvent"), 1u);
    EXPECT_EQ(Count("FireLevelStateCue"), 1u);
    EXPECT_EQ(ui->overlay_scene_byte, 1) << "the match-started flag arms the in-match user scene";
    EXPECT_GT(PlayStateAnswers().summaries, 0);

    // The clock starts once the ball is held and runs out once.
    PlayStateAnswers().holder = PlayerOf(0).address();
    // An exact comparison with zero works because the clock stops at 0 and does not run below it.
    ASSERT_TRUE(RunUntil([&] { return float(play_state->clock) == 0.0f; }));
    EXPECT_EQ(Count("FireCueAndSpawnOverlay"), 1u);
    EXPECT_EQ(int32_t(play_state->phase), kTransitionPhase);
    // Rewind to the last step before zero with nobody holding a high ball.
    play_state->phase = kOpenPlayPhase;
    // Half a step is less than the next decrement, so the following Step crosses zero again and
    // fires the cue a second time. The remaining 119 steps at zero must add none.
    play_state->clock = step / 2;
    PlayStateAnswers().holder = 0;
    for (int i = 0; i < 120; ++i) Step();
    EXPECT_EQ(int32_t(play_state->phase), kOpenPlayPhase)
        << "the period ends only once the ball is held or low";
    EXPECT_EQ(float(play_state->clock), 0.0f);
    EXPECT_EQ(Count("FireCueAndSpawnOverlay"), 2u) << "once per crossing, never again at zero";
    // A loose low ball is the other way to end the period, with still nobody holding it.
    PlayStateAnswers().loose_low = 1;
    Step();
    EXPECT_EQ(int32_t(play_state->phase), kTransitionPhase);
    EXPECT_EQ(int32_t(play_state->last_code), kPeriodEndCode);
    // Gives the ball back to a holder, which the later periods need for their clocks to run and
    // end.
    PlayStateAnswers().loose_low = 0;
    PlayStateAnswers().holder = PlayerOf(0).address();

    ClearLog();
    ASSERT_TRUE(RunUntil([&] { return int32_t(play_state->period) == 1; }));
    EXPECT_EQ(Logged("PostMatchEvent"), Calls{"PostMatchEvent(PERIOD_START,0)"});
    EXPECT_EQ(Logged("StartPeriod"), Calls{"StartPeriod(1)"});
    EXPECT_EQ(int32_t(play_state->phase), kWaitRestartPhase);
    EXPECT_EQ(float(play_state->clock), 480.0f);

    // Periods 1 to 3, tied throughout.
    for (int32_t period = 2; period <= 4; ++period) {
        // Clearing the log for each period makes the single cue count as one crossing per period.
        ClearLog();
        ASSERT_TRUE(RunUntil([&] { return int32_t(play_state->period) == period; })) << period;
        EXPECT_EQ(Count("FireCueAndSpawnOverlay"), 1u) << period;
        // With the points level after the last regular period, the match goes on to period 4 and
        // no result work may have started.
        if (period == 4) {
            EXPECT_EQ(Count("RebuildSlotAssignments"), 0u);
            EXPECT_TRUE(Logged("CountTeamPlayersMatching").empty()) << "the points are level";
        }
    }
    EXPECT_EQ(int32_t(play_state->phase), 9);
    // A regular period starts at 480, the extra one at 300.
    EXPECT_EQ(float(play_state->clock), 300.0f) << "the extra period is at most its own length";
    EXPECT_EQ(int32_t(play_state->stoppage_allowance[0]), 3);
    EXPECT_EQ(int32_t(play_state->stoppage_allowance[1]), 3);

    // The extra period has its own lead-in. The list is filled after each step, so it begins with
    // 0 and not with the 9 the match was in before.
    phases.clear();
    ClearLog();
    ASSERT_TRUE(RunUntil([&] { return int32_t(play_state->phase) == kOpenPlayPhase; }, 1000));
    EXPECT_EQ(phases, (std::vector<int32_t>{0, 1, 2, 3}));
    EXPECT_EQ(Count("PrepareLeadIn"), 1u);
    EXPECT_TRUE(Logged("StartPeriod").empty());
    EXPECT_EQ(int32_t(play_state->period), 4);

    // A lead of two points breaks the tie, so the end of this period leads to the result and not
    // to another period.
    play_state->points[0] = 10;
    play_state->points[1] = 8;
    ASSERT_TRUE(RunUntil([&] { return Count("HudShowMatchResult") > 0; }));
    EXPECT_EQ(Logged("HudShowMatchResult"), Calls{"HudShowMatchResult(10,8,4,1,0)"});
    EXPECT_EQ(Logged("CountTeamPlayersMatching").front(), "CountTeamPlayersMatching(team0)");
    EXPECT_EQ(int32_t(play_state->period), 4);
    EXPECT_EQ(IsMatchOver(guest(), play_state), 1u);
}

TEST_F(PlayStateRulesTest, TheLastPeriodsLateClockCutsAllowancesToTwo) {
    // Period 2 shows that the cut does not apply before the last regular period; period 5 shows
    // that it still applies in later extra ones.
    for (const int32_t period : {2, 3, 5}) {
        RunningJustAbove(Threshold(play_state_data::kLateClock), period);
        play_state->stoppage_allowance[0] = 5;
        play_state->stoppage_allowance[1] = 1;
        Step();
        EXPECT_EQ(int32_t(play_state->stoppage_allowance[0]), period >= 3 ? 2 : 5) << period;
        // Two is an upper limit, not a new value: an allowance of 5 drops to 2 while 1 stays 1.
        EXPECT_EQ(int32_t(play_state->stoppage_allowance[1]), 1) << period;
    }
}

TEST_F(PlayStateRulesTest, StoppagesAreImposedWhenTooFewWereCalledByTheThresholds) {
    using namespace play_state_data;
    struct Case {
        int32_t period;
        std::vector<int32_t> queued;
        uint32_t threshold;
        int32_t pending;
    };
    // A pending value of 0 means nothing was imposed. At the second threshold the last queued
    // entry decides: after 0 the result is 2, after 1 it is 1, so {1, 0} gives 2 and {0, 1} gives
    // 1. The number queued matters as well: in period 0 an empty queue imposes at the first
    // threshold but not at the second.
    const Case cases[] = {
        {0, {}, kImposeFirst, 1},   {0, {1}, kImposeFirst, 0},     {0, {}, kImposeSecond, 0},
        {0, {0}, kImposeSecond, 2}, {0, {1}, kImposeSecond, 1},    {2, {}, kImposeFirst, 1},
        {1, {}, kImposeThird, 3},   {1, {0}, kImposeThird, 0},     {1, {}, kImposeFirst, 0},
        {3, {1}, kImposeFirst, 1},  {1, {1, 0}, kImposeSecond, 2}, {3, {0, 1}, kImposeSecond, 1},
        {3, {0}, kImposeSecond, 0}, {4, {}, kImposeFirst, 0},
    };
    for (const Case& c : cases) {
        RunningJustAbove(Threshold(c.threshold), c.period);
        // Has to follow RunningJustAbove, which empties the queue.
        for (size_t i = 0; i < c.queued.size(); ++i) play_state->stoppage_queue[i] = c.queued[i];
        Step();
        EXPECT_EQ(int32_t(play_state->pending_stoppage), c.pending)
            << "period " << c.period << ", " << c.queued.size() << " queued, threshold " << std::hex
            << c.threshold;
    }
}

TEST_F(PlayStateRulesTest, EachEndedTransitionReportsItsCodeToOverlayEventsAndCues) {
    struct Case {
        int32_t code;
        float direction;
        bool quiet;
        Calls calls;
    };
    // Direction 1 picks the UP event and -1 the DOWN event. Quiet mode drops the HUD calls but
    // keeps the event and the cue, as the quiet row for code 2 shows. Codes 5 and 14 report
    // nothing at all.
    const Case cases[] = {
        {1,
         1.0f,
         false,
         {"HudShowSideEvent(0)", "HudOnActionUpdate", "PostMatchEvent(SCORE_SIDE0_UP,1)",
          "FireMatchCueFromTable(1)"}},
        {2,
         -1.0f,
         false,
         {"HudShowSideEvent(1)", "HudOnActionUpdate", "PostMatchEvent(SCORE_SIDE1_DOWN,1)",
          "FireMatchCueFromTable(2)"}},
        {3,
         1.0f,
         false,
         {"HudShowStoppagesLeft(4)", "PostMatchEvent(STOPPAGE_UP,1)", "FireMatchCueFromTable(3)"}},
        {2, 1.0f, true, {"PostMatchEvent(SCORE_SIDE1_UP,1)", "FireMatchCueFromTable(2)"}},
        {5, 1.0f, false, {}},
        {9, -1.0f, false, {"PostMatchEvent(STOP9_DOWN,1)", "FireMatchCueFromTable(9)"}},
        {14, 1.0f, false, {}},
    };
    for (const Case& c : cases) {
        ClearLog();
        SetQuiet(c.quiet);
        PlayStateAnswers().attack_direction = c.direction;
        // Side 1 is the pending side, so code 3 shows the allowance of 4 stored for that side.
        ui->pending_side_value = 1;
        play_state->stoppage_allowance[1] = 4;
        play_state->phase = kTransitionPhase;
        play_state->next_phase = kWaitRestartPhase;
        // Less than one step remains, so the single Step ends the transition and moves on to the
        // next phase.
        play_state->transition_timer = step / 2;
        play_state->clock = 100.0f;
        play_state->last_code = c.code;
        Step();
        EXPECT_EQ(int32_t(play_state->phase), kWaitRestartPhase);
        // The whole log is compared, so an extra call or a changed order fails as well.
        EXPECT_EQ(PlayStateAnswers().log, c.calls) << "code " << c.code;
    }
}

TEST_F(PlayStateRulesTest, TheResultRequestsAwardsByMarginAndRatio) {
    struct Case {
        int32_t points0, points1;
        Calls awards;
    };
    // Award 1 goes by margin: 10 points earn it, 9 do not. Award 8 goes by ratio: 30 to 14 is more
    // than double and earns it, 30 to 20 is not. A loser on 0 points still counts, but 0 to 0
    // gives nothing.
    const Case cases[] = {
        {30, 14, {"RequestSideAward(0,1)", "RequestSideAward(0,8)"}},
        {30, 20, {"RequestSideAward(0,1)"}},
        {9, 0, {"RequestSideAward(0,8)"}},
        {14, 30, {"RequestSideAward(1,1)", "RequestSideAward(1,8)"}},
        {0, 0, {}},
    };
    for (const Case& c : cases) {
        ClearLog();
        play_state->points[0] = c.points0;
        play_state->points[1] = c.points1;
        FinishMatch(guest(), play_state);
        EXPECT_EQ(Logged("RequestSideAward"), c.awards) << c.points0 << "-" << c.points1;
    }
    ClearLog();
    // Quiet mode silences every logged call of the finish, not just the awards.
    SetQuiet(true);
    FinishMatch(guest(), play_state);
    EXPECT_TRUE(PlayStateAnswers().log.empty());
}

TEST_F(PlayStateRulesTest, TheStandoutHasMostTensThenMostPointsWithTiesToTheLowerIndex) {
    play_state->points[0] = 50;
    play_state->points[1] = 60;
    // Side 0 loses 50 to 60, so player 2 is passed over although its numbers are the highest of
    // all.
    SetStats(2, 99, 99, 99);  // the losing side never counts
    SetStats(11, 40, 9, 9);
    SetStats(13, 10, 10, 2);
    EXPECT_EQ(PickStandoutPlayer(guest(), play_state), 13) << "two tens beat one, whatever the points";
    // Players 14 and 16 both have two tens and 12 points, which beats the 10 points of player 13.
    // Which of the other two stats holds the ten makes no difference, so the lower index wins.
    SetStats(14, 12, 10, 0);
    SetStats(16, 12, 0, 10);
    EXPECT_EQ(PickStandoutPlayer(guest(), play_state), 14);
    SetStats(13, 12, 10, 2);
    EXPECT_EQ(PickStandoutPlayer(guest(), play_state), 13) << "equal counts and points: the lower index";

    FinishMatch(guest(), play_state);
    // After the index come the points, then the third stat before the second: 12, 2, 10.
    EXPECT_EQ(Logged("SetHudFourValues"), Calls{"SetHudFourValues(13,12,2,10)"});
    EXPECT_EQ(Logged("HudShowMatchResult"), Calls{"HudShowMatchResult(50,60,0,1,0)"});
}

TEST_F(PlayStateRulesTest, WithoutAScoringPlayerThereIsNoStandoutAndNoHudValues) {
    play_state->points[0] = 3;
    SetStats(5, 0, 12, 12);  // tens, but no points
    // Empties the reports so that the count of one below belongs to the failed pick alone.
    ClearReports();
    EXPECT_EQ(PickStandoutPlayer(guest(), play_state), kNoStandout);
    EXPECT_EQ(ReportCount(), 1u);
    FinishMatch(guest(), play_state);
    EXPECT_TRUE(Logged("SetHudFourValues").empty());
    // A missing standout drops the four values but must not hold back the result itself.
    EXPECT_EQ(Count("HudShowMatchResult"), 1u);
    ClearLog();
    // With the live answer at 0 the step counts as a re-run, and the result must not be shown a
    // second time.
    PlayStateAnswers().live = 0;
    FinishMatch(guest(), play_state);
    EXPECT_TRUE(Logged("HudShowMatchResult").empty()) << "a re-run step shows no result";
}

}  // namespace
}  // namespace test
