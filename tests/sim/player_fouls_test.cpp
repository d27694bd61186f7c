// Personal fouls and the player's small tests and clean-up.

#include <gtest/gtest.h>

#include <vector>

#include "generated/default/sim/play_data.h"
#include "generated/default/sim/player_tests.h"
#include "generated/default/sim/record_data.h"
#include "generated/default/sim/sim_calls.h"
#include "generated/default/sim/team.h"
#include "tests/support/sim_match_world.h"

namespace {

using namespace title;
namespace rd = title::record_data;

// Counts a player's personal fouls through AddPlayerFoul and checks what follows from them, with
// the side stop, the UI manager lookup and the HUD call replaced by fakes that write to or read
// from one static log. The fixture empties that log and installs the fakes before each test, so a
// test sets up the match, calls the routine and then compares the match records with the log. The
// later tests use the same fixture for three small player routines and judge them by their return
// value or by the fields they change.
struct HudCall {
    uint32_t ui, side_flag;
    int32_t digit, fouls, team_fouls;
};
struct FoulFakeLog {
    std::vector<uint32_t> side_stops;  // the player asked for
    std::vector<HudCall> hud;
    uint32_t ui_manager = 0x40000100;
};
// The fakes are plain functions with no access to the fixture, so the log is a static that
// outlives a test. The fixture's constructor has to empty it, or calls from an earlier test would
// be counted again.
FoulFakeLog& FoulLog() {
    static FoulFakeLog log;
    return log;
}
void FoulsSideStop(Guest&, uint32_t, uint32_t player) { FoulLog().side_stops.push_back(player); }
uint32_t FoulsUiManager(Guest&) { return FoulLog().ui_manager; }
void FoulsHud(Guest&, uint32_t ui, uint32_t side_flag, int32_t digit, int32_t fouls, int32_t team_fouls) {
    FoulLog().hud.push_back({ui, side_flag, digit, fouls, team_fouls});
}

class PlayerFoulsTest : public test::SimMatchWorld {
  protected:
    PlayerFoulsTest() {
        FoulLog() = {};
        Patch(sim_calls::kRequestSideStop, &TranslatedEntry<&FoulsSideStop>);
        Patch(sim_calls::kGetUiManager, &TranslatedEntry<&FoulsUiManager>);
        Patch(sim_calls::kHudOnSimulationEvent, &TranslatedEntry<&FoulsHud>);
    }
};

TEST_F(PlayerFoulsTest, SixthAndSeventhFoulsFoulOutAndEveryFoulIsShown) {
    const GuestPtr<Player> p = SlotPlayer(7);  // side 1, roster index 12
    const GuestPtr<Team> t = team(1);
    // Side 0 gets the ball because a foul adds to the team count only for the side without it;
    // otherwise period_fouls would stay at 0.
    GiveTeamPossession(guest(), team(0));
    for (int foul = 1; foul <= 7; ++foul) AddPlayerFoul(guest(), p);

    EXPECT_EQ(int32_t(Record28(12)->fouls), 7);
    EXPECT_EQ(int32_t(t->period_fouls), 7);
    // Seven fouls give two stops, for the sixth and the seventh, so the limit holds from six
    // upward and not at six alone. counter236 rises on the same two fouls.
    EXPECT_EQ(FoulLog().side_stops, (std::vector<uint32_t>{p.address(), p.address()}));
    EXPECT_EQ(int32_t(t->counter236), 2);
    ASSERT_EQ(FoulLog().hud.size(), 7u);
    for (int i = 0; i < 7; ++i) {
        const HudCall& h = FoulLog().hud[i];
        EXPECT_EQ(h.ui, FoulLog().ui_manager);
        EXPECT_EQ(h.side_flag, 1u);
        // The last decimal digit of roster index 12. The next test shows the same rule with 17,
        // which gives 7.
        EXPECT_EQ(h.digit, 2);
        EXPECT_EQ(h.fouls, i + 1);
        EXPECT_EQ(h.team_fouls, i + 1);  // read after the team foul counted
    }
}

TEST_F(PlayerFoulsTest, HudShowsSideZeroAndTheTeamFoulsOfTheSideInPossession) {
    const GuestPtr<Player> p = SlotPlayer(0);  // side 0 holds the ball: no team foul
    p->presentation_id = 17;
    AddPlayerFoul(guest(), p);
    ASSERT_EQ(FoulLog().hud.size(), 1u);
    EXPECT_EQ(FoulLog().hud[0].side_flag, 0u);
    EXPECT_EQ(FoulLog().hud[0].digit, 7);
    EXPECT_EQ(FoulLog().hud[0].fouls, 1);
    EXPECT_EQ(FoulLog().hud[0].team_fouls, 0);
}

TEST_F(PlayerFoulsTest, HiddenFoulEventsAreCountedButNotShown) {
    Store8(rd::kHideFoulEvents, 1);
    const GuestPtr<Player> p = SlotPlayer(8);
    // Starting at 5 makes the single call reach 6, the first count that asks for a side stop, so
    // the test shows that hiding suppresses the HUD call alone.
    Record28(13)->fouls = 5;
    AddPlayerFoul(guest(), p);
    EXPECT_EQ(int32_t(Record28(13)->fouls), 6);
    EXPECT_EQ(FoulLog().side_stops.size(), 1u);
    EXPECT_TRUE(FoulLog().hud.empty());
}

TEST_F(PlayerFoulsTest, PlayerWithoutStatsRecordCountsOnlyTheTeamFoul) {
    const GuestPtr<Player> p = SlotPlayer(8);
    p->foul_record = 0;
    AddPlayerFoul(guest(), p);
    EXPECT_EQ(int32_t(team(1)->period_fouls), 1);
    // The missing record is reported once. The team foul still counts, but without a personal
    // count there is neither a HUD call nor a side stop.
    EXPECT_EQ(ReportCount(), 1u);
    EXPECT_TRUE(FoulLog().hud.empty());
    EXPECT_TRUE(FoulLog().side_stops.empty());
}

TEST_F(PlayerFoulsTest, MarkedOpponentIsTakenModuloFive) {
    const GuestPtr<Player> p = SlotPlayer(1);
    EXPECT_EQ(GetMarkedOpponent(guest(), p), 0u);  // -1: none
    // Slot 1 is on side 0, so its opponents are slots 5 to 9: 7 modulo 5 is 2, and 5 + 2 is slot
    // 7. Below, 3 gives slot 8.
    p->word164 = 7;
    EXPECT_EQ(GetMarkedOpponent(guest(), p), SlotPlayer(7).address());
    p->word164 = 3;
    EXPECT_EQ(GetMarkedOpponent(guest(), p), SlotPlayer(8).address());
}

TEST_F(PlayerFoulsTest, ClearingTheBallFlagLeavesAPlayerWithoutTheBallAlone) {
    const GuestPtr<Player> p = SlotPlayer(4);
    SlotController(4)->holds_ball = 1;  // not the player's: left as it is
    ClearPlayerBallFlag(guest(), p);
    EXPECT_EQ(SlotController(4)->holds_ball, 1);
    p->holds_ball = 1;
    p->byte30 = 1;  // a restart hold: it ends with the ball
    ClearPlayerBallFlag(guest(), p);
    EXPECT_EQ(p->holds_ball, 0);
    EXPECT_EQ(p->byte30, 0);
    EXPECT_EQ(SlotController(4)->holds_ball, 0);
}

TEST_F(PlayerFoulsTest, HolderTestAsksBothOpeningsOnlyForALivePlayHolder) {
    // A computer player on side 0 attacking +x, nobody else near the basket.
    match()->attack_direction = 1.0f;
    StoreF32(play_data::kBasketX, 12.0f);
    StoreF32(play_data::kStealCueValue, 1.0f);
    StoreF32(play_data::kLanePointReachSq, 4.0f);
    const GuestPtr<Player> p = SlotPlayer(2);
    struct Case {
        const char* name;
        uint8_t holds;
        int32_t phase;
        float x;  // on the attack's centre line
        uint32_t expected;
    };
    const Case cases[] = {
        {"no ball", 0, 3, 11.5f, 0}, {"phase 4", 1, 4, 11.5f, 0},
        {"drive", 1, 3, 11.5f, 1},   {"clear path only: on the basket line", 1, 3, 12.0f, 1},
        {"neither", 1, 3, 5.0f, 0},
    };
    for (const Case& k : cases) {
        p->holds_ball = k.holds;
        play_state()->phase = k.phase;
        // Only x separates the three live-play holder rows: against a basket line at 12, the
        // answer is 1 at 11.5 and at 12 but 0 at 5.
        Pose(2)->position[0] = k.x;
        EXPECT_EQ(TestHolderPhase3Action(guest(), p), k.expected) << k.name;
    }
}

}  // namespace
