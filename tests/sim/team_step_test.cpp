// The team step: phase reactions, teammate choice, court spots, the line-up
// choice, the set-up and set play, the controller pass and the score tests.

#include "generated/default/sim/team_step.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "generated/default/match/match_option_globals.h"
#include "generated/default/sim/record_data.h"
#include "generated/default/sim/team.h"
#include "generated/default/sim/team_calls.h"
#include "generated/default/sim/team_choice.h"
#include "generated/default/sim/team_lineup.h"
#include "generated/default/sim/team_positions.h"
#include "generated/default/sim/team_set_play.h"
#include "generated/default/sim/team_step_data.h"
#include "tests/support/scripted_random.h"
#include "tests/support/sim_match_world.h"

namespace {

using namespace title;
namespace rd = title::record_data;
namespace td = title::team_step_data;
namespace tc = title::team_calls;

using Codes = std::array<int32_t, 5>;
using Lineup = std::array<int32_t, 5>;

// One submitted line-up. The entries are copied out of guest memory during the call, so later
// writes to the list cannot change what the test sees.
struct Submitted {
    int32_t side;
    Lineup entries;
};
// The first three fields are answers that the fakes give back and a test may set beforehand. The
// rest records what the step asked for, in call order.
struct StepLog {
    uint32_t action_answer = 0;
    uint32_t transition_gate = 0;
    uint32_t ui_manager = 0;
    std::vector<Submitted> rosters;
    std::vector<uint32_t> targets;
    std::vector<uint32_t> controller_resets;
    int reloads = 0;
};
StepLog& Log() {
    static StepLog log;
    return log;
}

// One entry serves the whole action table, so a single answer stands for all members at once. A
// test cannot make one member ready and another busy through it.
uint32_t StepActionEntry(Guest&) { return Log().action_answer; }
uint32_t StepTransitionGate(Guest&, uint32_t, uint32_t) { return Log().transition_gate; }
// The list arrives as a guest address of five consecutive words, one entry for each playing slot.
void StepRosterList(Guest&, uint32_t, int32_t side, uint32_t list) {
    Lineup l;
    for (int i = 0; i < 5; ++i) l[i] = int32_t(Load32(list + 4 * i));
    Log().rosters.push_back({side, l});
}
void StepPlayerTarget(Guest&, uint32_t, uint32_t player, uint32_t) { Log().targets.push_back(player); }
void StepControllerReset(Guest&, uint32_t player) { Log().controller_resets.push_back(player); }
uint32_t StepUiManager(Guest&) { return Log().ui_manager; }
void StepReload(Guest&, uint32_t, int32_t) { ++Log().reloads; }

class TeamStepTest : public test::SimMatchWorld {
  protected:
    TeamStepTest() {
        Log() = {};
        const uint32_t entry = 0x8229f100;
        Patch(entry, &TranslatedEntry<&StepActionEntry>);
        // Fills the tables from the base up to and including the last code's, so a code handed out
        // by a step cannot lead to an entry outside the fake.
        for (uint32_t a = rd::kActionBaseTable; a < rd::ActionTable(rd::kLastActionCode + 1); a += 4)
            Store32(a, entry);
        Patch(tc::kEvaluateSlotTransition, &TranslatedEntry<&StepTransitionGate>);
        Patch(tc::kBuildSideRosterList, &TranslatedEntry<&StepRosterList>);
        Patch(tc::kUpdatePlayerTarget, &TranslatedEntry<&StepPlayerTarget>);
        Patch(tc::kControllerResetFromPlayer, &TranslatedEntry<&StepControllerReset>);
        Patch(tc::kGetUiManager, &TranslatedEntry<&StepUiManager>);
        Patch(tc::kReloadSceneAssetsUnderDevice, &TranslatedEntry<&StepReload>);
        // Has to follow the log reset above, which would set this address back to zero. The block
        // is cleared so that reads from it find zeros.
        Log().ui_manager = Alloc(400);
        for (uint32_t a = 0; a < 400; a += 4) Store32(Log().ui_manager + a, 0);
        match()->attack_direction = 1.0f;
        play_state()->clock = 300.0f;
        play_state()->period = 1;
        // Players spread along y so the nearest to the ball is known.
        for (int i = 0; i < 10; ++i) Place(i, 2.0f + float(i), 3.0f);
        SetBall(0.0f, 0.0f);
    }

