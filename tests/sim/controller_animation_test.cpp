/*
 * Checks how a controller's state is turned into an animation code, a flag and a rate. Each test
 * sets fields on one controller, runs the choice and compares the code with a fixed number or with
 * an entry read from the guest's own tables. The controller keeps its fields between calls, so the
 * steps inside a test build on one another and their order matters. Random draws come from a
 * scripted queue, so both their results and their number can be checked.
 */
#include "generated/default/sim/controller_animation.h"

#include <gtest/gtest.h>

#include "generated/default/sim/controller_data.h"
#include "generated/default/sim/controller_output_data.h"
#include "tests/support/scripted_random.h"
#include "tests/support/sim_match_world.h"

namespace {

using namespace title;
namespace cd = title::controller_data;
namespace od = title::controller_output_data;

class ControllerAnimationTest : public test::SimMatchWorld {
  protected:
    ControllerAnimationTest() : random_(base()) {
        play_state()->phase = 3;
        Store32(match().address() + 120, 0);
        c()->player = SlotPlayer(1).address();
        c()->state_word = 1;
        c()->moves_freely = 1;
        start_ = Point(0.0f, 0.0f, 0.0f);
        // The choice record is laid over the memory of a freshly allocated point, so the function
        // has guest memory to write its result into.
        choice_ = GuestPtr<ControllerAnimationChoice>(Point(0.0f, 0.0f, 0.0f).address());
    }
    GuestPtr<PlayerController> c() { return SlotController(1); }
    // Returns only the code; the flag and rate of the latest call stay readable through choice_.
    int32_t Choose(int32_t sector_change = 0) {
        ChooseControllerAnimation(guest(), choice_, c(), sector_change, start_);
        return choice_->code;
    }
    // Table entries are four bytes wide. Reading the expected code from the table ties a test to
    // the index used and not to a copied value.
    int32_t Word(uint32_t table, int32_t i) { return int32_t(Load32(table + 4 * uint32_t(i))); }

    test::ScriptedRandom random_;
    GuestPtr<be<float>> start_;
    GuestPtr<ControllerAnimationChoice> choice_;
};

TEST_F(ControllerAnimationTest, IdleFamilyKeepsItsVariantAndDrawsOnlyWhenEntered) {
    c()->arrival_count = 3;  // idle: code 145
    c()->animation = 147;
    EXPECT_EQ(Choose(), 147);
    EXPECT_EQ(random_.draws(), 0);
    EXPECT_EQ(choice_->flag, 1);
    EXPECT_EQ(float(choice_->rate), LoadF32(cd::kFloatUnit));

    c()->animation = 60;  // another animation ran
    // The idle family starts at 145, and the draw of 4 picks 4 mod 3 = 1.
    random_.Queue({4});
    EXPECT_EQ(Choose(), 145 + 1);
    EXPECT_EQ(random_.draws(), 1);
}

TEST_F(ControllerAnimationTest, HolderDrawsAmongFourBallIdlesAndGetsTheBallVariant) {
    c()->arrival_count = 3;
    c()->holds_ball = 1;
    c()->animation = -1;
    random_.Queue({6});  // 6 mod 4 = 2
    // The draw of 2 leads to code 150, which is then swapped for its entry in the ball variant
    // table.
    EXPECT_EQ(Choose(), Word(od::kAnimBallVariantTable, 150));
    EXPECT_EQ(random_.draws(), 1);
}

TEST_F(ControllerAnimationTest, State4CodeGivesWayToALaterRunningCountdown) {
    c()->state4_countdown = 1.0f;
    c()->moves_freely = 0;
    EXPECT_EQ(Choose(), 22);
    EXPECT_EQ(choice_->flag, 1);
    // The first countdown is still running here, so code 52 shows that the later check overrides
    // it and also drops the flag to 0.
    c()->state8_countdown = 1.0f;
    EXPECT_EQ(Choose(), 52);
    EXPECT_EQ(choice_->flag, 0);
    c()->state8_countdown = LoadF32(cd::kFloatOrigin);
    c()->stand_countdown = 1.0f;
    c()->stand_animation = 77;
    EXPECT_EQ(Choose(), 77);
    EXPECT_EQ(choice_->flag, 0);
}

TEST_F(ControllerAnimationTest, FlaggedTargetWaitGrowsOnlyOverConsecutiveChoices) {
    c()->target_kind = 1;
    c()->opponent_sector = -1;
    const float step = LoadF32(cd::kStepTime);
    const float origin = LoadF32(cd::kFloatOrigin);
    c()->flagged_animation_time = origin;
    EXPECT_EQ(Choose(), 8);
    EXPECT_EQ(Choose(), 8);
    EXPECT_EQ(c()->flagged_animation_chosen, 1);
    // Each choice adds one step. The sum is written in the order the additions happen, so the
    // floats can be compared exactly.
    EXPECT_EQ(float(c()->flagged_animation_time), origin + step + step);
    c()->target_kind = 0;
    Choose();
    EXPECT_EQ(c()->flagged_animation_chosen, 0);
    EXPECT_EQ(float(c()->flagged_animation_time), origin);
}

TEST_F(ControllerAnimationTest, MovementCodesFollowSectorChangeAndOpponents) {
    EXPECT_EQ(Choose(3), Word(od::kAnimMoveBySectorTable, 3));
    c()->opponent_sector = 5;
    // The grid has eight entries per sector change, so a change of 2 starts at 16 and opponent
    // sector 5 gives index 21.
    EXPECT_EQ(Choose(2), Word(od::kAnimOpponentGridTable, 5 + 16));
    c()->opponent_holds_ball = 1;
    EXPECT_EQ(Choose(2), 155);  // the grid's 95 with a ball-holding opponent
    c()->moves_freely = 0;
    EXPECT_EQ(Choose(2), Word(od::kAnimOpponentTable, 5));
}

TEST_F(ControllerAnimationTest, IndexesFromDataOutsideTheTablesReadZero) {
    // Sector 9 and a sector change of 12 both pass the ends of their tables, and the code becomes
    // 0 instead of whatever lies behind them in memory.
    c()->opponent_sector = 9;  // beyond the opponent table
    c()->moves_freely = 0;
    EXPECT_EQ(Choose(2), 0);
    c()->moves_freely = 1;
    c()->opponent_sector = -1;
    EXPECT_EQ(Choose(12), 0);
}

}  // namespace
