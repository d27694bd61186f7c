// The score award: points, restart, presentation and momentum by case, scores
// during attempts, and the end of the score delay with the lead-change
// achievement.

#include "generated/default/match/score_award.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generated/default/match/match_data.h"
#include "generated/default/match/match_events_data.h"
#include "generated/default/match/possession_data.h"
#include "tests/match/rules_world.h"

namespace {

using namespace title;
namespace pd = title::possession_data;
using Calls = std::vector<std::string>;
using Spot = std::vector<float>;

// Scores baskets on a match whose neighbouring systems are faked, then checks both the state left
// in guest memory and the ordered log of calls. The constructor stores the constants the award
// works with, so they are in place before a test body runs. A test sets up match, ball and play
// state, then enters through AwardScoreToSide, or through CompleteScoreDelay, which also awards
// the points when a score is pending. Tests that score more than once clear the log in between,
// since it keeps growing.
class ScoreAwardTest : public test::RulesWorld {
  protected:
    ScoreAwardTest() {
        // These four come back in the expected log: 24 as the second argument of
        // UpdatePresentationFromMatch, and 1, 0.5 or 1.5 as the value given to
        // UpdatePresentationFromPlayer. Changing one here means changing those strings.
        StoreF32(pd::kClockFull, 24.0f);
        StoreF32(pd::kScoreValueMoving, 1.0f);
        StoreF32(pd::kScoreValueStill, 0.5f);
        StoreF32(pd::kScoreValueOther, 1.5f);
        StoreF32(match_data::kFloatOne, 1.0f);
        StoreF32(match_data::kFlipFactor, -1.0f);
        // The restart spots expected below lie at x = 14 or -14, this value with a sign that
        // depends on the direction of play.
        StoreF32(match_data::kEndLinePositive, 14.0f);
        StoreF32(match_events_data::kHoldLength, 8.0f);
        // Distinct steps show which momentum code a score took.
        StoreF32(match_events_data::kMomentumStepTable + 0, 0.0625f);
        StoreF32(match_events_data::kMomentumStepTable + 4, 0.125f);
        StoreF32(match_events_data::kMomentumStepTable + 8, 0.25f);
    }
};

// The scoring side holds the ball and attacks +x (side 0) or -x (side 1); the
// score passes possession to the other side.
TEST_F(ScoreAwardTest, EachCaseShowsTheScoreAndMovesMomentumItsOwnWay) {
    struct Row {
        const char* name;
        int32_t value;
        bool moving;
        const char* shown;
        const char* level_change;
        const char* chance;
        float momentum_step;
    };
    // The moving flag matters for a two but not for a three. A moving two takes the step stored at
    // table offset 8 (0.25), a still one that at offset 0 (0.0625), and a three that at offset 4
    // (0.125) either way.
    const Row rows[] = {
        {"two, moving", 2, true, "UpdatePresentationFromPlayer(1)", "FireLevelChangeCue(2,100,0)",
         "FireCueByChance(70,-1)", 0.25f},
        {"two, still", 2, false, "UpdatePresentationFromPlayer(0.5)", "FireLevelChangeCue(1,100,0)",
         "FireCueByChance(20,-1)", 0.0625f},
        {"three, moving", 3, true, "UpdatePresentationFromPlayer(1.5)", "FireLevelChangeCue(2,100,0)",
         "FireCueByChance(50,-1)", 0.125f},
        {"three, still", 3, false, "UpdatePresentationFromPlayer(1.5)", "FireLevelChangeCue(2,100,0)",
         "FireCueByChance(50,-1)", 0.125f},
    };
    for (int side : {1, 0}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(testing::Message() << row.name << ", side " << side);
            SetPossession(side);
            match->attack_direction = side == 1 ? -1.0f : 1.0f;
            // For side 1 this starts at 1, yet the spot is expected at -14 once possession has
            // passed. In the attempts and hold-flag tests, where possession stays, the spot has
            // the same sign as defend_direction was given.
            match->defend_direction = -float(match->attack_direction);
            // The rows share one match, so momentum has to return to 0 for the step to be read off
            // directly. The hold timer goes back too, because a locked momentum is flipped instead
            // of stepped.
            match->momentum = 0.0f;
            match->momentum_hold_timer = 0.0f;
            play_state->points[0] = 0;
            play_state->points[1] = 0;
            ball->value = row.value;
            // The last slot belongs to the scoring side: 6 is one of side 1's slots, 1 one of side
            // 0's.
            ball->last_slot = side == 1 ? 6 : 1;
            test::Rules().moving = row.moving;
            ClearCalls();
            AwardScoreToSide(guest(), match, side);

            const std::string s = std::to_string(side);
            EXPECT_EQ(Logged(),
                      (Calls{"GivePossessionToOpponent(" + s + ")", "UpdatePresentationFromMatch(1,24)",
                             "AddSideScore(" + s + "," + std::to_string(row.value) + ")",
                             "DrawTeamPlayerRandoms(" + s + ")", "AdvancePlayState(0)", row.shown,
                             row.level_change, row.chance}));
            EXPECT_EQ(int32_t(play_state->points[side]), row.value);
            // Side 1 pushes momentum up and side 0 pushes it down, so a moving two leaves 0.25 or
            // -0.25.
            EXPECT_EQ(float(match->momentum), side == 1 ? row.momentum_step : -row.momentum_step);
            // The restart goes to the other side, on the end line under the basket just scored on.
            EXPECT_EQ(TeamOf(side)->has_possession, 0);
            EXPECT_EQ(int32_t(match->restart_kind), 1);
            EXPECT_EQ(int32_t(match->restart_side), 1 - side);
            const float end_x = side == 1 ? -14.0f : 14.0f;
            EXPECT_EQ(RestartSpot(), (Spot{end_x, 0.0f, 0.0f}));
            EXPECT_EQ(CandidateSpot(), (Spot{end_x, 0.0f, 0.0f}));
        }
    }
}