    void Place(int slot, float x, float y) {
        Pose(slot)->position[0] = x;
        Pose(slot)->position[1] = y;
    }
    void SetBall(float x, float y) {
        ball_state()->position[0] = x;
        ball_state()->position[1] = y;
    }
    // Reads through the team's own player addresses, so the result is in member order for either
    // side.
    Codes TeamCodes(int side) {
        Codes c;
        for (int i = 0; i < 5; ++i) c[i] = GuestPtr<Player>(team(side)->players[i])->action_code;
        return c;
    }
    void SetCodes(int side, int32_t code) {
        for (int i = 0; i < 5; ++i) GuestPtr<Player>(team(side)->players[i])->action_code = code;
    }
    GuestPtr<Player> Member(int side, int i) { return GuestPtr<Player>(team(side)->players[i]); }
    void Score(int32_t side0, int32_t side1) {
        play_state()->points[0] = side0;
        play_state()->points[1] = side1;
    }
    void StepBoth() {
        UpdateTeamStep(guest(), team(0));
        UpdateTeamStep(guest(), team(1));
    }
};

// ---- phases -------------------------------------------------------------

TEST_F(TeamStepTest, EachPhaseHandsOutItsOpeningCodesOnceWithAndWithoutTheBall) {
    // Team 0 holds the ball; member 2 of each team stands nearest the ball.
    Place(2, 0.5f, 0.0f);
    Place(7, -0.5f, 0.0f);
    // Phase 7 gives this player code 8 and the others code 9. The other team owns no such slot, so
    // all five of its members get 9.
    match()->attempt_slot = 1;  // the match's slot player: team 0 member 1
    struct Case {
        int32_t phase;
        Codes with_ball, without_ball;
    };
    // The rows run in order on the same two teams without a reset, and each phase differs from the
    // one handled before it, so each step opens a new phase. In phase 5 the nearest player, member
    // 2, gets 3, member 0 gets 15 and the rest get 4.
    const Case cases[] = {
        {0, {13, 13, 12, 13, 13}, {13, 13, 12, 13, 13}}, {3, {16, 16, 16, 16, 16}, {2, 2, 2, 2, 2}},
        {4, {4, 4, 5, 4, 4}, {2, 2, 2, 2, 2}},           {5, {15, 4, 3, 4, 4}, {2, 2, 2, 2, 2}},
        {6, {7, 7, 7, 7, 7}, {7, 7, 7, 7, 7}},           {7, {9, 8, 9, 9, 9}, {9, 9, 9, 9, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.phase);
        play_state()->phase = c.phase;
        StepBoth();
        EXPECT_EQ(TeamCodes(0), c.with_ball);
        EXPECT_EQ(TeamCodes(1), c.without_ball);
        EXPECT_EQ(int32_t(team(0)->handled_phase), c.phase);
        EXPECT_EQ(int32_t(team(1)->handled_phase), c.phase);
    }
    // The nearest player was stored while the earlier phases ran, and phases 6 and 7 leave that
    // choice in place.
    EXPECT_EQ(team(0)->designated, Member(0, 2).address());
}

TEST_F(TeamStepTest, APhaseThatStaysThreeRunsOnlyTheLiveWork) {
    play_state()->phase = 3;
    StepBoth();
    // Codes a second opening would overwrite.
    SetCodes(0, 9);
    SetCodes(1, 9);
    StepBoth();
    EXPECT_EQ(TeamCodes(0), (Codes{9, 9, 9, 9, 9}));
    EXPECT_EQ(TeamCodes(1), (Codes{9, 9, 9, 9, 9}));
}

TEST_F(TeamStepTest, PhasesWithoutReactionsOnlyRecordThePhase) {
    for (int32_t phase : {1, 2, 8, 12}) {
        SCOPED_TRACE(phase);
        // Set again for each phase, with a code that no earlier round of this loop hands out, so a
        // change could only come from the phase under test.
        SetCodes(0, 9);
        SetCodes(1, 9);
        play_state()->phase = phase;
        StepBoth();
        EXPECT_EQ(TeamCodes(0), (Codes{9, 9, 9, 9, 9}));
        EXPECT_EQ(TeamCodes(1), (Codes{9, 9, 9, 9, 9}));
        EXPECT_EQ(int32_t(team(0)->handled_phase), phase);
        EXPECT_EQ(int32_t(team(1)->handled_phase), phase);
    }
}

TEST_F(TeamStepTest, AThrownBallSendsBothTeamsNearestPlayerAfterItInTheSameStep) {
    play_state()->phase = 3;
    // Marks phase 3 as handled for both teams, so the codes below do not depend on a change of
    // phase in this step.
    team(0)->handled_phase = 3;
    team(1)->handled_phase = 3;
    // Slot 1 is 0.3 from the ball and slot 8 about 0.22, which makes them their teams' nearest
    // players. Slot 8 is member 3 of team 1, hence the 10 in the fourth place of its codes.
    Place(1, 0.3f, 0.0f);
    Place(8, 0.2f, 0.1f);
    ball()->thrown = 1;
    StepBoth();
    EXPECT_EQ(TeamCodes(0), (Codes{16, 10, 16, 16, 16}));
    EXPECT_EQ(TeamCodes(1), (Codes{2, 2, 2, 10, 2}));
}

TEST_F(TeamStepTest, APendingLineupChangeAttachesTheNewRecordsOnce) {
    team(1)->lineup[2] = 7;
    team(1)->roster_changed = 1;
    UpdateTeamStep(guest(), team(1));
    // The id is ten times the side plus the roster entry: 10 x 1 + 7 = 17.
    EXPECT_EQ(int32_t(Member(1, 2)->presentation_id), 17);
    EXPECT_EQ(team(1)->roster_changed, 0);
    EXPECT_EQ(Log().reloads, 5);
    UpdateTeamStep(guest(), team(1));
    // The first step cleared the changed byte, so the second finds nothing pending. Without that,
    // the records would be attached and the five reloads repeated on each step.
    EXPECT_EQ(Log().reloads, 5);
}

// ---- possession phase and set play ---------------------------------------

TEST_F(TeamStepTest, ATrailingComputerTeamPicksAPlayAtMostOncePerClockBucket) {
    play_state()->phase = 3;
    // No clock bucket has this number, so the first case counts as a new bucket.
    team(0)->play_bucket = -1;
    struct Case {
        float clock;
        int32_t pads;
        int32_t own, their;
        int draws;
        bool picks;
    };
    // The buckets are 30 seconds wide: 95 and 91 both fall in bucket 3, and 89 is the first time
    // in bucket 2. The bucket carries over from case to case, so the order of the rows matters.
    const Case cases[] = {
        {95.0f, 0, 10, 12, 4, true},   // bucket 3: play, its set-up, defence, set-up
        {91.0f, 0, 10, 12, 1, false},  // the same bucket
        {89.0f, 0, 10, 12, 4, true},   // bucket 2
        {59.0f, 0, 12, 12, 1, false},  // level score
        {29.0f, 1, 10, 12, 1, false},  // a pad plays for the team
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clock);
        test::ScriptedRandom random(guest().base);
        play_state()->clock = c.clock;
        team(0)->pad_count = c.pads;
        Score(c.own, c.their);
        // Put back to -1 for each case so a play left from the case before is not taken for a new
        // pick. play_bucket is left alone, because the second case depends on it.
        team(0)->team_play = -1;
        // In a picking case the values are used in the order play, its set-up, defence, set-up: 6
        // leads to play 2 and 5 to defence 2. Without a pick only one value is drawn.
        random.Queue({6, 50, 5, 99});
        StartTeamPossessionPhase(guest(), team(0));
        EXPECT_EQ(random.draws(), c.draws);
        EXPECT_EQ(int32_t(team(0)->team_play), c.picks ? 2 : -1);
        if (c.picks) {
            EXPECT_EQ(int32_t(team(0)->defence), 2);
        }
        EXPECT_EQ(team(0)->setup_started, 1);
    }
}

TEST_F(TeamStepTest, AdvanceStepGivesTheLastHolderFourteenAndTheFirstOtherOfTheFrontTwoFifteen) {
    struct Case {
        int32_t holder_slot;
        Codes codes;
    };
    // The last holder gets 14, and 15 goes to member 0 unless he is that holder, in which case
    // member 1 takes it. With holder 3, member 0 gets 15 and members 1, 2 and 4 get 16. Slot -1
    // means no holder, so no 14 is given.
    const Case cases[] = {
        {-1, {15, 16, 16, 16, 16}},
        {0, {14, 15, 16, 16, 16}},
        {1, {15, 14, 16, 16, 16}},
        {3, {15, 16, 16, 14, 16}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.holder_slot);
        ball()->last_slot = c.holder_slot;
        RunTeamAdvanceStep(guest(), team(0));
        EXPECT_EQ(TeamCodes(0), c.codes);
    }
}

TEST_F(TeamStepTest, SetupIsDoneWhenTheCountdownRunsOutOrTheBallIsPastTheLine) {
    SetCodes(0, 16);
    Log().action_answer = 0;  // every member still busy setting up
    struct Case {
        float timer, ball_x;
        uint32_t done;
    };
    // With the members still busy, two ways to finish remain. The countdown ends it once below
    // zero, and a ball at x = 20 ends it with a full second left. The middle row has neither and
    // stays unfinished.
    const Case cases[] = {{-0.01f, 0.0f, 1}, {1.0f, 0.0f, 0}, {1.0f, 20.0f, 1}};
    for (const Case& c : cases) {
        team(0)->setup_timer = c.timer;
        SetBall(c.ball_x, 0.0f);
        EXPECT_EQ(IsTeamSetupDone(guest(), team(0)), c.done) << c.timer << " " << c.ball_x;
    }
}

TEST_F(TeamStepTest, PlayReleaseWithNobodyInSeventeenDrawsFortyValuesAndChangesNothing) {
    test::ScriptedRandom random(guest().base);
    SetCodes(0, 9);
    // A set-up that is not running together with a countdown at zero brings the step to the
    // release part.
    team(0)->setup_started = 0;
    team(0)->setup_timer = 0.0f;
    RunTeamSetPlayStep(guest(), team(0));
    // The search for a member to release gives up after a fixed number of draws instead of looping
    // until it finds one. The countdown is still reloaded, so the next attempt waits.
    EXPECT_EQ(random.draws(), 40);
    EXPECT_EQ(TeamCodes(0), (Codes{9, 9, 9, 9, 9}));
    EXPECT_EQ(float(team(0)->setup_timer), LoadF32(td::kPlayResetTime));
}

TEST_F(TeamStepTest, EachSuccessfulReleaseTryDrawsTwoValues) {
    test::ScriptedRandom random(guest().base);
    SetCodes(0, 9);
    Member(0, 2)->action_code = 17;
    Member(0, 3)->action_code = 17;
    team(0)->setup_started = 0;
    team(0)->setup_timer = 0.0f;
    // Each pair is a member and a value that decides his code: member 2 with 10 goes to 18, member
    // 3 with 90 goes to 20. Both named members are in 17, so no draw is spent on a miss.
    random.Queue({2, 10, 3, 90});
    RunTeamSetPlayStep(guest(), team(0));
    EXPECT_EQ(random.draws(), 4);
    EXPECT_EQ(TeamCodes(0), (Codes{9, 9, 18, 20, 9}));
}

TEST_F(TeamStepTest, PlayOneRepeatsItsSetupOnceThenStaysEnded) {
    for (int32_t play : {0, 1}) {
        SCOPED_TRACE(play);
        team(0)->team_play = play;
        team(0)->setup_started = 1;
        team(0)->setup_toggle = 0;
        team(0)->setup_timer = -1.0f;
        RunTeamSetPlayStep(guest(), team(0));
        EXPECT_EQ(team(0)->setup_toggle, 1);
        // The first time the countdown runs out the toggle goes from 0 to 1. Play 1 uses that to
        // start its set-up once more, while play 0 ends at once.
        EXPECT_EQ(team(0)->setup_started, play == 1 ? 1 : 0);
        // Forced below zero again so the second step also sees a countdown that has run out. The
        // toggle is already 1 by then, so play 1 ends as well.
        team(0)->setup_timer = -1.0f;
        RunTeamSetPlayStep(guest(), team(0));
        EXPECT_EQ(team(0)->setup_started, 0);
    }
}

// ---- line-up choice -------------------------------------------------------

class TeamLineupTest : public TeamStepTest {
  protected:
    // Gives all twenty records the same values and pins two constants, so entries start level and
    // no change of line-up pays. Each test then alters only the records, score or option it is
    // about.
    TeamLineupTest() {
        Store32(kOptionWord, 0);
        StoreF32(td::kConst16C4, 1.0f);
        StoreF32(td::kConst15C0, 0.5f);
        for (int k = 0; k < 20; ++k) {
            Record28(k)->value4 = 1.0f;
            Record28(k)->value8 = 0.0f;
            Record28(k)->fouls = 0;
        }
    }
    // Insists on exactly one submission, so a second list sent by the same stop fails the test.
    // The early return is needed because back() on an empty vector is undefined.
    Lineup Only(int32_t side) {
        EXPECT_EQ(Log().rosters.size(), 1u);
        if (Log().rosters.empty()) return {};
        EXPECT_EQ(Log().rosters.back().side, side);
        return Log().rosters.back().entries;
    }
};

TEST_F(TeamLineupTest, TiredFirstPlayersLoseToTheBenchButOnlyTwoChangeByChoice) {
    // Each slot chooses between entry k and entry k + 5. Slots 0 and 1 change to 5 and 6, while
    // slot 2 keeps entry 2 although it is just as tired, because two changes have been made.
    for (int k : {0, 1, 2}) Record28(k)->value4 = 0.0f;
    HandleTeamStop(guest(), team(0));
    EXPECT_EQ(Only(0), (Lineup{5, 6, 2, 3, 4}));
}

TEST_F(TeamLineupTest, OptionTwoScoresTheBaseValuesAlone) {
    // The same tired players, now with five fouls each and a team 40 points behind, keep their
    // places: under this option none of those values enters the score.
    Store32(kOptionWord, 2);
    for (int k : {0, 1, 2}) {
        Record28(k)->value4 = 0.0f;
        Record28(k)->fouls = 5;
    }
    Score(0, 40);
    HandleTeamStop(guest(), team(0));
    EXPECT_EQ(Only(0), (Lineup{0, 1, 2, 3, 4}));
}

TEST_F(TeamLineupTest, OptionOneWithAPadSubmitsOnlyThePreparedLists) {
    Store32(kOptionWord, 1);
    // The byte at offset 4 marks the prepared list as present, and the list itself follows from
    // offset 8 as five words. It holds 9 down to 5, a line-up that scoring equal records would not
    // give.
    Store8(kTitleAppAddress + 4, 1);
    for (int i = 0; i < 5; ++i) Store32(kTitleAppAddress + 8 + 4 * i, 9 - i);
    team(0)->pad_count = 1;
    HandleTeamStop(guest(), team(0));
    EXPECT_EQ(Only(0), (Lineup{9, 8, 7, 6, 5}));
}

TEST_F(TeamLineupTest, ABenchIsScoredByTheLeadOnlyWhenTheTeamLeads) {
    struct Case {
        int32_t own, their;
        Lineup lineup;
    };
    // The bench's 4 x 0.5 beats the first players' 1.0 only with the lead.
    const Case cases[] = {{10, 6, {5, 6, 2, 3, 4}}, {6, 6, {0, 1, 2, 3, 4}}, {6, 10, {0, 1, 2, 3, 4}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.own - c.their);
        // Only() accepts a single submission, so the one from the case before has to go first.
        Log().rosters.clear();
        Score(c.own, c.their);
        HandleTeamStop(guest(), team(0));
        EXPECT_EQ(Only(0), c.lineup);
    }
}

TEST_F(TeamLineupTest, ASlotWhosePairFouledOutTakesTheLowestFreeEntryAndAlwaysChanges) {
    // Slot 1's pair and entries 5 and 6 have fouled out: the lowest free entry
    // able to play is 7. Its own pair is broken, so the slot changes even
    // though entry 7 belongs to slot 2's pair, which is whole.
    for (int k : {1, 6, 5}) Record28(k)->fouls = 6;
    HandleTeamStop(guest(), team(0));
    // Entries 0, 2, 3 and 4 are on court and 1, 5 and 6 are out, which leaves 7 as the lowest free
    // entry.
    EXPECT_EQ(Only(0), (Lineup{0, 7, 2, 3, 4}));
}

TEST_F(TeamLineupTest, WithEveryEntryFouledOutEachSlotKeepsItsEntry) {
    // With all ten entries out there is no replacement to find. The slot then keeps its entry, so
    // a list of five valid entries is still submitted.
    for (int k = 0; k < 10; ++k) Record28(k)->fouls = 6;
    HandleTeamStop(guest(), team(0));
    EXPECT_EQ(Only(0), (Lineup{0, 1, 2, 3, 4}));
}

// ---- court spots ------------------------------------------------------------

class TeamSpotsTest : public TeamStepTest {
  protected:
    // Row r holds x = 100 + r and y = 200 + r, so a computed spot tells which row it came from.
    // Rows are 12 bytes apart, with x first and y at offset 4.
    TeamSpotsTest() {
        for (int r = 0; r < td::kTeamPositionRows; ++r) {
            StoreF32(td::kTeamPositionTable + 12 * r, 100.0f + float(r));
            StoreF32(td::kTeamPositionTable + 12 * r + 4, 200.0f + float(r));
        }
        for (int m = 0; m < 3; ++m) Store32(td::kTeamSlotChoiceTable + 4 * m, 2);
    }
    float X(int side, int i) { return team(side)->spots[i][0]; }
    float Y(int side, int i) { return team(side)->spots[i][1]; }
};

TEST_F(TeamSpotsTest, ModeZeroReadsTheSidesRowsUnchanged) {
    const GuestPtr<be<float>> ref = Point(5.0f, 6.0f, 0.0f);
    // Mode 0 ignores both the direction and the reference point: x stays positive here. Team 1
    // reads rows 5 to 9, so its first spot is (105, 205).
    match()->attack_direction = -1.0f;
    ComputeTeamPositions(guest(), team(1), 0, 1, ref.address());
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(X(1, i), 105.0f + float(i));
        EXPECT_EQ(Y(1, i), 205.0f + float(i));
        EXPECT_EQ(float(team(1)->spots[i][2]), 0.0f);
    }
    EXPECT_EQ(int32_t(team(1)->chosen_member), 2);
}

