// Personal fouls and the player's small tests and clean-up.

#include <gtest/gtest.h>

#include <vector>

#include "generated/default/sim/player_tests.h"
#include "generated/default/sim/record_data.h"
#include "generated/default/sim/sim_calls.h"
#include "generated/default/sim/team.h"
#include "tests/support/sim_match_world.h"

namespace {

using namespace title;
namespace rd = title::record_data;

struct HudCall {
    uint32_t ui, side_flag;
    int32_t digit, fouls, team_fouls;
};
struct FoulFakeLog {
    std::vector<uint32_t> side_stops;  // the player asked for
    std::vector<HudCall> hud;
    uint32_t ui_manager = 0x40000100;
    uint32_t drive = 0, clear_path = 0;
    int drive_asked = 0, clear_path_asked = 0;
};
FoulFakeLog& FoulLog() {
    static FoulFakeLog log;
    return log;
}
void FoulsSideStop(Guest&, uint32_t, uint32_t player) { FoulLog().side_stops.push_back(player); }
void FoulsCounter236(Guest&, GuestPtr<Team> team) { team->counter236 = int32_t(team->counter236) + 1; }
uint32_t FoulsUiManager(Guest&) { return FoulLog().ui_manager; }
void FoulsHud(Guest&, uint32_t ui, uint32_t side_flag, int32_t digit, int32_t fouls, int32_t team_fouls) {
    FoulLog().hud.push_back({ui, side_flag, digit, fouls, team_fouls});
}
uint32_t FoulsDrive(Guest&, uint32_t) {
    ++FoulLog().drive_asked;
    return FoulLog().drive;
}
uint32_t FoulsClearPath(Guest&, uint32_t) {
    ++FoulLog().clear_path_asked;
    return FoulLog().clear_path;
}

class PlayerFoulsTest : public test::SimMatchWorld {
  protected:
    PlayerFoulsTest() {
        FoulLog() = {};
        Patch(sim_calls::kRequestSideStop, &TranslatedEntry<&FoulsSideStop>);
        Patch(sim_calls::kIncrementTeamCounter236, &TranslatedEntry<&FoulsCounter236>);
        Patch(sim_calls::kGetUiManager, &TranslatedEntry<&FoulsUiManager>);
        Patch(sim_calls::kHudOnSimulationEvent, &TranslatedEntry<&FoulsHud>);
        Patch(sim_calls::kIsOpenDriveToBasket, &TranslatedEntry<&FoulsDrive>);
        Patch(sim_calls::kIsClearPathToBasket, &TranslatedEntry<&FoulsClearPath>);
    }
};

TEST_F(PlayerFoulsTest, SixthAndSeventhFoulsFoulOutAndEveryFoulIsShown) {
    const GuestPtr<Player> p = SlotPlayer(7);  // side 1, roster index 12
    const GuestPtr<Team> t = team(1);
    GiveTeamPossession(guest(), team(0));
    for (int foul = 1; foul <= 7; ++foul) AddPlayerFoul(guest(), p);

    EXPECT_EQ(int32_t(Record28(12)->fouls), 7);
    EXPECT_EQ(int32_t(t->period_fouls), 7);
    EXPECT_EQ(FoulLog().side_stops, (std::vector<uint32_t>{p.address(), p.address()}));
    EXPECT_EQ(int32_t(t->counter236), 2);
    ASSERT_EQ(FoulLog().hud.size(), 7u);
    for (int i = 0; i < 7; ++i) {
        const HudCall& h = FoulLog().hud[i];
        EXPECT_EQ(h.ui, FoulLog().ui_manager);
        EXPECT_EQ(h.side_flag, 1u);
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
    EXPECT_EQ(ReportCount(), 1u);
    EXPECT_TRUE(FoulLog().hud.empty());
    EXPECT_TRUE(FoulLog().side_stops.empty());
}

TEST_F(PlayerFoulsTest, MarkedOpponentIsTakenModuloFive) {
    const GuestPtr<Player> p = SlotPlayer(1);
    EXPECT_EQ(GetMarkedOpponent(guest(), p), 0u);  // -1: none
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
    ClearPlayerBallFlag(guest(), p);
    EXPECT_EQ(p->holds_ball, 0);
    EXPECT_EQ(SlotController(4)->holds_ball, 0);
}

TEST_F(PlayerFoulsTest, HolderTestAsksBothOpeningsOnlyForALivePlayHolder) {
    const GuestPtr<Player> p = SlotPlayer(2);
    struct Case {
        const char* name;
        uint8_t holds;
        int32_t phase;
        uint32_t drive, clear;
        uint32_t expected;
        int drive_asked, clear_asked;
    };
    const Case cases[] = {
        {"no ball", 0, 3, 1, 1, 0, 0, 0},    {"phase 4", 1, 4, 1, 1, 0, 0, 0}, {"drive", 1, 3, 1, 0, 1, 1, 0},
        {"clear path", 1, 3, 0, 1, 1, 1, 1}, {"neither", 1, 3, 0, 0, 0, 1, 1},
    };
    for (const Case& k : cases) {
        FoulLog().drive_asked = FoulLog().clear_path_asked = 0;
        FoulLog().drive = k.drive;
        FoulLog().clear_path = k.clear;
        p->holds_ball = k.holds;
        play_state()->phase = k.phase;
        EXPECT_EQ(TestHolderPhase3Action(guest(), p), k.expected) << k.name;
        EXPECT_EQ(FoulLog().drive_asked, k.drive_asked) << k.name;
        EXPECT_EQ(FoulLog().clear_path_asked, k.clear_asked) << k.name;
    }
}

}  // namespace
