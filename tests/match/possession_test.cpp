// Possession changes and the possession clock, handing the ball to a player,
// the call of a foul, attempts and the late-game tests.

#include "generated/default/match/possession.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "generated/default/match/possession_data.h"
#include "tests/match/rules_world.h"

namespace {

using namespace title;
namespace pd = title::possession_data;
using Calls = std::vector<std::string>;

// Fixture for the possession rules. RulesWorld leaves side 0 in possession, phase 3 and 600
// seconds on the period clock, so a test sets only what differs from that.
class PossessionTest : public test::RulesWorld {
  protected:
    // Runs after the RulesWorld constructor. The expected numbers below follow from these four
    // values, so changing one means working out again the rows that depend on it.
    PossessionTest() {
        // The values these tests are written for.
        StoreF32(pd::kClockFull, 24.0f);
        StoreF32(pd::kClockFrontCourtMinimum, 14.0f);
        StoreF32(pd::kLateClock, 120.0f);
        StoreF32(pd::kRecentChangeFloor, 0.25f);
    }
    // Reads both flags instead of relying on one: 0 or 1 names the sole holder, -1 means neither
    // team has the flag and 2 means both do. No test expects 2, so a change that sets the new flag
    // without clearing the old one fails the comparison.
    int PossessionSide() const {
        if (team0->has_possession) return team1->has_possession ? 2 : 0;
        return team1->has_possession ? 1 : -1;
    }
};

// Covers changes with and without a cue, a clock reset and a previous holder. In the row with 10
// seconds left the clock keeps its 5, yet the shown flag is 0 because 24 exceeds 10; comparing the
// current 5 would give 1. With exactly 24 left the flag is 1, so equality still shows the clock.
TEST_F(PossessionTest, AChangeFlipsBothDirectionsAndPassesTheBallOrGivesItToNobody) {
    struct Row {
        int before;
        uint32_t cue;
        uint32_t reset;
        float time_left;
        int after;
        float clock;
        uint8_t shown;
    };
    // The clock holds 5 before each change; the shown flag always compares the
    // full value (24) with the time left.
    const Row rows[] = {
        {0, 0, 1, 600.0f, 1, 24.0f, 1},  {1, 1, 1, 600.0f, 0, 24.0f, 1}, {-1, 0, 1, 600.0f, -1, 24.0f, 1},
        {-1, 1, 0, 600.0f, -1, 5.0f, 1}, {0, 0, 0, 10.0f, 1, 5.0f, 0},   {0, 0, 0, 24.0f, 1, 5.0f, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "before " << row.before << " cue " << row.cue << " reset "
                                        << row.reset << " time " << row.time_left);
        // A row with -1 clears both flags. The directions must still reverse, while possession
        // stays with nobody.
        SetPossession(row.before);
        match->attack_direction = 1.0f;
        match->defend_direction = -1.0f;
        match->possession_clock = 5.0f;
        // The clock runs and the last change is 3 seconds old beforehand, so the zeros expected
        // below can only come from the call.
        match->possession_clock_running = 1;
        match->since_possession_change = 3.0f;
        play_state->clock = row.time_left;
        ClearCalls();
        ChangePossession(guest(), match, row.cue, row.reset);
        EXPECT_EQ(PossessionSide(), row.after);
        EXPECT_EQ(float(match->attack_direction), -1.0f);
        EXPECT_EQ(float(match->defend_direction), 1.0f);
        EXPECT_EQ(match->possession_clock_running, 0);
        EXPECT_EQ(float(match->possession_clock), row.clock);
        EXPECT_EQ(match->possession_clock_shown, row.shown);
        EXPECT_EQ(match->possession_change_cued, row.cue);
        EXPECT_EQ(float(match->since_possession_change), 0.0f);
        char shown_call[64];
        std::snprintf(shown_call, sizeof(shown_call), "UpdatePresentationFromMatch(%u,%g)", row.shown,
                      row.clock);
        // With nobody in possession the rule still calls GivePossessionToOpponent, on side 1. The
        // replacement logs the call before it looks at the flag and then changes nothing, which is
        // why the log has an entry although possession stays at -1.
        const int side_before = row.before < 0 ? 1 : row.before;
        Calls expected;
        if (row.cue) expected.push_back("FireLiveCue4");
        expected.push_back("GivePossessionToOpponent(" + std::to_string(side_before) + ")");
        expected.push_back(shown_call);
        // Compares the whole log, so an extra call or another order fails too: the cue, then the
        // transfer, then the clock display with the value the clock ends on.
        EXPECT_EQ(Logged(), expected);
    }
}

TEST_F(PossessionTest, TheQuietChangeNeitherCuesNorResetsTheClock) {
    match->possession_clock = 7.0f;
    ChangePossessionQuiet(guest(), match);
    EXPECT_EQ(PossessionSide(), 1);
    EXPECT_EQ(float(match->possession_clock), 7.0f);
    EXPECT_TRUE(Logged("FireLiveCue4").empty());
}

// Slots 0 to 4 belong to side 0 and the rest to side 1. Slot 2 is on the side in possession, so
// the 3-second clock survives and no cue fires although the last argument is 1. Slot 8 is an
// opponent, so a cued change with a clock reset runs before the ball is handed over.
TEST_F(PossessionTest, HandingTheBallToAPlayerChangesPossessionOnlyForTheOtherTeam) {
    match->front_court_reached = 1;
    match->possession_clock = 3.0f;
    UpdatePlayerTarget(guest(), match, SlotPlayer(2), 1);
    EXPECT_EQ(Logged(), (Calls{"SetTeamWord16To8(0)", "SetTeamWord16To8(1)", "GiveBallToPlayer(2)"}));
    EXPECT_EQ(float(match->possession_clock), 3.0f);
    // The front-court mark is cleared even when possession stays with the same team.
    EXPECT_EQ(match->front_court_reached, 0);

    ClearCalls();
    UpdatePlayerTarget(guest(), match, SlotPlayer(8), 1);
    EXPECT_EQ(PossessionSide(), 1);
    EXPECT_EQ(float(match->possession_clock), 24.0f);
    EXPECT_EQ(Logged(),
              (Calls{"FireLiveCue4", "GivePossessionToOpponent(0)", "UpdatePresentationFromMatch(1,24)",
                     "SetTeamWord16To8(0)", "SetTeamWord16To8(1)", "GiveBallToPlayer(8)"}));
    // The replacement for GiveBallToPlayer writes this field, so the check shows that the rule
    // passed on this ball and this player.
    EXPECT_EQ(int32_t(ball->last_slot), 8);
}

// The NaN row pins the form of the comparison. Since 24 > NaN is false, hiding the clock only when
// 24 exceeds the time left gives 1, whereas showing it only when 24 <= time left would give 0.
TEST_F(PossessionTest, ACourtSideChangeResetsTheClockAndShowsItUnlessThePeriodEndsFirst) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Row {
        float time_left;
        uint8_t shown;
    };
    for (const Row& row : {Row{600.0f, 1}, Row{24.0f, 1}, Row{23.5f, 0}, Row{nan, 1}}) {
        match->possession_clock = 2.0f;
        play_state->clock = row.time_left;
        OnCourtSideChanged(guest(), match);
        EXPECT_EQ(float(match->possession_clock), 24.0f);
        EXPECT_EQ(match->possession_clock_shown, row.shown) << row.time_left;
    }
}