TEST_F(TeamSpotsTest, ModeOneTurnsSpotsToTheReferenceSideAndTheChosenTakesItsY) {
    struct Case {
        float direction, ref_x;
        uint32_t flag;
        int32_t first_row;
        float sign;
        int32_t chosen;
    };
    // Mode 1 reads rows 15 to 19 with the flag set and 20 to 24 with it clear. The direction turns
    // x first, and x is then mirrored only if its sign differs from the reference. In the last row
    // direction -1 makes it negative and the reference at 3 turns it back.
    const Case cases[] = {
        {1.0f, 0.0f, 0, 20, 1.0f, -1},    // flag clear: rows 20..24, x as the direction gave it
        {1.0f, -3.0f, 1, 15, -1.0f, 2},   // mirrored to the negative reference
        {-1.0f, -3.0f, 1, 15, -1.0f, 2},  // already on its side
        {-1.0f, 3.0f, 0, 20, 1.0f, -1},   // mirrored to the positive reference
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first_row + c.direction + c.ref_x);
        match()->attack_direction = c.direction;
        const GuestPtr<be<float>> ref = Point(c.ref_x, -4.0f, 0.0f);
        ComputeTeamPositions(guest(), team(0), 1, c.flag, ref.address());
        EXPECT_EQ(int32_t(team(0)->chosen_member), c.chosen);
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(X(0, i), c.sign * (100.0f + float(c.first_row + i)));
            // The chosen member takes the y of the reference point and keeps the x of his row.
            // With the flag clear nobody is chosen, so all five keep the y of their rows.
            EXPECT_EQ(Y(0, i), i == c.chosen ? -4.0f : 200.0f + float(c.first_row + i));
        }
    }
}

