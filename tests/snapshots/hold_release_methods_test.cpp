// Carrying the ball to the reference point, holding it there and handing it
// on; the pad variant of the hold; the catch that takes a restart.

#include "generated/default/snapshots/hold_release_methods.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/snapshots/target_method_world.h"

namespace {

using namespace title;
using Log = std::vector<std::string>;
using target_owner::HoldElapsedOf;
using target_owner::HoldTargetReachedOf;

// The owner starts with the ball and the reference point at (9, -3), so a test that wants the path
// without the ball has to clear holds_ball itself.
class HoldReleaseTest : public test::TargetMethodWorld {
  protected:
    HoldReleaseTest() {
        match()->restart_spot_candidate[0] = 9.0f;
        match()->restart_spot_candidate[1] = -3.0f;
        match()->restart_spot_candidate[2] = 0.0f;
        owner()->holds_ball = 1;
    }
    void Step() { HoldAndReleaseStep(guest(), state()); }
    // An owner that has held at the target for a unit of time already.
    void ReadyToHandOn() {
        // Both fields matter: with the flag clear and the target not reached, the step would carry
        // on toward the point instead of handing the ball over.
        HoldTargetReachedOf(owner()) = 1;
        HoldElapsedOf(owner()) = 1.0f;
    }
};

TEST_F(HoldReleaseTest, AimsAtTheReferencePointAndZeroesTheHoldClock) {
    // Starts away from zero, so that the zero checked below can only come from the call.
    HoldElapsedOf(owner()) = 3.0f;
    TargetMatchReferencePoint(guest(), state());
    EXPECT_EQ(fakes().targets, (std::vector<test::TargetPoint>{{9.0f, -3.0f, 0.0f, false}}));
    EXPECT_EQ(float(HoldElapsedOf(owner())), 0.0f);
}

// Three steps follow one owner: still carrying, arriving, and holding after at_target has dropped
// again. The log and the targets are cleared between them, while the flag and the hold clock carry
// over.
TEST_F(HoldReleaseTest, CarriesUntilAtTargetThenHoldsAtTheZeroPoint) {
    Step();
    EXPECT_EQ(Logged(), (Log{"target", "state 1"}));
    EXPECT_EQ(HoldTargetReachedOf(owner()), 0);
    EXPECT_EQ(float(HoldElapsedOf(owner())), 0.0f);

    fakes().log.clear();
    fakes().targets.clear();
    fakes().at_target = 1;
    Step();  // reached: the hold clock starts in the same step
    EXPECT_EQ(HoldTargetReachedOf(owner()), 1);
    EXPECT_EQ(float(HoldElapsedOf(owner())), StepLength());

    fakes().log.clear();
    fakes().targets.clear();
    fakes().at_target = 0;  // the flag stays once set
    Step();
    EXPECT_EQ(Logged(), (Log{"target", "state 3", "target"}));
    EXPECT_EQ(fakes().targets.back(), (test::TargetPoint{0.0f, 0.0f, 0.0f, false}));
    EXPECT_EQ(float(HoldElapsedOf(owner())), StepLength() + StepLength());
}

TEST_F(HoldReleaseTest, AnOwnerWithoutTheBallGoesBackToCode1AfterItsControllerIsSet) {
    owner()->holds_ball = 0;
    HoldTargetReachedOf(owner()) = 1;
    Step();
    // The hold still sets controller state 3 and its target before code 1 ends it, so the change
    // of action has to stay last.
    EXPECT_EQ(Logged(), (Log{"target", "state 3", "target", "action 1"}));
    EXPECT_EQ(HoldTargetReachedOf(owner()), 0);
}

// A player in code 15 takes the ball before any draw is made, even when that player is the owner.
// Only when there is none do two draws set the aim, and whoever is reported near it receives; with
// nobody there, the draws are spent and no pass follows.
TEST_F(HoldReleaseTest, TheReceiverIsACode15TeammateElseOneNearARandomAim) {
    struct Case {
        const char* name;
        int code15_slot;         // -1 for none
        uint32_t near_aim_slot;  // 0 for nobody near the aim
        int draws;
        bool passes;
    };
    const Case cases[] = {
        {"a code-15 teammate: no draw", 3, 2, 0, true},
        {"the owner itself in code 15", 0, 2, 0, true},
        {"nobody in code 15: two draws", -1, 2, 2, true},
        {"nobody near the aim either: still two draws", -1, 0, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fakes() = {};
        for (int i = 0; i < 5; ++i) SlotPlayer(i)->action_code = i == c.code15_slot ? 15 : 1;
        fakes().near_aim = c.near_aim_slot != 0 ? SlotPlayer(int(c.near_aim_slot)).address() : 0;
        // The draws wrap at 100 before 50 is taken off: 130 becomes 30 and then -20, while 49
        // becomes -1. x is drawn first.
        Queue({130, 49});  // x: 30 - 50, y: 49 - 50
        ReadyToHandOn();
        Step();
        EXPECT_EQ(fakes().Count("draw"), c.draws);
        if (c.draws == 2) {
            EXPECT_EQ(fakes().aims, (std::vector<std::pair<float, float>>{{-20.0f, -1.0f}}));
        }
        EXPECT_EQ(fakes().Count("pass"), c.passes ? 1 : 0);
        if (c.passes) {
            EXPECT_EQ(fakes().receiver, SlotPlayer(c.code15_slot >= 0 ? c.code15_slot : 2).address());
        }
    }
}

TEST_F(HoldReleaseTest, NothingIsHandedOnBeforeOneUnitOfHoldOrByAPadOwner) {
    SlotPlayer(3)->action_code = 15;
    HoldTargetReachedOf(owner()) = 1;
    // One step from 0.75 must stay below one and two must reach it, which holds for step lengths
    // from 0.125 up to, but not including, 0.25. A change of the step length outside that range
    // needs another start value.
    HoldElapsedOf(owner()) = 0.75f;
    Step();
    EXPECT_EQ(fakes().Count("pass"), 0);
    Step();  // the clock reaches one in this step
    EXPECT_EQ(fakes().Count("pass"), 1);

    fakes() = {};
    owner()->pad = 0;
    // Far past the one unit a computer owner needs, so the pad alone keeps the ball from being
    // handed on.
    HoldElapsedOf(owner()) = 50.0f;
    for (int i = 0; i < 3; ++i) Step();
    EXPECT_EQ(fakes().Count("pass"), 0);
    EXPECT_EQ(fakes().Count("draw"), 0);
    // Added one step at a time, as the clock itself grows; 50 plus three times the step could
    // round differently.
    EXPECT_EQ(float(HoldElapsedOf(owner())), 50.0f + StepLength() + StepLength() + StepLength());
}

// The owner keeps the ball and the reached flag while the code-15 player is outside, and nobody
// else is chosen instead. The same flag then lets the pass happen on the first step after the
// return.
TEST_F(HoldReleaseTest, AReceiverOutsideThePlayAreaIsPassedOverUntilItComesBack) {
    SlotPlayer(3)->action_code = 15;
    Place(3, 30.0f, 0.0f);
    ReadyToHandOn();
    Step();
    Step();
    EXPECT_EQ(fakes().Count("pass"), 0);
    EXPECT_EQ(HoldTargetReachedOf(owner()), 1);
    Place(3, 3.0f, 0.0f);
    Step();
    EXPECT_EQ(fakes().Count("pass"), 1);
    EXPECT_EQ(fakes().receiver, SlotPlayer(3).address());
}

TEST_F(HoldReleaseTest, ThePadHoldRunsTheComputerStepUntilTheTargetThenOnlyTheClock) {
    // The pad step gets to the computer step through the state's table, so its guest address has
    // to be there before the first call.
    GiveStateTable(GuestAddressOf<&HoldAndReleaseStep>());
    const uint32_t input = Alloc(4);
    HoldPadStep(guest(), state(), input);
    EXPECT_EQ(Logged(), (Log{"target", "state 1", "pad update"}));
    EXPECT_EQ(fakes().pad_movement, (std::vector<uint32_t>{1}));
    EXPECT_EQ(fakes().pad_input, input);

    fakes() = {};
    HoldTargetReachedOf(owner()) = 1;
    HoldElapsedOf(owner()) = 0.5f;
    HoldPadStep(guest(), state(), input);
    // No target is logged here, which shows that the computer step did not run; the pad step sets
    // state 3 and advances the clock itself.
    EXPECT_EQ(Logged(), (Log{"state 3", "pad update"}));
    EXPECT_EQ(fakes().pad_movement, (std::vector<uint32_t>{0}));
    EXPECT_EQ(float(HoldElapsedOf(owner())), 0.5f + StepLength());
}

TEST_F(HoldReleaseTest, TheCatchLinksAGroundedOwnerAndTakesTheRestart) {
    const float catch_height = LoadF32(target_method_data::kCatchHeight);
    // The restart is taken when the owner already holds the ball, or is at the target with the
    // ball strictly below the catch height. In both cases the owner's own height must not be above
    // zero.
    struct Case {
        const char* name;
        uint32_t at_target;
        float ball_height;
        uint8_t holds;
        float owner_height;
        bool takes;
    };
    const Case cases[] = {
        {"at target, ball low", 1, catch_height - 0.5f, 0, 0.0f, true},
        {"at target, ball at the catch height", 1, catch_height, 0, 0.0f, false},
        {"ball low, not at target", 0, 0.0f, 0, 0.0f, false},
        {"holding, off target, ball high", 0, catch_height + 1.0f, 1, 0.0f, true},
        {"holding, owner below the floor", 0, catch_height, 1, -0.25f, true},
        {"at target, ball low, owner in the air", 1, 0.0f, 0, 0.5f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fakes() = {};
        fakes().at_target = c.at_target;
        // Set again for each case, because a case that takes the restart leaves the phase at 5.
        SetPhase(4);
        play_state()->clock = 17.0f;
        ball_state()->position[2] = c.ball_height;
        owner()->holds_ball = c.holds;
        Place(0, 1.0f, 1.0f, c.owner_height);
        CatchBallStep(guest(), state());
        EXPECT_EQ(fakes().Count("link"), c.takes ? 1 : 0);
        EXPECT_EQ(int32_t(play_state()->phase), c.takes ? 5 : 4);
    }
}

TEST_F(HoldReleaseTest, TheOneLineMethodsSetTheControllerStateAndClearTheFlag) {
    EnterActionControllerState3(guest(), state());
    EXPECT_EQ(Logged(), (Log{"state 3"}));
    // Raised first, so that the zero below proves the call cleared it.
    HoldTargetReachedOf(owner()) = 1;
    ClearHoldTargetReached(guest(), state());
    EXPECT_EQ(HoldTargetReachedOf(owner()), 0);
}

}  // namespace
