// Momentum holds and flips; lineup lists, their commit, bench energy and the
// pad selection.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "generated/default/match/lineups.h"
#include "generated/default/match/match_calls.h"
#include "generated/default/match/match_data.h"
#include "generated/default/match/match_event_calls.h"
#include "generated/default/match/match_events_data.h"
#include "generated/default/match/momentum.h"
#include "generated/default/snapshots/play_state.h"
#include "tests/support/function_patch.h"
#include "tests/support/guest_fixture.h"

namespace {

using namespace title;
namespace mec = title::match_event_calls;

// State shared between a test and the fakes patched into the guest's function table. The fakes are
// plain functions with no fixture pointer, so they record their arguments here and read from here
// what they return. One static log serves every test, which is why the fixture's constructor
// empties it first.
struct SidesLog {
    std::vector<int32_t> hud_flags;
    std::vector<uint32_t> marked_teams;
    uint32_t ui_manager = 0;
    std::vector<uint32_t> roster_records;
    int ui_refreshes = 0;
};
SidesLog& Sides() {
    static SidesLog log;
    return log;
}
void SidesHud(Guest&, uint32_t, int32_t flag) { Sides().hud_flags.push_back(flag); }
void SidesMarkTeam(Guest&, uint32_t team) { Sides().marked_teams.push_back(team); }
uint32_t SidesUiManager(Guest&) { return Sides().ui_manager; }
// The index runs over both sides, ten records each, so side 1's roster player 2 is 1 * 10 + 2 =
// 12. It is not checked: a call outside 0 to 19 would read past the vector.
uint32_t SidesRosterRecord(Guest&, int32_t index) { return Sides().roster_records[size_t(index)]; }
void SidesRefresh(Guest&, uint32_t) { ++Sides().ui_refreshes; }

class MatchSidesTest : public test::GuestFixture {
  protected:
    MatchSidesTest() {
        Sides() = {};
        Sides().ui_manager = Alloc(512);
        for (int i = 0; i < 20; ++i) Sides().roster_records.push_back(Alloc(28));
        match->team0 = team0.address();
        match->team1 = team1.address();
        match->play_state = play_state.address();
        team1->side = 1;
        for (int i = 0; i < 5; ++i) {
            // Both sides start with roster players 0 to 4 in order, so in a new lineup a number
            // from 5 up is somebody entering, and a number missing from 0 to 4 is somebody
            // leaving.
            team0->lineup[i] = i;
            team1->lineup[i] = i;
        }
        StoreF32(match_data::kTimerRest, 0.0f);
        StoreF32(match_data::kFloatOne, 1.0f);
        StoreF32(match_data::kFlipFactor, -1.0f);
        // Four bytes per event code: code 0 steps momentum by 0.5, code 1 by 0.25 and code 3 by
        // 0.125. These are exact binary fractions, so sums can be compared without a tolerance.
        // The entry for code 2, at + 8, is not written here; the tests use that code only to flip
        // a hold.
        StoreF32(match_events_data::kMomentumStepTable + 0, 0.5f);
        StoreF32(match_events_data::kMomentumStepTable + 4, 0.25f);
        StoreF32(match_events_data::kMomentumStepTable + 12, 0.125f);
        match->momentum = 0.0f;
        match->momentum_hold_timer = 0.0f;
        Patch(mec::kHudOnMatchEvent, &TranslatedEntry<&SidesHud>);
        Patch(mec::kSetTeamFlag276, &TranslatedEntry<&SidesMarkTeam>);
        Patch(mec::kGetUiManager, &TranslatedEntry<&SidesUiManager>);
        Patch(mec::kRefreshMatchUiData, &TranslatedEntry<&SidesRefresh>);
        Patch(match_calls::kGetSharedRecord28, &TranslatedEntry<&SidesRosterRecord>);
    }
    void Patch(uint32_t address, PPCFunc* fn) {
        using namespace tern::memory;
        test::PatchFunction(base(), address, fn);
    }
    // The guest list holds 20 bytes, five words; more values than that would run past the
    // allocation.
    void SetLineup(std::initializer_list<int32_t> values) {
        int i = 0;
        for (int32_t v : values) lineup[uint32_t(i++)] = v;
    }