TEST_F(TeamSpotsTest, ModeTwoShiftsByTheMatchPointAndReversesYBelowIt) {
    // Rows 35 to 39 are read, as 15 x 2 + 5 = 35. The first spot becomes x = 135 + 10 = 145 and y
    // = -235: the point's x is added, but only the sign of its y is used.
    match()->restart_spot_candidate[0] = 10.0f;
    match()->restart_spot_candidate[1] = -1.0f;
    const GuestPtr<be<float>> ref = Point(0.0f, 0.0f, 0.0f);
    ComputeTeamPositions(guest(), team(0), 2, 0, ref.address());
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(X(0, i), 100.0f + float(35 + i) + 10.0f);
        EXPECT_EQ(Y(0, i), -(200.0f + float(35 + i)));
    }
}

// The formations of awarded attempts, one per team position of the taker:
// their own rows, turned to the attack, and the taker's member chosen.
TEST_F(TeamSpotsTest, AttemptModesReadTheirRowsTurnedToTheAttackAndChooseTheirTaker) {
    const GuestPtr<be<float>> ref = Point(0.0f, 0.0f, 0.0f);
    match()->attack_direction = -1.0f;
    for (int32_t mode = 3; mode < td::kPlacementModes; ++mode) {
        // Each attempt mode gets a different member, starting with member 0 for mode 3, so a
        // choice read from another mode's word would be noticed.
        Store32(td::kTeamSlotChoiceTable + 4 * uint32_t(mode), uint32_t(mode - 3));
        for (uint32_t flag : {1u, 0u}) {
            SCOPED_TRACE(mode * 10 + int32_t(flag));
            ComputeTeamPositions(guest(), team(0), mode, flag, ref.address());
            // A mode owns 15 rows, and a clear flag moves the start on by five. Mode 3 therefore
            // starts at row 45 with the flag and at row 50 without it.
            const int32_t first = 15 * mode + (flag ? 0 : 5);
            EXPECT_EQ(int32_t(team(0)->chosen_member), flag ? mode - 3 : -1);
            for (int i = 0; i < 5; ++i) {
                EXPECT_EQ(X(0, i), -(100.0f + float(first + i)));
                EXPECT_EQ(Y(0, i), 200.0f + float(first + i));
            }
        }
    }
}

