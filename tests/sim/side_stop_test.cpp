// A side stop that waits for a person: a player of the person's side fouls
// out while the side's stop word is up, the match stops and asks the UI for
// the side's scene once, and holds the stop, line-up unchanged, until the
// person's substitution is there, even while the other side has a change of
// its own waiting; then the new player goes on and the stop ends. A computer
// side in the same place puts the player's substitute on its own list.

#include <gtest/gtest.h>

#include <vector>

#include "generated/default/app/shared_record_block.h"
#include "generated/default/app/title_app.h"
#include "generated/default/match/driver_calls.h"
#include "generated/default/sim/player_tests.h"
#include "generated/default/sim/team_lineup.h"
#include "generated/default/ui/ui_manager.h"
#include "tests/sim/sim_step_world.h"

namespace {

using namespace title;

constexpr uint32_t kSideStopWords = 356;  // the UI manager's stop word of side 0, then side 1
constexpr int kWaitSteps = 300;

struct OverlayCall {
    int32_t side, value;
};
std::vector<OverlayCall>& OverlayCalls() {
    static std::vector<OverlayCall> calls;
    return calls;
}
void RecordOverlay(Guest&, uint32_t, int32_t side, int32_t value) { OverlayCalls().push_back({side, value}); }

class SideStopTest : public test::SimStepWorld {
  protected:
    SideStopTest() : SimStepWorld(true) {}
    // A match as the title starts one with pad 0 on `pad_side` (-1: none),
    // side 0's stop word up, and the player in side 0's court slot 1 on its
    // sixth foul, which stops play.
    void FoulOut(int32_t pad_side) {
        OverlayCalls().clear();
        StartTitleMatch(0, pad_side, 1);
        Patch(driver_calls::kLoadMatchOverlay, &TranslatedEntry<&RecordOverlay>);
        Patch(driver_calls::kHandleTeamStop, &TranslatedEntry<&HandleTeamStop>);
        Store32(GetUiManager(guest()).address() + kSideStopWords, 1);
        Run(5);  // the team step gives the players their records
        team = GuestPtr<Team>(match->team0);
        before = team->lineup[kSlot];
        const GuestPtr<Player> player = SlotPlayer(kSlot);
        ASSERT_NE(player->foul_record, 0u);
        GuestPtr<SharedRecord28>(player->foul_record)->fouls = 5;
        AddPlayerFoul(guest(), player);
        match->play_stopped = 1;
    }
    void Run(int steps) {
        for (int i = 0; i < steps; ++i) DriverStep(test::PadFrame(0, 0, 0), true);
    }

    static constexpr int kSlot = 1;
    GuestPtr<Team> team{0u};
    int32_t before = -1;
};

TEST_F(SideStopTest, ThePersonsSideWaitsForItsSubstitutionThenTheNewPlayerGoesOn) {
    FoulOut(0);
    if (HasFatalFailure()) return;
    ASSERT_EQ(int32_t(match->stop_reason), 1) << "the sixth foul asks for the side's stop";
    Run(kWaitSteps);
    ASSERT_EQ(OverlayCalls().size(), 1u) << "the side's scene is asked for once";
    EXPECT_EQ(OverlayCalls()[0].side, 0);
    EXPECT_EQ(OverlayCalls()[0].value, kSlot) << "with the row of the player who goes off";
    EXPECT_EQ(int32_t(match->stop_reason), 2);
    EXPECT_EQ(match->play_stopped, 1) << "play waits for the person";
    EXPECT_EQ(int32_t(team->lineup[kSlot]), before) << "nobody changes the person's line-up meanwhile";

    // The person's answer, as the substitution scene leaves it: the side's
    // changed byte and its five starters with the bench player in the slot.
    const int32_t bench = before + 5;
    for (uint32_t k = 0; k < 5; ++k)
        Store32(TitleAppStarterWord(0, k), uint32_t(k == kSlot ? bench : int32_t(team->lineup[k])));
    Store8(TitleAppChangedByte(0), 1);
    Run(kWaitSteps);
    EXPECT_EQ(int32_t(match->stop_reason), 0) << "the answer ends the stop";
    EXPECT_EQ(int32_t(team->lineup[kSlot]), bench) << "the person's bench player is on";
    EXPECT_EQ(Load8(TitleAppChangedByte(0)), 0) << "the answer is used once";
    EXPECT_EQ(OverlayCalls().size(), 1u);
}

TEST_F(SideStopTest, AComputerSideChangesItsFouledOutPlayerWithoutAsking) {
    FoulOut(-1);
    if (HasFatalFailure()) return;
    EXPECT_EQ(int32_t(match->stop_reason), 0) << "no side stop without a person";
    Run(kWaitSteps);
    EXPECT_TRUE(OverlayCalls().empty());
    EXPECT_NE(int32_t(match->lineup0[kSlot]), before) << "the fouled-out player is on the way off";
}

}  // namespace
