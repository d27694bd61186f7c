// Play stops and restarts: violation codes, attempt awards, the two stops the
// ball posts, the sideline restart and the choice of restart on resuming.

#include "generated/default/match/play_stops.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generated/default/match/match_data.h"
#include "generated/default/match/possession_data.h"
#include "tests/match/rules_world.h"

namespace {

using namespace title;
namespace pd = title::possession_data;
using Calls = std::vector<std::string>;
using Spot = std::vector<float>;

class PlayStopsTest : public test::RulesWorld {
  protected:
    PlayStopsTest() {
        // The rows below are built around these values: 24 is the possession clock after a change,
        // 120 is the bound that 119 and 121 fall either side of, and the stop timers of 2 and 1
        // tell the two ball stops apart.
        StoreF32(pd::kClockFull, 24.0f);
        StoreF32(pd::kLateClock, 120.0f);
        StoreF32(pd::kLateSpotX, 10.0f);
        StoreF32(pd::kAwardStopTimer, 2.0f);
        StoreF32(match_data::kFloatOne, 1.0f);
        StoreF32(match_data::kSidelineHalfLimit, 8.325f);
        SetBallPosition(3.0f, 2.0f, 0.5f);
    }
    void SetCandidate(float x, float y, float z) {
        match->restart_spot_candidate[0] = x;
        match->restart_spot_candidate[1] = y;
        match->restart_spot_candidate[2] = z;
    }
    void SetRestart(int32_t kind, float x, float y, float z) {
        match->restart_kind = kind;
        match->restart_spot[0] = x;
        match->restart_spot[1] = y;
        match->restart_spot[2] = z;
    }
    // Looks for a fragment, so a test need not repeat the whole report text.
    bool Reported(const std::string& part) const {
        for (const Report& report : reports())
            if (report.text.find(part) != std::string::npos) return true;
        return false;
    }
};

// Side 0 holds possession and attacks +x; the ball lies at (3, 2, 0.5); the
// last restart left the candidate spot at (1, y, 0.25).
TEST_F(PlayStopsTest, EachViolationCodeGivesItsKindSpotPlayStateCodeAndSide) {
    struct Row {
        int32_t code;
        bool hold_flag;     // play-state byte +69
        float candidate_y;  // of the last restart's spot
        int32_t kind;
        Spot spot;
        int32_t play_state_code;
        int32_t side;
    };
    // Codes 0, 6, 7 and 8 keep the ball's x and z and move y to the sideline on the ball's side,
    // so (3, 2, 0.5) gives (3, 7.5, 0.5). Code 1 moves x to 14 instead. Code 2 reuses the
    // candidate spot and takes kind 2 if its y is on a sideline, otherwise kind 1. Codes 3 to 5
    // keep the candidate's z. The hold flag leaves the ball with side 0 for codes 0 and 1, but not
    // for code 7. Play-state codes are code + 5 for 2 to 8, and 6 for the others.
    const Row rows[] = {
        {0, false, 0.0f, 2, {3.0f, 7.5f, 0.5f}, 6, 1},    {0, true, 0.0f, 2, {3.0f, 7.5f, 0.5f}, 6, 0},
        {1, false, 0.0f, 1, {14.0f, 2.0f, 0.5f}, 6, 1},   {1, true, 0.0f, 1, {14.0f, 2.0f, 0.5f}, 6, 0},
        {2, false, 0.0f, 1, {1.0f, 0.0f, 0.25f}, 7, 1},   {2, false, 7.5f, 2, {1.0f, 7.5f, 0.25f}, 7, 1},
        {2, false, -7.5f, 2, {1.0f, -7.5f, 0.25f}, 7, 1}, {3, false, 0.0f, 2, {8.325f, -7.5f, 0.25f}, 8, 1},
        {4, false, 0.0f, 2, {0.0f, -7.5f, 0.25f}, 9, 1},  {5, false, 0.0f, 2, {0.0f, -7.5f, 0.25f}, 10, 1},
        {6, false, 0.0f, 2, {3.0f, 7.5f, 0.5f}, 11, 1},   {7, true, 0.0f, 2, {3.0f, 7.5f, 0.5f}, 12, 1},
        {8, false, 0.0f, 2, {3.0f, 7.5f, 0.5f}, 13, 1},   {9, false, 0.0f, 2, {1.0f, 0.0f, 0.25f}, 6, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message()
                     << "code " << row.code << " hold " << row.hold_flag << " y " << row.candidate_y);
        // A stop can hand the ball to side 1, so possession, directions and clock are put back for
        // each row.
        SetPossession(0);
        match->attack_direction = 1.0f;
        match->defend_direction = -1.0f;
        match->possession_clock = 5.0f;
        play_state->hold_flag = row.hold_flag ? 1 : 0;
        SetCandidate(1.0f, row.candidate_y, 0.25f);
        ClearCalls();
        ClearReports();
        StopPlayForViolation(guest(), match, row.code);
        EXPECT_EQ(CandidateSpot(), row.spot);
        EXPECT_EQ(RestartSpot(), row.spot);
        EXPECT_EQ(int32_t(match->restart_kind), row.kind);
        EXPECT_EQ(int32_t(match->restart_side), row.side);
        EXPECT_EQ(team1->has_possession, row.side);
        // Only code 8 keeps the possession clock through its change.
        const bool changed = row.side == 1;
        // Side 0 began with the ball, so side 1 means a change, which refills the clock from 5 to
        // 24. Code 9 matches no violation: it is reported and possession stays where it was.
        EXPECT_EQ(float(match->possession_clock), changed && row.code != 8 ? 24.0f : 5.0f);
        EXPECT_EQ(ReportCount(), row.code == 9 ? 1u : 0u);
        const Calls calls = Logged();
        // This has to be an ASSERT: with fewer than five calls, end() - 5 below would point before
        // the start of the vector.
        ASSERT_GE(calls.size(), 5u);
        // Just the last five calls are compared, as a change of possession may log others ahead of
        // them. The play state advances last, once both teams are reset.
        EXPECT_EQ(Calls(calls.end() - 5, calls.end()),
                  (Calls{"FireMatchCue07", "ReleaseBall", "ResetTeamPlayers(0)", "ResetTeamPlayers(1)",
                         "AdvancePlayState(" + std::to_string(row.play_state_code) + ")"}));
    }
}

TEST_F(PlayStopsTest, AnAttemptAwardRestartsTheLastPlayersSideInTheAttemptFormation) {
    struct Row {
        const char* name;
        bool by_value;
        int32_t ball_value;
        int32_t attempt_kind;
        int32_t attempts;
    };
    // A single attempt ignores the ball's value. By shot value, 2 gives two attempts and any other
    // value gives three, which the row with value 1 shows.
    const Row rows[] = {
        {"single attempt", false, 2, 3, 1},
        {"two-point shot", true, 2, 4, 2},
        {"three-point shot", true, 3, 5, 3},
        {"any other value", true, 1, 5, 3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetPossession(0);
        // Values that no award produces, so the kind and the zero spot checked below must have
        // been written by the call.
        SetRestart(-1, 9, 9, 9);
        ball->value = row.ball_value;
        // Two slots decide two things: 8 / 5 = 1 is the side that gets the ball, and 6 % 5 = 1 is
        // the position that picks the formation, kind 3 + 1 = 4.
        ball->last_slot = 8;      // side 1
        match->attempt_slot = 6;  // team position 1: the second attempt formation
        ClearCalls();
        if (row.by_value) {
            AwardAttemptsByShotValue(guest(), match);
        } else {
            AwardSingleAttempt(guest(), match);
        }
        EXPECT_EQ(int32_t(match->attempt_kind), row.attempt_kind);
        EXPECT_EQ(int32_t(match->attempts_left), row.attempts);
        EXPECT_EQ(Logged(), Calls{"GiveTeamPossession(1)"});
        EXPECT_EQ(int32_t(match->restart_kind), 4);
        EXPECT_EQ(int32_t(match->restart_side), 1);
        EXPECT_EQ(RestartSpot(), (Spot{0.0f, 0.0f, 0.0f}));
        EXPECT_EQ(team1->has_possession, 1);
        EXPECT_EQ(ReportCount(), 0u);
    }
}

TEST_F(PlayStopsTest, TheAttemptFormationFollowsTheTeamPositionAndFallsBackToTheFirst) {
    struct Row {
        int32_t slot;
        int32_t position;  // written into the slot's player
        int32_t kind;
        bool reported;
    };
    // A position from 0 to 4 gives kind 3 + position, so 4 gives 7. A position of 5 or -1, or a
    // slot of -1 or 10, falls back to kind 3 with one report.
    const Row rows[] = {
        {0, 0, 3, false}, {4, 4, 7, false}, {7, 2, 5, false}, {3, 5, 3, true},
        {3, -1, 3, true}, {-1, 0, 3, true}, {10, 0, 3, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "slot " << row.slot << " position " << row.position);
        // Slots -1 and 10 have no player to write to, so the row's position is not used for them.
        if (row.slot >= 0 && row.slot < kPlayerSlotCount) players[row.slot]->team_position = row.position;
        match->attempt_slot = row.slot;
        ClearReports();
        RestartByTeamPosition(guest(), match, 0);
        EXPECT_EQ(int32_t(match->restart_kind), row.kind);
        EXPECT_EQ(ReportCount(), row.reported ? 1u : 0u);
        // Restores the position that belongs to the slot, so a bad value does not reach later
        // rows.
        if (row.slot >= 0 && row.slot < kPlayerSlotCount) players[row.slot]->team_position = row.slot % 5;
    }
}

TEST_F(PlayStopsTest, TheTwoBallStopsPostTheirEventArmTheStopTimerAndAwardTheLastPlayersSide) {
    struct Row {
        bool advance;
        float attack;
        const char* event;
        uint8_t resets_pass;
        float timer;
    };
    // The sign of the attack direction picks between an event and its _rev form. The first stop
    // uses the 2.0 award timer and sets the pass reset; the advancing one uses 1.0 and leaves it
    // at 0.
    const Row rows[] = {
        {false, 1.0f, "Event(award_out)", 1, 2.0f},
        {false, -1.0f, "Event(award_out_rev)", 1, 2.0f},
        {true, 1.0f, "Event(advance_out)", 0, 1.0f},
        {true, -1.0f, "Event(advance_out_rev)", 0, 1.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.event);
        SetPossession(0);
        match->attack_direction = row.attack;
        // Slot 5 is position 0, which gives kind 3; last slot 9 is on side 1, so the ball must
        // leave side 0.
        match->attempt_slot = 5;
        ball->last_slot = 9;
        match->play_stopped = 0;
        ClearCalls();
        if (row.advance) {
            StopPlayAndAwardSideThenAdvance(guest(), match);
        } else {
            StopPlayAndAwardSide(guest(), match);
        }
        EXPECT_EQ(Logged(), (Calls{"ReleaseBall", "ResetTeamPlayers(0)", "ResetTeamPlayers(1)", row.event,
                                   "GiveTeamPossession(1)"}));
        EXPECT_EQ(match->play_stopped, 1);
        EXPECT_EQ(int32_t(match->last_event_code), 1);
        EXPECT_EQ(match->stop_timer_resets_pass, row.resets_pass);
        EXPECT_EQ(float(match->stop_timer), row.timer);
        EXPECT_EQ(int32_t(match->restart_kind), 3);
        EXPECT_EQ(int32_t(match->restart_side), 1);
    }
}

// With no last player (a reset or released ball) the title would read the
// team of no player; the award goes to the side in possession instead.
TEST_F(PlayStopsTest, WithNoLastPlayerAnAwardReportsAndGoesToTheSideInPossession) {
    using Award = void (*)(Guest&, GuestPtr<Match>);
    const Award awards[] = {&AwardSingleAttempt, &AwardAttemptsByShotValue, &StopPlayAndAwardSide,
                            &StopPlayAndAwardSideThenAdvance};
    for (Award award : awards) {
        // Side 1 has the ball because -1 / 5 is 0 in C++: a side worked out from the missing slot
        // would be 0 and fail the checks below.
        SetPossession(1);
        ball->last_slot = -1;
        match->restart_side = -1;
        ClearReports();
        award(guest(), match);
        EXPECT_EQ(int32_t(match->restart_side), 1);
        EXPECT_EQ(team1->has_possession, 1);
        EXPECT_TRUE(Reported("no last player"));
    }
}

TEST_F(PlayStopsTest, TheSidelineRestartKeepsTheSpotOutOfTheAttackedEnd) {
    SetPossession(1);
    match->attack_direction = -1.0f;
    // Beyond the limit in the attacked direction, so x is pulled back from -12 to -8.325. The
    // negative y picks the -7.5 sideline, and z is kept.
    SetBallPosition(-12.0f, -3.0f, 0.5f);
    RestartFromSideline(guest(), match);
    EXPECT_EQ(CandidateSpot(), (Spot{-8.325f, -7.5f, 0.5f}));
    EXPECT_EQ(RestartSpot(), (Spot{-8.325f, -7.5f, 0.5f}));
    EXPECT_EQ(int32_t(match->restart_kind), 2);
    EXPECT_EQ(int32_t(match->restart_side), 1);
}

// Side 0 holds possession and attacks +x; the last restart was kind 1 at
// (14, 2, 0.5); the ball lies at (3, -2, 0.5).
TEST_F(PlayStopsTest, ResumingLateInTheGameRestartsFromTheLateSpot) {
    const Spot late{10.0f, 7.5f, 0.0f};
    const Spot kept{14.0f, 2.0f, 0.5f};
    const Spot ball_side{3.0f, -7.5f, 0.5f};
    struct Row {
        const char* name;
        int32_t period;
        float time_left;
        bool resume_flag;  // play-state byte +68
        int team_side;
        int32_t last_kind;
        uint8_t cued;
        float since;
        int32_t kind;
        Spot spot;
    };
    // The late spot needs the asking team to have the ball and the game to be late: period 3,
    // counted from 0, with less than 120 left, or period 4 at any of the clocks tried. With the
    // resume flag the last restart must also not be kind 2, and failing any of this keeps the last
    // restart. Without the flag the change must be cued and less than 1.0 old, and failing that
    // play restarts on the ball's sideline.
    const Row rows[] = {
        {"+68, fourth period, late", 3, 119.0f, true, 0, 1, 0, 0.0f, 2, late},
        {"+68, fourth period, not yet late", 3, 121.0f, true, 0, 1, 0, 0.0f, 1, kept},
        {"+68, fifth period", 4, 500.0f, true, 0, 1, 0, 0.0f, 2, late},
        {"+68, third period", 2, 1.0f, true, 0, 1, 0, 0.0f, 1, kept},
        {"+68, last restart from the sideline", 4, 1.0f, true, 0, 2, 0, 0.0f, 2, kept},
        {"+68, team without the ball", 4, 1.0f, true, 1, 1, 0, 0.0f, 1, kept},
        {"recent cued change, fifth period", 4, 500.0f, false, 0, 1, 1, 0.5f, 2, late},
        {"recent cued change, fourth period, late", 3, 119.0f, false, 0, 1, 1, 0.5f, 2, late},
        {"recent cued change, fourth period, not yet late", 3, 121.0f, false, 0, 1, 1, 0.5f, 2, ball_side},
        {"uncued change", 4, 1.0f, false, 0, 1, 0, 0.5f, 2, ball_side},
        {"change not recent", 4, 1.0f, false, 0, 1, 1, 1.0f, 2, ball_side},
        {"team without the ball", 4, 1.0f, false, 1, 1, 1, 0.5f, 2, ball_side},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetPossession(0);
        match->attack_direction = 1.0f;
        // Attempts still owed would send the call to the attempt formation and bypass these
        // choices.
        match->attempts_left = 0;
        SetRestart(row.last_kind, 14.0f, 2.0f, 0.5f);
        SetBallPosition(3.0f, -2.0f, 0.5f);
        play_state->period = row.period;
        play_state->clock = row.time_left;
        play_state->resume_flag = row.resume_flag ? 1 : 0;
        match->possession_change_cued = row.cued;
        match->since_possession_change = row.since;
        ClearCalls();
        ChooseResumeRestart(guest(), match, TeamOf(row.team_side));
        EXPECT_EQ(int32_t(match->restart_kind), row.kind);
        EXPECT_EQ(RestartSpot(), row.spot);
        EXPECT_EQ(CandidateSpot(), row.spot);
        EXPECT_EQ(int32_t(match->restart_side), 0);
        EXPECT_EQ(Logged(),
                  (Calls{"FireMatchCue07", "ReleaseBall", "ResetTeamPlayers(0)", "ResetTeamPlayers(1)"}));
    }
}

TEST_F(PlayStopsTest, ResumingForNoTeamKeepsTheLastRestartForTheSideInPossession) {
    SetPossession(1);
    SetRestart(7, 4.0f, -1.0f, 0.25f);
    // Set to the side without the ball, so the 1 expected below shows that the side is taken from
    // possession while kind and spot are kept.
    match->restart_side = 0;
    match->attempts_left = 0;
    ChooseResumeRestart(guest(), match, GuestPtr<Team>(0u));
    EXPECT_EQ(int32_t(match->restart_kind), 7);
    EXPECT_EQ(RestartSpot(), (Spot{4.0f, -1.0f, 0.25f}));
    EXPECT_EQ(int32_t(match->restart_side), 1);
}

TEST_F(PlayStopsTest, ResumingDuringAttemptsUsesTheAttemptFormationAndKeepsTheStartSpot) {
    match->attempts_left = 2;
    // Position 3 gives kind 3 + 3 = 6 with or without a team. The spot differs: a team's call sets
    // it to zero, a call for no team leaves the last one.
    match->attempt_slot = 8;  // team position 3
    SetRestart(1, 4.0f, -1.0f, 0.25f);
    ChooseResumeRestart(guest(), match, team0);
    EXPECT_EQ(int32_t(match->restart_kind), 6);
    EXPECT_EQ(RestartSpot(), (Spot{0.0f, 0.0f, 0.0f}));

    SetRestart(1, 4.0f, -1.0f, 0.25f);
    ChooseResumeRestart(guest(), match, GuestPtr<Team>(0u));
    EXPECT_EQ(int32_t(match->restart_kind), 6);
    EXPECT_EQ(RestartSpot(), (Spot{4.0f, -1.0f, 0.25f}));
}

}  // namespace