TEST_F(TeamSpotsTest, AChosenMemberOutsideTheFiveCountsAsNone) {
    const GuestPtr<be<float>> ref = Point(0.0f, 0.0f, 0.0f);
    // The table word is an index into five spots, so 5 is the first value too high and -2 is
    // negative without being the usual -1. All of them must come out as -1, or later code would
    // index past the team.
    for (int32_t bad : {5, 6, 7, -2}) {
        Store32(td::kTeamSlotChoiceTable, uint32_t(bad));
        ComputeTeamPositions(guest(), team(0), 0, 1, ref.address());
        EXPECT_EQ(int32_t(team(0)->chosen_member), -1) << bad;
    }
    // One past the last mode, for which the table has no choice: the result is again no chosen
    // member.
    ComputeTeamPositions(guest(), team(0), td::kPlacementModes, 1, ref.address());
    EXPECT_EQ(int32_t(team(0)->chosen_member), -1);
}

// ---- controller pass ----------------------------------------------------------

TEST_F(TeamStepTest, ControllerPassPutsEveryControllerOnItsSpotThenTheChosenHoldsTheBall) {
    for (int i = 0; i < 5; ++i) {
        team(0)->spots[i][0] = float(i);
        team(0)->spots[i][1] = 10.0f + float(i);
    }
    // All five controllers are placed and reset, but only this member has his target updated and
    // receives the ball.
    team(0)->chosen_member = 3;
    UpdateTeamControllers(guest(), team(0));
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(float(Pose(i)->position[0]), float(i));
        EXPECT_EQ(float(Pose(i)->position[1]), 10.0f + float(i));
    }
    EXPECT_EQ(Log().controller_resets.size(), 5u);
    EXPECT_EQ(Log().targets, (std::vector<uint32_t>{Member(0, 3).address()}));
    EXPECT_EQ(Member(0, 3)->holds_ball, 1);
}