// An attempt left in the restart sequence phase turns off the handover. The restart keeps kind 5
// and side 1, where an ordinary score by side 1 would write kind 1 and side 0.
TEST_F(ScoreAwardTest, AScoreDuringAttemptsKeepsPossessionAndTheAttemptRestart) {
    SetPossession(1);
    play_state->phase = kRestartSequencePhase;
    match->attempts_left = 1;
    match->restart_kind = 5;
    match->restart_side = 1;
    match->defend_direction = 1.0f;
    ball->last_slot = 7;
    AwardScoreToSide(guest(), match, 1);
    EXPECT_EQ(team1->has_possession, 1);
    EXPECT_TRUE(Logged("GivePossessionToOpponent").empty());
    EXPECT_EQ(int32_t(match->restart_kind), 5);
    EXPECT_EQ(int32_t(match->restart_side), 1);
    // This test does not set ball->value, so the 2 points come from the value the fixture's ball
    // starts with.
    EXPECT_EQ(int32_t(play_state->points[1]), 2);
    EXPECT_EQ(Logged("AdvancePlayState"), Calls{"AdvancePlayState(0)"});
    // The candidate spot is still written for the end line.
    EXPECT_EQ(CandidateSpot(), (Spot{14.0f, 0.0f, 0.0f}));
}

// Differs from the attempts test mainly in hold_flag. The flag blocks the handover by itself, and
// the remaining attempt no longer protects the restart, which is rewritten for side 0 although
// side 1 still has possession.
TEST_F(ScoreAwardTest, WithTheHoldFlagAScoreNeitherChangesPossessionNorCountsAsAnAttempt) {
    SetPossession(1);
    play_state->hold_flag = 1;
    play_state->phase = kRestartSequencePhase;
    match->attempts_left = 1;
    match->defend_direction = -1.0f;
    ball->last_slot = 7;
    AwardScoreToSide(guest(), match, 1);
    EXPECT_EQ(team1->has_possession, 1);
    EXPECT_TRUE(Logged("GivePossessionToOpponent").empty());
    EXPECT_EQ(int32_t(match->restart_kind), 1);
    EXPECT_EQ(int32_t(match->restart_side), 0);
    EXPECT_EQ(RestartSpot(), (Spot{-14.0f, 0.0f, 0.0f}));
}

// A three has a step of 0.125, which takes 0.875 to exactly 1. These values are exact in binary,
// so the float compares need no tolerance.
TEST_F(ScoreAwardTest, AScoreReachingTheUpperBoundLocksMomentumAndTheNextOnlyFlipsIt) {
    SetPossession(0);
    ball->value = 3;
    ball->last_slot = 6;
    match->momentum = 0.875f;
    AwardScoreToSide(guest(), match, 1);
    EXPECT_EQ(float(match->momentum), 1.0f);
    EXPECT_EQ(float(match->momentum_hold_timer), 8.0f);
    const Calls calls = Logged();
    // The calls for reaching the bound come after the usual score calls, so comparing the tail of
    // the log is enough.
    EXPECT_EQ(Calls(calls.end() - 4, calls.end()), (Calls{"HudOnMatchEvent(1)", "FireLevelCue",
                                                          "FireLevelChangeCue(3,1,0)", "SetTeamFlag276(1)"}));

    ClearCalls();
    ball->last_slot = 2;
    AwardScoreToSide(guest(), match, 0);
    // The ball is still worth three, so an ordinary step would give 1 - 0.125 = 0.875. The locked
    // momentum changes sign instead.
    EXPECT_EQ(float(match->momentum), -1.0f);
    EXPECT_EQ(float(match->momentum_hold_timer), 8.0f);
    EXPECT_TRUE(Logged("HudOnMatchEvent").empty());
}