// The five branches of a foul call. Side 0 holds possession and attacks +x;
// slot 2 plays for side 0, slot 7 for side 1.
TEST_F(PossessionTest, AFoulAwardsAttemptsOrARestartByItsKind) {
    // The fouler and fouled slots decide by their sides whether the foul is offensive. The
    // in_flight flag goes to the ball, inside_arc to the fouled player's position, and the other
    // three are the scripted answers of replacements.
    struct Row {
        const char* name;
        int fouler;
        int fouled;
        bool in_flight;
        bool shooting_timer;
        bool shooting_state;
        bool inside_arc;
        bool penalty;
        int32_t attempt_kind;
        int32_t attempts;
        int32_t restart_kind;  // -1: no restart set up
        int32_t restart_side;
        int possession_after;
    };
    // The rows also fix which branch wins. The first has the penalty flag set and still gets kind
    // 1 with no attempts and no restart, so the shot in the air comes before the penalty. The
    // offensive foul has it set too, yet side 1 simply restarts without attempts. The timer alone
    // and the state alone each count as shooting.
    const Row rows[] = {
        {"shot in the air, defending fouler", 7, 2, true, true, false, true, true, 1, 0, -1, -1, 0},
        {"shooting inside the arc", 7, 2, false, true, false, true, false, 4, 2, 5, 0, 0},
        {"shooting beyond the arc", 7, 2, false, false, true, false, false, 5, 3, 5, 0, 0},
        {"offensive foul", 2, 7, true, false, false, false, true, 2, 0, 2, 1, 1},
        {"team in foul penalty", 7, 2, false, false, false, false, true, 4, 2, 5, 0, 0},
        {"otherwise", 7, 2, false, false, false, false, false, 2, 0, 2, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetPossession(0);
        match->attack_direction = 1.0f;
        match->defend_direction = -1.0f;
        // These starting values differ from what a written result would be, so a -1 found
        // afterwards means the rule left the restart fields alone.
        match->attempt_kind = 0;
        match->attempts_left = 0;
        match->restart_kind = -1;
        match->restart_side = -1;
        ball->in_flight = row.in_flight ? 1 : 0;
        test::Rules().shooting_timer = row.shooting_timer;
        test::Rules().shooting_state = row.shooting_state;
        test::Rules().foul_penalty = row.penalty;
        // The ball is at the same place in every row, so the choice between two and three attempts
        // varies only with the fouled player's position.
        SetBallPosition(-3.0f, 0.0f, 1.0f);
        // 12.425 is the basket's distance from the centre: inside the arc there.
        SetPlayerPosition(row.fouled, row.inside_arc ? 12.0f : 0.0f, 0.5f);
        ClearCalls();
        CallFoul(guest(), match, SlotPlayer(row.fouler), SlotPlayer(row.fouled), 0);
        EXPECT_EQ(int32_t(match->attempt_kind), row.attempt_kind);
        EXPECT_EQ(int32_t(match->attempts_left), row.attempts);
        EXPECT_EQ(int32_t(match->attempt_slot), row.fouled);
        EXPECT_EQ(int32_t(match->restart_kind), row.restart_kind);
        EXPECT_EQ(int32_t(match->restart_side), row.restart_side);
        EXPECT_EQ(PossessionSide(), row.possession_after);
        const Calls calls = Logged();
        // Guards the iterator arithmetic below: three entries from the front and two from the back
        // need at least five to stay in range without overlapping.
        ASSERT_GE(calls.size(), 5u);
        EXPECT_EQ(
            Calls(calls.begin(), calls.begin() + 3),
            (Calls{"FireMatchCue07", "FireFoulCue", "AddPlayerFoul(" + std::to_string(row.fouler) + ")"}));
        // Calls between the first three and the last two depend on the branch and are not
        // compared. Sector 5 is the fixed answer of the facing replacement; the final 0 is the
        // flag given to CallFoul.
        EXPECT_EQ(Calls(calls.end() - 2, calls.end()),
                  (Calls{"AdvancePlayState(1)", "StartPlayerTurn(" + std::to_string(row.fouled) + ",5,0)"}));
    }
}

// The flag selects the play-state code, 1 for flag 0 and 2 for flag 1, and is also handed on to
// StartPlayerTurn.
TEST_F(PossessionTest, AFoulOnAShooterHoldingTheBallReleasesTheShotAndTheFlagReachesThePlayState) {
    players[2]->holds_ball = 1;
    test::Rules().shooting_state = true;
    CallFoul(guest(), match, SlotPlayer(7), SlotPlayer(2), 1);
    EXPECT_EQ(Logged("ReleaseShotFixedTiming"), Calls{"ReleaseShotFixedTiming(2)"});
    EXPECT_EQ(Logged("AdvancePlayState"), Calls{"AdvancePlayState(2)"});
    EXPECT_EQ(Logged("StartPlayerTurn"), Calls{"StartPlayerTurn(2,5,1)"});

    ClearCalls();
    // The test changes only the shooting state for the second call and does not touch holds_ball,
    // so holding the ball alone must not release a shot.
    test::Rules().shooting_state = false;
    CallFoul(guest(), match, SlotPlayer(7), SlotPlayer(2), 0);
    EXPECT_TRUE(Logged("ReleaseShotFixedTiming").empty());
}

// In the front court the clock becomes the larger of its value and 14; in the back court it
// becomes 24 whatever it held. The front court begins strictly beyond the centre line, so x = 0
// counts as back court.
TEST_F(PossessionTest, AFoulInTheFrontCourtOnlyRaisesTheClockToTheMinimum) {
    struct Row {
        float ball_x;
        float clock_before;
        float clock_after;
        bool shown_call;
    };
    const Row rows[] = {
        {5.0f, 10.0f, 14.0f, true},   // front court, below the minimum: raised
        {5.0f, 20.0f, 20.0f, false},  // front court, above it: left alone, not shown
        {5.0f, 14.0f, 14.0f, false},  // exactly at it: left alone
        {-5.0f, 20.0f, 24.0f, true},  // back court: full clock
        {0.0f, 3.0f, 24.0f, true},    // on the centre line: back court
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.ball_x << " " << row.clock_before);
        SetPossession(0);
        match->attack_direction = 1.0f;
        SetBallPosition(row.ball_x, 1.0f, 0.0f);
        match->possession_clock = row.clock_before;
        // 7 is neither of the flag's normal values, so finding it afterwards proves that the rule
        // did not write the flag.
        match->possession_clock_shown = 7;
        ClearCalls();
        CallFoul(guest(), match, SlotPlayer(7), SlotPlayer(2), 0);
        EXPECT_EQ(float(match->possession_clock), row.clock_after);
        EXPECT_EQ(Logged("UpdatePresentationFromMatch").size(), row.shown_call ? 1u : 0u);
        EXPECT_EQ(match->possession_clock_shown, row.shown_call ? 1 : 7);
    }
    // The front court is judged after an offensive foul has turned the attack round.
    SetPossession(0);
    match->attack_direction = 1.0f;
    SetBallPosition(5.0f, 1.0f, 0.0f);
    match->possession_clock = 20.0f;
    // Slot 2 fouls while its own side attacks, so the attack direction becomes -1. For the new
    // attackers x = 5 is back court, and 20 becomes 24.
    CallFoul(guest(), match, SlotPlayer(2), SlotPlayer(7), 0);
    EXPECT_EQ(float(match->possession_clock), 24.0f);
}