TEST_F(TeamStepTest, ControllerPassWithAChosenMemberOutsideTheFiveHandsNoBall) {
    for (int32_t bad : {-1, 5, 6, 99}) {
        // The log keeps growing within a test, so it is emptied to judge each bad value by itself.
        Log().targets.clear();
        team(0)->chosen_member = bad;
        UpdateTeamControllers(guest(), team(0));
        EXPECT_TRUE(Log().targets.empty()) << bad;
    }
}

// ---- teammate choice and phase 5 ------------------------------------------------

TEST_F(TeamStepTest, SwitchChoicesGiveTiesToTheHigherSlot) {
    SetBall(0.0f, 0.0f);
    // Members 1 and 3 are both exactly 1 from the ball, one on either side, and the others are
    // farther away. The later slot wins the tie, unlike in FindNearestTeamPlayer, where the lower
    // slot does.
    Place(1, 1.0f, 0.0f);
    Place(3, -1.0f, 0.0f);
    EXPECT_EQ(FindSwitchTeammateNearBall(guest(), team(0), Member(0, 0)), Member(0, 3).address());
    // Attacking up the court: the near side lies at or below the ball's x.
    EXPECT_EQ(ChooseSwitchTeammate(guest(), team(0), Member(0, 0)), Member(0, 3).address());
    // Turning the attack round makes x at or above the ball the near side. Member 3 at x = -1
    // drops out of the first pass and member 1 is chosen.
    match()->attack_direction = -1.0f;
    EXPECT_EQ(ChooseSwitchTeammate(guest(), team(0), Member(0, 0)), Member(0, 1).address());
}