TEST_F(ScoreAwardTest, TheScoreDelayAwardsTheLastPlayersSideAndQueuesTheLeadChangeLateOnly) {
    struct Row {
        int32_t period;
        int32_t own;
        int32_t other;
        int32_t value;
        bool achievement;
    };
    // The achievement goes to a side that was level or behind and is ahead after the score, in
    // period 3 or 4 here. 10-11 plus a two gives 12-11 and qualifies. 9-11 plus a two only ties,
    // 12-11 was a lead already, and 0-0 plus a two takes the lead too early, in period 0.
    const Row rows[] = {
        {3, 10, 11, 2, true},  {3, 11, 11, 2, true}, {4, 9, 11, 3, true},  {3, 12, 11, 2, false},
        {2, 10, 11, 2, false}, {3, 8, 11, 2, false}, {3, 9, 11, 2, false}, {0, 0, 0, 2, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message()
                     << row.period << " " << row.own << "-" << row.other << " +" << row.value);
        // Set again for each row because an award hands possession on.
        SetPossession(1);
        play_state->period = row.period;
        play_state->points[1] = row.own;
        play_state->points[0] = row.other;
        ball->value = row.value;
        ball->last_slot = 7;
        match->score_pending = 1;
        match->ball_spot_after_score[0] = 4.0f;
        match->ball_spot_after_score[1] = -2.0f;
        match->ball_spot_after_score[2] = 3.0f;
        ClearCalls();
        CompleteScoreDelay(guest(), match);
        EXPECT_EQ(int32_t(play_state->points[1]), row.own + row.value);
        EXPECT_EQ(Logged("QueueSideAchievement"),
                  row.achievement ? Calls{"QueueSideAchievement(1,10)"} : Calls{});
        const Calls calls = Logged();
        // Stops the test before the iterator arithmetic below could step in front of a short log.
        ASSERT_GE(calls.size(), 3u);
        EXPECT_EQ(calls.front(), "FireShotCue");
        EXPECT_EQ(Calls(calls.end() - 2, calls.end()),
                  (Calls{"PlaceBallAt(4,-2,3)", "SetPresentationTeamStat(0)"}));
        EXPECT_EQ(match->score_pending, 0);
        // The spot is cleared after use. Clearing it before the ball is placed would log
        // PlaceBallAt(0,0,0) instead of the stored 4, -2, 3.
        EXPECT_EQ((Spot{match->ball_spot_after_score[0], match->ball_spot_after_score[1],
                        match->ball_spot_after_score[2]}),
                  (Spot{0.0f, 0.0f, 0.0f}));
    }
}

// With nothing pending a different cue fires and no award call is logged, but the stored spot is
// still used and then zeroed.
TEST_F(ScoreAwardTest, WithoutAPendingScoreTheDelayOnlyFiresItsCueAndPlacesTheBall) {
    match->score_pending = 0;
    match->ball_spot_after_score[0] = 1.0f;
    CompleteScoreDelay(guest(), match);
    EXPECT_EQ(Logged(), (Calls{"FireMatchCueDelegated", "PlaceBallAt(1,0,0)", "SetPresentationTeamStat(0)"}));
    EXPECT_EQ(float(match->ball_spot_after_score[0]), 0.0f);
}

TEST_F(ScoreAwardTest, WithNoLastPlayerTheDelayReportsAndScoresForTheSideInPossession) {
    SetPossession(1);
    // Slot -1 names no side, so the points go to side 1, which holds the ball when the delay ends.
    ball->last_slot = -1;
    match->score_pending = 1;
    CompleteScoreDelay(guest(), match);
    EXPECT_EQ(int32_t(play_state->points[1]), 2);
    EXPECT_EQ(int32_t(play_state->points[0]), 0);
    // An ASSERT, because the next line indexes the first report.
    ASSERT_EQ(ReportCount(), 1u);
    EXPECT_NE(reports()[0].text.find("no last player"), std::string::npos);
    // A two-point basket with no last player is shown as scored standing still.
    EXPECT_EQ(Logged("UpdatePresentationFromPlayer"), Calls{"UpdatePresentationFromPlayer(0.5)"});
}

}  // namespace