// The count is not clamped: consuming at 0 leaves -1 and files one report, while going from 2 to 1
// files none.
TEST_F(PossessionTest, ConsumingAnAttemptCountsDownAndReportsWhenNoneIsLeft) {
    match->attempts_left = 2;
    ConsumeAttempt(guest(), match);
    EXPECT_EQ(int32_t(match->attempts_left), 1);
    EXPECT_EQ(ReportCount(), 0u);
    match->attempts_left = 0;
    ConsumeAttempt(guest(), match);
    EXPECT_EQ(int32_t(match->attempts_left), -1);
    ASSERT_EQ(ReportCount(), 1u);
}

TEST_F(PossessionTest, ThePossessingTeamAndSideAreNoneWhenNeitherHoldsTheBall) {
    struct Row {
        int side;
        uint32_t team;
        int32_t answer;
    };
    // Address 0 and side -1 are the answers for nobody, so a caller has to test for them before
    // following the pointer or indexing by side.
    for (const Row& row : {Row{0, team0.address(), 0}, Row{1, team1.address(), 1}, Row{-1, 0, -1}}) {
        SetPossession(row.side);
        EXPECT_EQ(GetPossessingTeam(guest(), match), row.team);
        EXPECT_EQ(GetPossessionSide(guest(), match), row.answer);
    }
}

