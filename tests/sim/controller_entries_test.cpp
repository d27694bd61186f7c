/*
 * Checks the routines that put a player controller into a new state: which fields each one writes
 * and which it leaves alone. A test plants values in the controller of slot 2, calls an entry
 * routine on the guest world and reads the fields back. Expected floats are loaded from guest
 * constants or computed with the same guest helpers, so they can be compared exactly. Random draws
 * are scripted and cues recorded, because how many of them a routine makes is part of its
 * behaviour.
 */
#include "generated/default/sim/controller_entries.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "generated/default/sim/controller_data.h"
#include "generated/default/sim/controller_facing.h"
#include "generated/default/sim/controller_state.h"
#include "generated/default/sim/sim_calls.h"
#include "tests/support/scripted_random.h"
#include "tests/support/sim_match_world.h"

namespace {

using namespace title;
namespace cd = title::controller_data;
namespace sc = title::sim_calls;

class ControllerEntryTest : public test::SimMatchWorld {
  protected:
    // The base class is built before the members, so base() is usable for random_ and cues_. The
    // body stands at (4, 2), so that a target copied from it differs from one that was merely
    // zeroed.
    ControllerEntryTest() : random_(base()), cues_(base(), {sc::kFireLiveCue1, sc::kFireMatchCue03}) {
        match()->attack_direction = 1.0f;
        play_state()->phase = 3;
        // The pad path reaches these routines before the computer step has
        // ever filled the controller's player word.
        c()->player = 0;
        Place(4.0f, 2.0f);
    }
    GuestPtr<PlayerController> c() { return SlotController(2); }
    void Place(float x, float y) {
        Pose(2)->position[0] = x;
        Pose(2)->position[1] = y;
        Pose(2)->position[2] = 0.0f;
    }
    float Const(uint32_t address) { return LoadF32(address); }
    // The vector runs from the body to the basket, which lies at y = 0: from (4, 2) it is (basket
    // x - 4, -2).
    float BasketAngleFrom(float x, float y) {
        return sc::QuantizeHeadingAngle(guest(), Const(cd::kControllerBasketX) - x, -y);
    }
    // An entry is three 4-byte floats, hence the stride of 12: component 1 of sector 3 lies at 36
    // + 4 = 40. The sector is not range checked.
    void FaceSector(int32_t sector) {
        for (int i = 0; i < 3; ++i) c()->facing[i] = LoadF32(cd::kSectorVectorTable + 12 * sector + 4 * i);
    }
    // GetSectorAngle takes the sector by address, so the number needs a cell of its own in guest
    // memory.
    float SectorAngle(int32_t sector) {
        GuestPtr<be<int32_t>> s(Alloc(4));
        s[0] = sector;
        return GetSectorAngle(guest(), s);
    }

