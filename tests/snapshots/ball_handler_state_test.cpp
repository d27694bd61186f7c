// The computer ball handler: its entry, the order of its decisions and draws,
// the pass choice, the planned shot and the timers.

#include "generated/default/snapshots/ball_handler_state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/snapshots/ball_handler_world.h"

namespace {

using namespace title;
using Log = std::vector<std::string>;

// Each test arranges timers, positions and fakes, runs single steps and reads back the log and the
// state's fields. The cases of a loop share one world, so whatever a step changes has to be set
// again before the next case.
class BallHandlerTest : public test::HandlerWorld {
  protected:
    void Step() { StepBallHandlerState(guest(), state()); }
    // Counts entries since the log was last cleared, so a loop that doesn't clear it would see two
    // movements and read false.
    bool Hurried() const { return fakes().Count("movement") == 1; }
    // Needs the timer to stand at exactly 5.0 before the step. True means that the step got as far
    // as the routine timer and counted it; it doesn't mean that a new target was chosen.
    bool Repositioned() { return float(handler()->routine_timer) != 5.0f; }
};

// Everything that could act is made due here: the pass timer is at 0, the routine timer is
// negative, a shot is planned and the stall value is over its limit of 4. The untouched random
// state shows that not even a draw was taken.
TEST_F(BallHandlerTest, ABusyControllerHoldsEverything) {
    SlotController(0)->move_countdown = 1.0f;
    Store32(kMatchRandomState, 1234);
    handler()->pass_timer = 0.0f;
    handler()->routine_timer = -1.0f;
    handler()->shot_countdown = 2;
    handler()->float172[1] = 9.0f;  // stalled
    Step();
    EXPECT_EQ(Load32(kMatchRandomState), 1234u);
    EXPECT_TRUE(fakes().log.empty());
    EXPECT_EQ(float(handler()->pass_timer), 0.0f);
    EXPECT_EQ(float(handler()->routine_timer), -1.0f);
    EXPECT_EQ(float(handler()->hold_timer), 3.0f);
    EXPECT_EQ(int32_t(handler()->shot_countdown), 2);
}

// Either condition alone is enough to leave. The hold timer is set again for each case and must
// stay at 3.0, which shows that the state is left before any timer counts.
TEST_F(BallHandlerTest, WithoutTheBallTheStateIsLeft) {
    struct Case {
        const char* name;
        uint8_t holds;
        int32_t holder_slot;
    };
    const Case cases[] = {{"flag cleared", 0, 0}, {"nobody holds the ball", 1, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fakes().log.clear();
        handler()->holds_ball = c.holds;
        ball()->holder_slot = c.holder_slot;
        handler()->hold_timer = 3.0f;
        Step();
        EXPECT_EQ(fakes().log, Log{"action+enter"});
        EXPECT_EQ(fakes().action_player, handler().address());
        EXPECT_EQ(fakes().action_code, 1);
        EXPECT_EQ(float(handler()->hold_timer), 3.0f);
    }
}

// The order matters because the draws share one random sequence: an extra, missing or swapped draw
// would change every later decision.
TEST_F(BallHandlerTest, DrawsComeInTheirFixedOrder) {
    // Pass gate, one draw per teammate, then the Hurry draw.
    handler()->pass_timer = 0.125f;
    // Negative chances leave no receiver worth a pass, so the step runs on to the Hurry branch,
    // which the possession clock below 1 opens.
    for (float& c : fakes().chance) c = -1.0f;
    match()->possession_clock = 0.5f;
    // The 10 passes the gate, the five zeros follow the five evaluations and the 7 goes to Hurry.
    // The countdown becomes 5, two less than the draw, just as a draw of 11 gives 9 in the clock
    // test.
    Queue({10, 0, 0, 0, 0, 0, 7});
    Step();
    EXPECT_EQ(Logged({"draw", "evaluate", "movement"}),
              (Log{"draw", "evaluate", "draw", "evaluate", "draw", "evaluate", "draw", "evaluate", "draw",
                   "evaluate", "draw", "movement", "draw"}));
    EXPECT_EQ(int32_t(handler()->shot_countdown), 5);
    EXPECT_EQ(float(handler()->pass_timer), 1.0f);  // re-armed without a pass

    // A failed gate, then the routine timer, the choice and the routine's two draws.
    fakes().log.clear();
    handler()->shot_countdown = 0;
    handler()->pass_timer = 0.0f;
    handler()->routine_timer = -1.0f;
    match()->possession_clock = 24.0f;
    // The 80 fails the gate, so no teammate is evaluated. The 40 sets the routine timer to 40 x
    // 0.01 x 0.5 = 0.2, the 25 falls in the second quarter, and the zeros are the routine's own
    // draws.
    Queue({80, 40, 25, 0, 0});
    Step();
    EXPECT_EQ(Logged({"draw", "evaluate", "movement", "target"}),
              (Log{"draw", "evaluate", "draw", "draw", "draw", "draw", "target"}));
    EXPECT_FLOAT_EQ(float(handler()->routine_timer), 40.0f * 0.01f * 0.5f);
    EXPECT_EQ(float(handler()->pass_timer), 1.0f);
}

TEST_F(BallHandlerTest, QuartersOfThePercentileChooseTheRoutine) {
    // Both routine draws 0: the shot spot (X0, -YO), B (X0, YEDGE), A (X0, -YEDGE), C (X0, 0).
    struct Case {
        uint32_t percentile;
        float y;
        int evaluations;
    };
    // Both ends of each quarter are tried, so a boundary that is off by one shows up. Only the
    // first quarter evaluates chances of its own, two of them.
    const Case cases[] = {{0, -5.0f, 2},  {24, -5.0f, 2}, {25, 6.0f, 0}, {49, 6.0f, 0},
                          {50, -6.0f, 0}, {74, -6.0f, 0}, {75, 0.0f, 0}, {99, 0.0f, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "percentile " << c.percentile);
        fakes().log.clear();
        fakes().targets.clear();
        // Must be below zero, since a timer at exactly 0 isn't due yet. The first queued 0 then
        // reloads it to 0.
        handler()->routine_timer = -0.5f;
        Queue({0, c.percentile, 0, 0});
        Step();
        ASSERT_EQ(fakes().targets.size(), 1u);
        EXPECT_EQ(fakes().targets[0].x, 4.0f);
        EXPECT_EQ(fakes().targets[0].y, c.y);
        EXPECT_EQ(fakes().Count("evaluate"), 1 + c.evaluations);  // the handler's own chance first
        EXPECT_EQ(float(handler()->routine_timer), 0.0f);
    }
}

// With the possession clock at 0.5, a search that finds no receiver falls through to Hurry in the
// same step. Each case therefore ends in either one pass or one movement, and never both.
TEST_F(BallHandlerTest, PassChoice) {
    struct Opponent {
        int slot;
        float x, y;
    };
    struct Case {
        const char* name;
        float chance[5];
        float handler_x;
        int moved_slot;  // -1: none
        float moved_x, moved_y;
        std::vector<Opponent> opponents;
        int expected;  // receiving slot, -1 for no pass
    };
    // A receiver behind the centre line is rejected after the best score is picked: slot 2 still
    // has 0.25, yet no pass is made. In the double-cover case slot 2 at (4, 0) has two opponents
    // at squared distance 1, inside the limit of 4, while slots 1 and 3 have one each that near.
    // In the lane case the opponent costs slot 1 its lead of 0.5 over 0.375.
    const Case cases[] = {
        {"equal best scores: the lower index", {0, 0.5f, 0.5f, 0.25f, 0}, 2.0f, -1, 0, 0, {}, 1},
        {"the handler himself is best: no pass", {0.9f, 0.5f, 0, 0, 0}, 2.0f, -1, 0, 0, {}, -1},
        {"every score at or below zero", {0, 0, -0.5f, 0, 0}, 2.0f, -1, 0, 0, {}, -1},
        {"a receiver behind the centre line is dropped",
         {0, 0.5f, 0.25f, 0, 0},
         2.0f,
         1,
         -1.0f,
         -2.0f,
         {},
         -1},
        {"a receiver on the centre line is kept", {0, 0.5f, 0.25f, 0, 0}, 2.0f, 1, 0.0f, -2.0f, {}, 1},
        {"behind the line himself, the handler passes back",
         {0, 0.5f, 0, 0, 0},
         -2.0f,
         1,
         -1.0f,
         -2.0f,
         {},
         1},
        {"double covered keeps the percent scale and wins",
         {0, 0.005f, 0.9f, 0.005f, 0},
         2.0f,
         -1,
         0,
         0,
         {{5, 4.0f, 1.0f}, {6, 4.0f, -1.0f}},
         2},
        {"an opponent in the probe lane", {0, 0.5f, 0.375f, 0, 0}, 2.0f, -1, 0, 0, {{5, 3.9f, -1.6f}}, 2},
        {"a receiver at the deep line scores zero", {0, 0.125f, 0, 0, 0.9f}, 2.0f, 4, 10.0f, 4.0f, {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fakes().log.clear();
        // Puts slots 0 to 4 on a line from (2, -4) to (6, 4) and the opponents far away at x -12,
        // which undoes the moves of the previous case before this one makes its own.
        for (int i = 0; i < 5; ++i) {
            fakes().chance[i] = c.chance[i];
            Place(i, 2.0f + float(i), -4.0f + 2.0f * float(i));
        }
        for (int i = 5; i < 10; ++i) Place(i, -12.0f, -6.0f + 3.0f * float(i - 5));
        Place(0, c.handler_x, -4.0f);
        if (c.moved_slot >= 0) Place(c.moved_slot, c.moved_x, c.moved_y);
        for (const Opponent& o : c.opponents) Place(o.slot, o.x, o.y);
        handler()->pass_timer = 0.0f;
        handler()->shot_countdown = 0;
        fakes().pass_receiver = 0;
        match()->possession_clock = 0.5f;
        // Seven draws cover the longest path: the gate, one after each of five evaluations, and
        // the Hurry draw.
        Queue({0, 0, 0, 0, 0, 0, 0});
        Step();
        if (c.expected < 0) {
            EXPECT_EQ(fakes().Count("pass"), 0);
            EXPECT_EQ(float(handler()->pass_timer), 1.0f);
            EXPECT_TRUE(Hurried());
        } else {
            EXPECT_EQ(fakes().Count("pass"), 1);
            EXPECT_EQ(fakes().pass_receiver, SlotPlayer(c.expected).address());
            EXPECT_FALSE(Hurried());
            EXPECT_EQ(int32_t(handler()->shot_countdown), 0);
        }
    }
}

// The countdown runs before the pass search and ends the step, so a due pass timer starts nothing.
// If another slot holds the ball, the count still reaches 0 but the shot is dropped, and the state
// isn't left as it is when nobody holds it.
TEST_F(BallHandlerTest, APlannedShotIsReleasedOnlyByTheHolder) {
    struct Case {
        const char* name;
        int32_t countdown;
        int32_t holder_slot;
        Log log;
        int32_t left;
    };
    const Case cases[] = {
        {"last step, still the holder", 1, 0, {"shot", "action+enter"}, 0},
        {"last step, someone else holds it", 1, 1, {}, 0},
        {"steps still to go", 3, 0, {}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fakes().log.clear();
        handler()->shot_countdown = c.countdown;
        handler()->pass_timer = 0.0f;  // a search would run were the step to go on
        ball()->holder_slot = c.holder_slot;
        Step();
        EXPECT_EQ(Logged({"shot", "action+enter", "draw", "movement", "target"}), c.log);
        EXPECT_EQ(int32_t(handler()->shot_countdown), c.left);
    }
}

// Either clock below 1 is enough, and the centre line doesn't matter here, unlike in the normal
// shot decision. No chance is evaluated, and the routine timer stays at 5.0 because the step ends
// with the plan.
TEST_F(BallHandlerTest, AClockBelowOnePlansTheShotAtOnce) {
    struct Case {
        float possession_clock, play_clock, handler_x;
    };
    const Case cases[] = {
        {0.5f, 100.5f, 2.0f}, {24.0f, 0.5f, 2.0f}, {0.0f, 0.0f, -2.0f}, {0.5f, 100.5f, -2.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.possession_clock << " / " << c.play_clock << " at " << c.handler_x);
        fakes().log.clear();
        handler()->shot_countdown = 0;
        match()->possession_clock = c.possession_clock;
        play_state()->clock = c.play_clock;
        Place(0, c.handler_x, -4.0f);
        Queue({11});
        Step();
        EXPECT_TRUE(Hurried());
        EXPECT_EQ(int32_t(handler()->shot_countdown), 9);
        EXPECT_EQ(fakes().Count("evaluate"), 0);
        EXPECT_EQ(float(handler()->routine_timer), 5.0f);
    }
}

// The thresholds 0.375 at option 1 and 0.4375 at option 0.5 give TA 0.5 and TB 0.125. A chance
// equal to the threshold isn't enough. Beyond the arc a chance of 1.0 is taken when behind on
// points but refused when level.
TEST_F(BallHandlerTest, TheShotDecision) {
    // With the possession clock full the threshold is TA - option TB = 0.375.
    struct Case {
        const char* name;
        float chance, x, possession_clock, option;
        uint32_t inside;
        int32_t own_points;
        uint32_t drive, follow_up;
        bool hurried, repositioned;
    };
    const Case cases[] = {
        {"at the threshold", 0.375f, 8.0f, 24.0f, 1.0f, 1, 0, 0, 0, false, true},
        {"above it", 0.5f, 8.0f, 24.0f, 1.0f, 1, 0, 0, 0, true, false},
        {"behind the centre line", 1.0f, -2.0f, 24.0f, 1.0f, 1, 0, 0, 0, false, true},
        {"beyond the arc, behind", 1.0f, 8.0f, 24.0f, 1.0f, 0, 0, 0, 0, true, false},
        {"beyond the arc, level", 1.0f, 8.0f, 24.0f, 1.0f, 0, 2, 0, 0, false, true},
        {"half the clock gone", 0.125f, 8.0f, 12.0f, 1.0f, 1, 0, 0, 0, true, false},
        // base 0.4375, late -0.125, k 0.75: 0.4375 - 0.3125 x 0.75 = 0.203125
        {"a smaller option, at the threshold", 0.203125f, 8.0f, 12.0f, 0.5f, 1, 0, 0, 0, false, true},
        {"a smaller option, above it", 0.21f, 8.0f, 12.0f, 0.5f, 1, 0, 0, 0, true, false},
        {"under the basket with a drive", 0.5f, 11.5f, 24.0f, 1.0f, 1, 0, 1, 1, false, false},
        {"under the basket, no follow-up", 0.5f, 11.5f, 24.0f, 1.0f, 1, 0, 1, 0, true, false},
        {"a drive but not under the basket", 0.5f, 10.5f, 24.0f, 1.0f, 1, 0, 1, 1, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fakes().log.clear();
        handler()->routine_timer = 5.0f;
        // Starting at 3.0 keeps the hold timer well above zero, so a follow-up in these cases can
        // come only from the basket rule.
        handler()->hold_timer = 3.0f;
        handler()->shot_countdown = 0;
        fakes().chance[0] = c.chance;
        fakes().inside_arc = c.inside;
        fakes().open_drive = c.drive;
        fakes().follow_up = c.follow_up;
        play_state()->points[0] = c.own_points;
        play_state()->points[1] = 2;
        match()->possession_clock = c.possession_clock;
        StoreF32(kOptionFloat, c.option);
        Place(0, c.x, 0.0f);
        Step();
        EXPECT_EQ(Hurried(), c.hurried);
        EXPECT_EQ(Repositioned(), c.repositioned);
    }
}

// A full step takes 0.125 and the slow one 0.0625. The path check is asked only when there is no
// open drive. Inside the band the timer is cut to the limit, 2.0 at option 1 and 2.03125 at option
// 0.5; a player exactly on x 4 or y 3 is outside it.
TEST_F(BallHandlerTest, TheHoldTimer) {
    struct Case {
        const char* name;
        uint32_t drive, clear;
        float x, y, option, expected;
        int clear_asked;
    };
    const Case cases[] = {
        {"an open drive counts a full step", 1, 0, 2.0f, -4.0f, 1.0f, 2.875f, 0},
        {"a clear path counts a full step", 0, 1, 2.0f, -4.0f, 1.0f, 2.875f, 1},
        {"neither counts the slow step", 0, 0, 2.0f, -4.0f, 1.0f, 2.9375f, 1},
        {"inside the band it is held to the limit", 0, 0, 5.0f, 0.0f, 1.0f, 2.0f, 1},
        {"a smaller option raises the limit", 0, 0, 5.0f, 0.0f, 0.5f, 2.03125f, 1},
        {"on the inner line", 0, 0, 4.0f, 0.0f, 1.0f, 2.9375f, 1},
        {"on the band's edge", 0, 0, 5.0f, 3.0f, 1.0f, 2.9375f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fakes().log.clear();
        fakes().open_drive = c.drive;
        fakes().clear_path = c.clear;
        handler()->hold_timer = 3.0f;
        StoreF32(kOptionFloat, c.option);
        Place(0, c.x, c.y);
        Step();
        EXPECT_EQ(float(handler()->hold_timer), c.expected);
        EXPECT_EQ(fakes().Count("clear"), c.clear_asked);
    }
}

// The first step takes the timer from 0 to -0.125, and from then on it stays there while the
// follow-up is tried again. A successful follow-up ends the step before the shot countdown; once
// it fails, the countdown moves from 3 to 2.
TEST_F(BallHandlerTest, ANegativeHoldTimerTriesTheFollowUpEveryStep) {
    handler()->hold_timer = 0.0f;
    handler()->shot_countdown = 3;
    fakes().follow_up = 1;
    Step();
    Step();
    EXPECT_EQ(fakes().Count("follow-up"), 2);
    EXPECT_EQ(float(handler()->hold_timer), -0.125f);  // never re-armed
    EXPECT_EQ(int32_t(handler()->shot_countdown), 3);  // the step ended there
    fakes().follow_up = 0;
    Step();
    EXPECT_EQ(int32_t(handler()->shot_countdown), 2);
}

// Both timers are set so that they would act at once: -1 would try the follow-up and 0 would start
// a search. With the flag set they aren't even counted.
TEST_F(BallHandlerTest, TheBlockFlagSkipsTheHoldTimerAndThePassSearch) {
    SlotController(0)->landing_flag = 1;
    handler()->hold_timer = -1.0f;
    handler()->pass_timer = 0.0f;
    Step();
    EXPECT_EQ(float(handler()->hold_timer), -1.0f);
    EXPECT_EQ(float(handler()->pass_timer), 0.0f);
    EXPECT_EQ(fakes().Count("follow-up"), 0);
    EXPECT_EQ(fakes().Count("draw"), 0);
}

// The pass timer at 5.0 is far from due, so a draw can come only from the forced search. The
// failed gate then re-arms the timer at 1.0; without a search it just counts down to 4.875. A
// stall of exactly 4.0 doesn't force anything.
TEST_F(BallHandlerTest, StallingOrDoubleCoverForcesTheSearchAtOnce) {
    struct Case {
        const char* name;
        float stall;
        bool covered, searched;
    };
    const Case cases[] = {
        {"stalled", 4.5f, false, true},
        {"at the stall limit", 4.0f, false, false},
        {"double covered", 0.0f, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fakes().log.clear();
        handler()->pass_timer = 5.0f;
        handler()->float172[1] = c.stall;
        // Sends all opponents away again, since those placed for a covered case would otherwise
        // stay near the handler.
        for (int i = 5; i < 10; ++i) Place(i, -12.0f, -6.0f + 3.0f * float(i - 5));
        if (c.covered) {
            Place(5, 2.0f, -3.0f);
            Place(6, 1.0f, -4.0f);
        }
        Queue({99});  // the gate fails
        Step();
        EXPECT_EQ(Logged({"draw"}).size(), c.searched ? 1u : 0u);
        EXPECT_EQ(float(handler()->pass_timer), c.searched ? 1.0f : 4.875f);
    }
}

// The radius itself is outside: (4, 2) has a squared distance of exactly 4 and doesn't count,
// while (4, -1.5) with 2.25 does. The result is a plain 0 or 1, so three opponents also give 1.
TEST_F(BallHandlerTest, DoubleCoverNeedsTwoOpponentsInsideTheRadius) {
    struct Case {
        const char* name;
        std::vector<std::pair<float, float>> opponents;
        uint32_t expected;
    };
    // The covered player stands at (4, 0); the squared radius is 4.
    const Case cases[] = {
        {"one inside", {{5.0f, 0.0f}}, 0},
        {"one inside, one on the radius", {{5.0f, 0.0f}, {4.0f, 2.0f}}, 0},
        {"two inside", {{5.0f, 0.0f}, {3.0f, 1.0f}}, 1},
        {"three inside", {{5.0f, 0.0f}, {3.0f, 1.0f}, {4.0f, -1.5f}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int i = 5; i < 10; ++i) Place(i, -12.0f, -6.0f + 3.0f * float(i - 5));
        for (size_t i = 0; i < c.opponents.size(); ++i) {
            Place(5 + int(i), c.opponents[i].first, c.opponents[i].second);
        }
        EXPECT_EQ(IsPlayerDoubleCovered(guest(), state(), SlotPlayer(2)), c.expected);
    }
}

// Lineup 0 and 1 get the longer timers and a target at once, paid for with two draws. The others
// start with a routine timer of 0 and draw nothing. The sevens and the zero hold timer are there
// so that a field left unset would show.
TEST_F(BallHandlerTest, EntryByLineupIndex) {
    for (int32_t lineup = 0; lineup < 5; ++lineup) {
        SCOPED_TRACE(testing::Message() << "lineup " << lineup);
        fakes().log.clear();
        handler()->team_position = lineup;
        handler()->wait_steps = 7;
        handler()->shot_countdown = 7;
        handler()->hold_timer = 0.0f;
        EnterBallHandlerState(guest(), state());
        EXPECT_EQ(int32_t(handler()->wait_steps), 0);
        EXPECT_EQ(int32_t(handler()->shot_countdown), 0);
        EXPECT_EQ(float(handler()->hold_timer), 3.0f);
        if (lineup < 2) {
            EXPECT_EQ(float(handler()->pass_timer), 2.0f);
            EXPECT_EQ(float(handler()->routine_timer), 1.5f);
            EXPECT_EQ(Logged({"draw", "target"}), (Log{"draw", "draw", "target"}));
        } else {
            EXPECT_EQ(float(handler()->pass_timer), 1.0f);
            EXPECT_EQ(float(handler()->routine_timer), 0.0f);
            EXPECT_TRUE(fakes().log.empty());
        }
    }
    // The first step that reaches the reposition only counts; the next one moves.
    fakes().log.clear();
    // Carries on from the loop's last entry, lineup 4, with the routine timer at 0. It is tested
    // for being negative before it is counted, so this step only brings it to -0.125. The next one
    // makes four draws: timer, choice and two for the routine.
    Step();
    EXPECT_EQ(float(handler()->routine_timer), -0.125f);
    EXPECT_EQ(fakes().Count("draw"), 0);
    Step();
    EXPECT_EQ(fakes().Count("draw"), 4);
    EXPECT_EQ(fakes().Count("target"), 1);
}

// Zero isn't due yet, so after a clear the next step that reaches the timer still only counts it.
TEST_F(BallHandlerTest, ClearingTheRoutineTimer) {
    handler()->routine_timer = 3.5f;
    ClearRoutineTimer(guest(), state());
    EXPECT_EQ(float(handler()->routine_timer), 0.0f);
}

}  // namespace