TEST_F(TeamStepTest, SwitchChoiceFallsBackToAnySideAndSkipsPadsAndTheHolder) {
    SetBall(0.0f, 0.0f);
    for (int i = 0; i < 5; ++i) Place(i, 5.0f + float(i), 0.0f);
    // Everybody beyond the ball: the second pass takes the nearest.
    EXPECT_EQ(ChooseSwitchTeammate(guest(), team(0), Member(0, 4)), Member(0, 0).address());
    // Pad 0 is a real pad, -1 being the value for none, so member 0 is passed over. Member 1 is
    // next nearest at x = 6 and is still chosen with holds_ball set.
    Member(0, 0)->pad = 0;
    Member(0, 1)->holds_ball = 1;
    EXPECT_EQ(ChooseSwitchTeammate(guest(), team(0), Member(0, 4)), Member(0, 1).address());
    for (int i = 1; i < 4; ++i) Member(0, i)->pad = 1;
    // Members 0 to 3 all have a pad and member 4 is the one asking, so nobody is left and the
    // answer is a zero address.
    EXPECT_EQ(FindSwitchTeammateNearBall(guest(), team(0), Member(0, 4)), 0u);
}

TEST_F(TeamStepTest, PhaseFiveCallsOneHelperBackOnlyShortOfTheLine) {
    // The designated player gets 3 in both halves of the test. What the ball's position decides is
    // whether member 1 is called back with 15 or gets 4 like the others.
    team(0)->designated = Member(0, 0).address();
    SetBall(1.0f, 0.0f);
    AssignTeamPhase5Actions(guest(), team(0));
    EXPECT_EQ(TeamCodes(0), (Codes{3, 15, 4, 4, 4}));
    SetBall(LoadF32(td::kPhase5BallLine) + 1.0f, 0.0f);
    AssignTeamPhase5Actions(guest(), team(0));
    EXPECT_EQ(TeamCodes(0), (Codes{3, 4, 4, 4, 4}));
}