    test::ScriptedRandom random_;
    test::CueRecorder cues_;
};

TEST_F(ControllerEntryTest, State8EnteredTwiceOnlyClearsTheActionFlagTheSecondTime) {
    c()->carry_countdown = 2.0f;
    EnterControllerState8(guest(), c());
    EXPECT_EQ(int32_t(c()->state_word), 8);
    EXPECT_EQ(c()->action_flag, 0);
    EXPECT_EQ(float(c()->carry_countdown), Const(cd::kFloatOrigin));  // reset
    EXPECT_EQ(float(c()->target[0]), 4.0f);
    EXPECT_EQ(float(c()->target[1]), 2.0f);
    EXPECT_EQ(float(c()->state8_countdown), Const(cd::kFloatOrigin));
    // The basket angle is taken from the slot's player although +96 is empty.
    EXPECT_EQ(float(c()->facing_angle), BasketAngleFrom(4.0f, 2.0f));

    // These planted values would all be overwritten by a second full reset. With state_word
    // already 8, the routine clears action_flag and leaves the rest.
    c()->action_flag = 1;
    c()->facing_angle = 9.0f;
    c()->state8_countdown = 3.0f;
    c()->target[0] = -1.0f;
    c()->carry_countdown = 2.0f;
    EnterControllerState8(guest(), c());
    EXPECT_EQ(c()->action_flag, 0);
    EXPECT_EQ(float(c()->facing_angle), 9.0f);
    EXPECT_EQ(float(c()->state8_countdown), 3.0f);
    EXPECT_EQ(float(c()->target[0]), -1.0f);
    EXPECT_EQ(float(c()->carry_countdown), 2.0f);
}

// A restart does not ask whether the state is already 8, so both planted values are replaced. It
// ends with the flag at 1 and the countdown at the unit, where entering gives 0 and the origin.
TEST_F(ControllerEntryTest, RestartOfState8AlwaysResetsAndDiffersInFlagAndCountdown) {
    EnterControllerState8(guest(), c());
    c()->carry_countdown = 2.0f;
    c()->facing_angle = 9.0f;
    RestartControllerState8(guest(), c());
    EXPECT_EQ(int32_t(c()->state_word), 8);
    EXPECT_EQ(c()->action_flag, 1);
    EXPECT_EQ(float(c()->state8_countdown), Const(cd::kFloatUnit));
    EXPECT_EQ(float(c()->carry_countdown), Const(cd::kFloatOrigin));
    EXPECT_EQ(float(c()->facing_angle), BasketAngleFrom(4.0f, 2.0f));
}

// The shorter hold needs x times the attack direction to be strictly below the line. With
// direction -1, x = -line gives a product equal to the line and the longer hold. NaN fails that
// comparison and also gets the longer one, which an inverted test would change.
TEST_F(ControllerEntryTest, State3HoldDependsOnTheSideOfTheLine) {
    const float line = Const(cd::kConstB544);
    const float shorter = Const(cd::kLandingRecoveryTime);
    const float longer = Const(cd::kState3LongTime);
    struct Case {
        float x, direction, hold;
    };
    const Case cases[] = {
        {line - 1.0f, 1.0f, shorter}, {line, 1.0f, longer},
        {line + 1.0f, 1.0f, longer},  {-line, -1.0f, longer},
        {line, -1.0f, shorter},       {std::numeric_limits<float>::quiet_NaN(), 1.0f, longer},
    };
    for (const Case& k : cases) {
        match()->attack_direction = k.direction;
        Place(k.x, 0.0f);
        // Planted again in each pass, because the previous one left state 3 and a set flag, which
        // would hide a missing write.
        c()->state_word = 13;
        c()->sequence_active = 1;
        c()->action_flag = 0;
        EnterControllerState3(guest(), c());
        EXPECT_EQ(float(c()->hold_countdown), k.hold) << k.x << " " << k.direction;
        EXPECT_EQ(int32_t(c()->state_word), 3);
        EXPECT_EQ(c()->action_flag, 1);
        EXPECT_EQ(c()->sequence_active, 1);  // no reset
    }
}

// The eight sectors form a circle, so two of them are at most four apart. A far turn, or a flag
// with a nonzero low byte, faces (spot + 4) mod 8: spot 5 gives 9 mod 8 = 1.
TEST_F(ControllerEntryTest, TurnFacesTheSpotOrItsOppositeAndDrawsUnlessSkipped) {
    struct Case {
        int32_t current, spot;
        uint32_t flag;
        uint32_t queued;  // the draw, when one is made
        int32_t facing;   // sector faced
        int32_t variant;
        int draws;
    };
    // Variants 0 and 1 are near turns, 2 and 3 far ones.
    const Case cases[] = {
        {0, 3, 0, 1, 7, 3, 1},      // three away: far, opposite
        {0, 5, 0, 0, 1, 2, 1},      // five away is three around the circle
        {0, 4, 0x100, 1, 0, 3, 1},  // a flag of 0x100 counts as clear
        {0, 1, 1, 0, 5, 0, 0},      // flagged: opposite, no draw
        {0, 2, 0, 1, 2, 1, 1},      // two away: the spot itself
        {6, 6, 0, 0, 6, 0, 1},      // the current sector
    };
    for (const Case& k : cases) {
        FaceSector(k.current);
        random_.ResetCount();
        // Queued only when a draw is expected, since an unused value would be left for the next
        // case.
        if (k.draws > 0) random_.Queue({k.queued});
        cues_.Clear();
        StartControllerTurn(guest(), c(), k.spot, k.flag);
        EXPECT_EQ(random_.draws(), k.draws) << k.spot;
        EXPECT_EQ(int32_t(c()->turn_variant), k.variant) << k.spot;
        EXPECT_EQ(float(c()->facing_angle), SectorAngle(k.facing)) << k.spot;
        EXPECT_EQ(int32_t(c()->state_word), 12);
        EXPECT_EQ(float(c()->turn_countdown), Const(cd::kDefaultMoveSpeed));
        EXPECT_EQ(c()->action_flag, 1);
        EXPECT_EQ(cues_.count(sc::kFireLiveCue1), 1);
    }
}

// The drift is the offset to the point times the speed, without normalizing, so a farther point
// gives a faster drift. From (4, 2) the point (5, 0) gives (1, -2), and the body's own position
// gives none.
TEST_F(ControllerEntryTest, JumpsStandAndDriftTowardThePoint) {
    const float speed = Const(cd::kDefaultMoveSpeed);
    StartControllerJumpToward(guest(), c(), Point(4.0f, 2.0f, 0.0f));
    EXPECT_EQ(float(c()->drift[0]), 0.0f);
    EXPECT_EQ(float(c()->drift[1]), 0.0f);
    EXPECT_EQ(int32_t(c()->state_word), 5);

    struct Case {
        uint32_t flag;
        int32_t state;
    };
    // Only the low byte of the flag selects the state: 0x100 counts as 0 and gives 10, 0x101
    // counts as 1 and gives 14.
    for (const Case& k : {Case{0, 10}, Case{0x100, 10}, Case{1, 14}, Case{0x101, 14}}) {
        c()->air_facing_chosen = 1;
        ResetControllerToPosition(guest(), c(), Point(5.0f, 0.0f, 0.0f), k.flag);
        EXPECT_EQ(int32_t(c()->state_word), k.state) << k.flag;
        EXPECT_EQ(float(c()->drift[0]), speed * 1.0f);
        EXPECT_EQ(float(c()->drift[1]), speed * -2.0f);
        EXPECT_EQ(float(c()->air_countdown), Const(cd::kConstB528));
        EXPECT_EQ(float(c()->vertical_speed), Const(cd::kJumpStartSpeed));
        EXPECT_EQ(float(c()->target[0]), 4.0f);
        EXPECT_EQ(c()->air_facing_chosen, 0);
        EXPECT_EQ(c()->action_flag, 1);
    }

    // The plain jump keeps the rest of the controller and adds one step of air.
    c()->sequence_active = 1;
    c()->drift[0] = 3.0f;
    StartControllerJump(guest(), c());
    EXPECT_EQ(int32_t(c()->state_word), 6);
    EXPECT_EQ(c()->sequence_active, 1);
    EXPECT_EQ(float(c()->drift[0]), Const(cd::kFloatOrigin));
    EXPECT_EQ(float(c()->air_countdown), Const(cd::kConstB528) + Const(cd::kStepTime));
}

TEST_F(ControllerEntryTest, States2And11StartTheirCountdowns) {
    // State 2 is set beforehand to show that entering it again still does the full work, unlike
    // state 8.
    c()->state_word = 2;
    c()->countdown56 = 7.0f;
    EnterControllerState2(guest(), c());
    EXPECT_EQ(int32_t(c()->state_word), 2);
    EXPECT_EQ(float(c()->countdown56), Const(cd::kConstB528));  // written after the reset
    EXPECT_EQ(float(c()->air_countdown), Const(cd::kState2Time));
    EXPECT_EQ(c()->action_flag, 1);

    c()->wait_enters_hold = 1;
    c()->air_facing_chosen = 1;
    EnterControllerState11(guest(), c(), 4);
    EXPECT_EQ(int32_t(c()->state_word), 11);
    EXPECT_EQ(int32_t(c()->state11_mode), 4);
    EXPECT_EQ(float(c()->jump_wait_countdown), Const(cd::kState11Time));
    EXPECT_EQ(c()->wait_enters_hold, 0);
    EXPECT_EQ(c()->air_facing_chosen, 0);
    EXPECT_EQ(float(c()->target[1]), 2.0f);
    EXPECT_EQ(cues_.count(sc::kFireMatchCue03), 1);
}

}  // namespace