// Periods count from zero, so 3 is the fourth. There 119 seconds qualifies and 120 does not, while
// in period 4 even 500 does. A cued change qualifies between 0.25 and 1.0 seconds, both ends
// excluded; those rows use phase 5 and restart kind 2 so that the end-line route cannot answer for
// them.
TEST_F(PossessionTest, LatePossessionNeedsTheBallAndAnEndLineRestartOrARecentCuedChange) {
    struct Row {
        const char* name;
        // The question is put for team 0 in each row, so 1 here means that the team asked about
        // lacks the ball.
        int holder;
        int32_t phase;
        int32_t restart_kind;
        uint8_t cued;
        float since;
        int32_t period;
        float time_left;
        uint32_t answer;
    };
    const Row rows[] = {
        {"end-line restart, fifth period", 0, 3, 1, 0, 0.0f, 4, 500.0f, 1},
        {"end-line restart, fourth period, late", 0, 3, 1, 0, 0.0f, 3, 119.0f, 1},
        {"end-line restart, fourth period, at the threshold", 0, 3, 1, 0, 0.0f, 3, 120.0f, 0},
        {"end-line restart, third period", 0, 3, 1, 0, 0.0f, 2, 1.0f, 0},
        {"other team holds the ball", 1, 3, 1, 0, 0.0f, 4, 1.0f, 0},
        {"sideline restart", 0, 3, 2, 0, 0.0f, 4, 1.0f, 0},
        {"not live play", 0, 5, 1, 0, 0.0f, 4, 1.0f, 0},
        {"recent cued change", 0, 5, 2, 1, 0.5f, 4, 1.0f, 1},
        {"cued change too fresh", 0, 5, 2, 1, 0.25f, 4, 1.0f, 0},
        {"cued change too old", 0, 5, 2, 1, 1.0f, 4, 1.0f, 0},
        {"uncued change", 0, 5, 2, 0, 0.5f, 4, 1.0f, 0},
    };
    for (const Row& row : rows) {
        SetPossession(row.holder);
        play_state->phase = row.phase;
        play_state->period = row.period;
        play_state->clock = row.time_left;
        match->restart_kind = row.restart_kind;
        match->possession_change_cued = row.cued;
        match->since_possession_change = row.since;
        EXPECT_EQ(IsLateGamePossession(guest(), match, team0), row.answer) << row.name;
    }
}