    GuestPtr<Match> match = New<Match>();
    GuestPtr<Team> team0 = New<Team>();
    GuestPtr<Team> team1 = New<Team>();
    GuestPtr<PlayState> play_state = New<PlayState>();
    GuestPtr<be<int32_t>> lineup = GuestPtr<be<int32_t>>(Alloc(20));
};

TEST_F(MatchSidesTest, AScoreLandingExactlyOnABoundStartsAHold) {
    const float hold = LoadF32(match_events_data::kHoldLength);
    UpdateSideFloats(guest(), match, team1, 0);
    EXPECT_EQ(float(match->momentum), 0.5f);
    EXPECT_TRUE(Sides().hud_flags.empty());
    // The second step takes 0.5 to exactly 1.0, and reaching the bound is enough to load the
    // timer, tell the HUD the holding side and mark its team.
    UpdateSideFloats(guest(), match, team1, 0);
    EXPECT_EQ(float(match->momentum), 1.0f);
    EXPECT_EQ(float(match->momentum_hold_timer), hold);
    EXPECT_EQ(Sides().hud_flags, std::vector<int32_t>{1});
    EXPECT_EQ(Sides().marked_teams, std::vector<uint32_t>{team1.address()});
    EXPECT_EQ(CompareSideFloats(guest(), match, team1), 1u);
    EXPECT_EQ(CompareSideFloat188(guest(), match), 1);

    // Code 5 takes momentum back to 0 and ends side 1's hold, so the next two steps go from 0 to
    // -0.5 to -1.0 and start a new hold. Without it side 0's code 0 would flip the hold, and a
    // flip makes no HUD call.
    UpdateSideFloats(guest(), match, team0, 5);
    UpdateSideFloats(guest(), match, team0, 0);
    UpdateSideFloats(guest(), match, team0, 0);
    EXPECT_EQ(float(match->momentum), -1.0f);
    EXPECT_EQ(Sides().hud_flags, (std::vector<int32_t>{1, 0}));
    EXPECT_EQ(CompareSideFloat188(guest(), match), -1);
}

TEST_F(MatchSidesTest, DuringAHoldTheHolderChangesNothingAndTheOtherSideFlips) {
    UpdateSideFloats(guest(), match, team1, 0);
    UpdateSideFloats(guest(), match, team1, 0);
    const float hold = match->momentum_hold_timer;
    for (int32_t code : {0, 1, 3}) {
        UpdateSideFloats(guest(), match, team1, code);
        EXPECT_EQ(float(match->momentum), 1.0f) << code;
    }
    // A flip hands the hold to the side that flipped it.
    struct Flip {
        int32_t code;
        bool side1;
        float after;
    };
    // Each row starts from the value the last one left. Side 0's code 0 flips 1.0 to -1.0; side 0
    // is then the holder, so its code 1 changes nothing; side 1's code 2 flips back to 1.0, and
    // side 0's code 1 flips once more.
    for (const Flip& flip :
         {Flip{0, false, -1.0f}, Flip{1, false, -1.0f}, Flip{2, true, 1.0f}, Flip{1, false, -1.0f}}) {
        UpdateSideFloats(guest(), match, flip.side1 ? team1 : team0, flip.code);
        EXPECT_EQ(float(match->momentum), flip.after) << flip.code;
        EXPECT_EQ(float(match->momentum_hold_timer), hold);
    }
    EXPECT_EQ(Sides().hud_flags.size(), 1u);
    // Momentum is now at -1, so side 0 holds it; side 1's code 3 steps it.
    UpdateSideFloats(guest(), match, team1, 3);
    EXPECT_EQ(float(match->momentum), -0.875f);
    UpdateSideFloats(guest(), match, team1, 5);
    EXPECT_EQ(float(match->momentum), 0.0f);
    EXPECT_EQ(float(match->momentum_hold_timer), 0.0f);
}

TEST_F(MatchSidesTest, TheHoldTimerStandsWhilePlayIsPausedAndEndsAtRest) {
    const float step = LoadF32(match_data::kStepLength);
    match->momentum = -1.0f;
    // Two step lengths: the first running step leaves the hold alive, the second ends it and
    // returns momentum to 0 with it.
    match->momentum_hold_timer = step + step;
    play_state->clock_running = 0;
    StepMomentum(guest(), match);
    EXPECT_EQ(float(match->momentum_hold_timer), step + step);
    play_state->clock_running = 1;
    StepMomentum(guest(), match);
    EXPECT_EQ(float(match->momentum_hold_timer), step);
    EXPECT_EQ(IsSideFloatAbove(guest(), match), 1u);
    StepMomentum(guest(), match);
    EXPECT_EQ(float(match->momentum_hold_timer), 0.0f);
    EXPECT_EQ(float(match->momentum), 0.0f);
    EXPECT_EQ(IsSideFloatAbove(guest(), match), 0u);
    EXPECT_EQ(CompareSideFloats(guest(), match, team0), 0u);
}

TEST_F(MatchSidesTest, AReorderGivesEmptyListsAndClearsThePendingFlagOnlyWhenBothSidesAreEmpty) {
    SetLineup({4, 3, 2, 1, 0});
    // The same five players in another order replace nobody, so side 0's stale count of 3 becomes
    // 0. The pending flag covers both sides: it is cleared when the other count is 0 and stays up
    // when that is 2.
    for (int32_t other : {0, 2}) {
        match->lineup_change_pending = 1;
        match->lineup_change_count0 = 3;
        match->lineup_change_count1 = other;
        BuildSideRosterList(guest(), match, 0, lineup);
        EXPECT_EQ(int32_t(match->lineup_change_count0), 0);
        EXPECT_EQ(match->lineup_change_pending, other == 0 ? 0 : 1);
        EXPECT_EQ(int32_t(match->lineup0[0]), 4);
    }
    EXPECT_EQ(ReportCount(), 0u);
}

TEST_F(MatchSidesTest, ReplacingTwoPlayersListsThemInLineupOrder) {
    // Compared with 0 to 4, positions 0 and 2 differ: 8 and 6 enter, 0 and 2 leave. Equal indexes
    // in the two lists pair up, so 8 comes in for 0 and 6 for 2.
    SetLineup({8, 1, 6, 3, 4});
    Store32(Sides().ui_manager + 356 + 4, 0);
    Store8(Sides().ui_manager + 364 + 1, 1);
    BuildSideRosterList(guest(), match, 1, lineup);
    EXPECT_EQ(GetWordAt324Indexed(guest(), match, 1), 2);
    EXPECT_EQ(GetIncomingSlot(guest(), match, 1, 0), 8);
    EXPECT_EQ(GetIncomingSlot(guest(), match, 1, 1), 6);
    EXPECT_EQ(GetTeamPlayerWord(guest(), match, 1, 0), 0);
    EXPECT_EQ(GetTeamPlayerWord(guest(), match, 1, 1), 2);
    EXPECT_EQ(match->lineup_change_pending, 1);
    EXPECT_EQ(Load8(Sides().ui_manager + 365), 0);
    EXPECT_EQ(ReportCount(), 0u);
}

TEST_F(MatchSidesTest, UnequalListsAreReportedAndTheMissingEntriesNameNobody) {
    // Filled with 77 so that the -1 expected below must have been written by the build.
    for (int k = 0; k < 5; ++k) match->incoming0[k] = 77;
    SetLineup({5, 0, 0, 3, 4});  // one enters, two leave
    BuildSideRosterList(guest(), match, 0, lineup);
    EXPECT_EQ(ReportCount(), 1u);
    // The count is the length of the longer list. Player 0 fills two positions of the new lineup
    // but is neither entering nor leaving.
    EXPECT_EQ(int32_t(match->lineup_change_count0), 2);
    EXPECT_EQ(int32_t(match->incoming0[0]), 5);
    EXPECT_EQ(int32_t(match->incoming0[1]), -1);
    EXPECT_EQ(int32_t(match->outgoing0[0]), 1);
    EXPECT_EQ(int32_t(match->outgoing0[1]), 2);
}

TEST_F(MatchSidesTest, ApplyingLineupsWritesBothTeamsAndClearsTheAppFlags) {
    match->lineup_change_pending = 1;
    for (int i = 0; i < 5; ++i) {
        match->lineup0[i] = 9 - i;
        match->lineup1[i] = 5 + i;
    }
    Store8(kTitleAppAddress + 4, 1);
    Store8(kTitleAppAddress + 0x1c, 1);
    ApplyLineups(guest(), match);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(int32_t(team0->lineup[i]), 9 - i);
        EXPECT_EQ(int32_t(team1->lineup[i]), 5 + i);
    }
    EXPECT_EQ(Load8(kTitleAppAddress + 4), 0);
    EXPECT_EQ(Load8(kTitleAppAddress + 0x1c), 0);
    EXPECT_EQ(Sides().ui_refreshes, 1);
    EXPECT_EQ(ReportCount(), 0u);
    // Cleared by hand so that the second call has nothing pending, whatever the first one left;
    // that call is reported.
    match->lineup_change_pending = 0;
    ApplyLineups(guest(), match);
    EXPECT_EQ(ReportCount(), 1u);
}