// ---- score tests --------------------------------------------------------------

TEST_F(TeamStepTest, TrailingMarginPassesWhenTrailingByAtLeastTheClocksMargin) {
    StoreF32(td::kConst16C4, 30.0f);
    StoreF32(td::kTrailClockHigh, 60.0f);
    struct Case {
        float clock;
        int32_t behind;
        uint32_t passes;
    };
    // With the limits pinned to 30 and 60 seconds, the margin needed is 3 points at 20 seconds, 5
    // at 50 and 10 at 90. Each pair tests the margin and one point less. A level score and a lead,
    // written as -4 behind, fail even at the smallest margin.
    const Case cases[] = {{20.0f, 3, 1},  {20.0f, 2, 0}, {50.0f, 5, 1}, {50.0f, 4, 0},
                          {90.0f, 10, 1}, {90.0f, 9, 0}, {20.0f, 0, 0}, {20.0f, -4, 0}};
    for (const Case& c : cases) {
        play_state()->clock = c.clock;
        Score(20, 20 + c.behind);
        EXPECT_EQ(TestTeamTrailingMargin(guest(), team(0)), c.passes) << c.clock << " " << c.behind;
    }
}

TEST_F(TeamStepTest, CatchUpTestsAndTheFoulCounterBound) {
    Score(0, 0);
    // The last argument is the number of points that can still be made up. A level score passes
    // with 0 and a deficit of 2 passes with 2 but not with 1, while a team in the lead fails
    // whatever the number.
    EXPECT_EQ(CanTeamCatchUp(guest(), team(0), 0), 1u);
    Score(5, 3);
    EXPECT_EQ(CanTeamCatchUp(guest(), team(0), 3), 0u);
    Score(3, 5);
    EXPECT_EQ(CanTeamCatchUp(guest(), team(0), 2), 1u);
    EXPECT_EQ(CanTeamCatchUp(guest(), team(0), 1), 0u);

    // The last argument is a limit in seconds that the clock must be within: 5 seconds left passes
    // a limit of 10 and fails one of 4. A clock at zero fails too, since no time is left to score.
    play_state()->clock = 5.0f;
    EXPECT_EQ(IsCatchUpChance(guest(), ball(), 0, 2, 10.0f), 1u);
    EXPECT_EQ(IsCatchUpChance(guest(), ball(), 0, 2, 4.0f), 0u);
    play_state()->clock = 0.0f;
    EXPECT_EQ(IsCatchUpChance(guest(), ball(), 0, 2, 10.0f), 0u);

    // The counter is compared as a signed value, so -3 counts as below 5. Read as unsigned it
    // would be huge and the test would fail. The bound itself, 5, is already too many.
    team(0)->counter236 = -3;
    EXPECT_EQ(IsTeamWord236Below5(guest(), team(0)), 1u);
    team(0)->counter236 = 5;
    EXPECT_EQ(IsTeamWord236Below5(guest(), team(0)), 0u);
}

}  // namespace