// Unlike the late-possession rule, this one keeps the time limit in period 4: 500 seconds gives 0
// and 1 second gives 1. A level score does not count as behind.
TEST_F(PossessionTest, TrailingLateNeedsToBeBehindAndShortOfTimeFromTheFourthPeriodOn) {
    struct Row {
        int32_t own;
        int32_t other;
        int32_t period;
        float time_left;
        uint32_t answer;
    };
    const Row rows[] = {
        {10, 12, 3, 119.0f, 1}, {10, 12, 3, 120.0f, 0}, {10, 12, 4, 500.0f, 0}, {10, 12, 4, 1.0f, 1},
        {10, 12, 2, 1.0f, 0},   {12, 12, 3, 1.0f, 0},   {13, 12, 3, 1.0f, 0},
    };
    for (const Row& row : rows) {
        // Points are indexed by side and team 1 is the one asked about, so its own score goes into
        // entry 1.
        play_state->points[1] = row.own;
        play_state->points[0] = row.other;
        play_state->period = row.period;
        play_state->clock = row.time_left;
        EXPECT_EQ(IsTrailingLateInGame(guest(), 0, team1), row.answer)
            << row.own << " " << row.other << " " << row.period << " " << row.time_left;
    }
}

// The simulation reaches these rules by address: arguments and results travel
// in the registers the entries unpack.
TEST_F(PossessionTest, GuestCallersReachTheRulesThroughTheirEntries) {
    SetPossession(1);
    EXPECT_EQ(CallGuest<int32_t>(guest(), 0x82090288, match.address()), 1);
    EXPECT_EQ(CallGuest<uint32_t>(guest(), 0x82090228, match.address()), team1.address());

    play_state->points[0] = 3;
    play_state->period = 4;
    play_state->clock = 10.0f;
    // The first argument is a meaningless value and the answer still holds, so the rule does not
    // depend on it. Team 1 is behind side 0's 3 points with 10 seconds left in period 4.
    EXPECT_EQ(CallGuest<uint32_t>(guest(), 0x82092520, 0xdeadbeefu, team1.address()), 1u);
    // Under the PowerPC calling convention a float result returns in a floating-point register, so
    // this covers a path that the integer results do not.
    EXPECT_EQ(CallGuest<float>(guest(), 0x8220c818, play_state.address()), 10.0f);

    match->attempts_left = 3;
    CallGuest(guest(), 0x82090538, match.address());
    EXPECT_EQ(int32_t(match->attempts_left), 2);

    ClearCalls();
    // The order is match, fouler, fouled, flag. Swapping the two players would log the foul
    // against slot 7 and turn slot 2.
    CallGuest(guest(), 0x82095520, match.address(), SlotPlayer(2).address(), SlotPlayer(7).address(), 1u);
    EXPECT_EQ(Logged("AddPlayerFoul"), Calls{"AddPlayerFoul(2)"});
    EXPECT_EQ(Logged("StartPlayerTurn"), Calls{"StartPlayerTurn(7,5,1)"});

    ClearCalls();
    // Slot 4 is on side 0 while side 1 was given possession above, so the entry has to change
    // possession as well as hand over the ball.
    CallGuest(guest(), 0x820910e0, match.address(), SlotPlayer(4).address(), 0u);
    EXPECT_EQ(Logged("GiveBallToPlayer"), Calls{"GiveBallToPlayer(4)"});
    EXPECT_EQ(team0->has_possession, 1);
}

}  // namespace