TEST_F(MatchSidesTest, BenchPlayersRecoverUpToFullAndCourtPlayersHaveNoBenchTime) {
    const float step = LoadF32(match_data::kStepLength);
    ResetRosterRecordFloats(guest(), match);
    // In these records + 4 is the live energy, + 0 the committed copy and + 8 the bench time.
    const uint32_t court = Sides().roster_records[12];  // side 1, roster 2: on court
    const uint32_t bench = Sides().roster_records[7];   // side 0, roster 7: bench
    const uint32_t tired = Sides().roster_records[8];
    StoreF32(court + 8, 3.0f);
    StoreF32(tired + 4, 0.5f);
    for (int live_step = 1; live_step <= 3; ++live_step) {
        RecoverBenchEnergy(guest(), match);
        EXPECT_EQ(LoadF32(court + 8), 0.0f);
        EXPECT_EQ(LoadF32(bench + 4), 1.0f);
        EXPECT_EQ(LoadF32(bench + 0), 1.0f);
        EXPECT_GT(LoadF32(tired + 4), 0.5f);
        EXPECT_EQ(LoadF32(tired + 0), LoadF32(tired + 4));
    }
    // Three additions of the step can round differently from one multiplication, hence the
    // tolerance.
    EXPECT_FLOAT_EQ(LoadF32(bench + 8), 3 * step);

    StoreF32(court + 4, 0.25f);
    CommitRosterEnergy(guest(), match);
    EXPECT_EQ(LoadF32(court + 0), 0.25f);
}

TEST_F(MatchSidesTest, SelectionFindsThePadsPlayerAndSkipsEmptyPositions) {
    std::vector<GuestPtr<Player>> players;
    for (int i = 0; i < 5; ++i) {
        players.push_back(New<Player>());
        players.back()->pad = -1;
        players.back()->slot_index = 5 + i;
        team1->players[i] = players.back().address();
    }
    team1->players[0] = 0;
    players[3]->pad = 1;
    // Player 1 has slot_index 6, which is side 1, position 1. The selection keeps slot and pad
    // apart: the selected player is found by slot 6, while the pad search looks for whoever has
    // pad 1 now, here player 3, and must step over the null at position 0.
    SetSelection(guest(), match, players[1], 1);
    EXPECT_EQ(IsSelectionActive(guest(), match), 1u);
    EXPECT_EQ(GetSelectedPlayer(guest(), match), players[1].address());
    EXPECT_EQ(FindSelectedPadPlayer(guest(), match), players[3].address());
    players[3]->pad = 0;
    EXPECT_EQ(FindSelectedPadPlayer(guest(), match), 0u);
    EXPECT_EQ(ReportCount(), 0u);
}

TEST_F(MatchSidesTest, WithoutASelectionTheSelectedPlayerIsReportedAndNull) {
    // One position is filled so that a null result cannot be put down to a team without players.
    team0->players[4] = Alloc(192);
    ClearSelection(guest(), match);
    EXPECT_EQ(int32_t(match->selected_slot), -1);
    EXPECT_EQ(int32_t(match->selected_pad), -1);
    EXPECT_EQ(GetSelectedPlayer(guest(), match), 0u);
    EXPECT_EQ(ReportCount(), 2u);
}

}  // namespace
