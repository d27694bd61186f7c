/*
 * Checks how a controller's facing is chosen, along with the carry and hold routines that set
 * facing fields. ComputeControllerFacing draws on the match phase, the move, the air step, running
 * countdowns, the ball and nearby opponents, and can fall back to the heading its caller passes. A
 * test arranges the world so that one of these decides, then reads the returned angle and often
 * the stored fields. Some choices are kept once made, so tests move the body or the ball between
 * calls to tell a kept angle from a new one.
 */
#include "generated/default/sim/controller_facing.h"

#include <gtest/gtest.h>

#include <cmath>

#include "generated/default/core/float_ops.h"
#include "generated/default/sim/controller_data.h"
#include "generated/default/sim/direction_sector.h"
#include "generated/default/sim/sim_calls.h"
#include "tests/support/scripted_random.h"
#include "tests/support/sim_match_world.h"

namespace {

using namespace title;
namespace cd = title::controller_data;
namespace sc = title::sim_calls;

// The headings used as expected values come from QuantizeHeadingAngle, so getting exactly this
// number back shows that the default was passed through.
constexpr float kFacingDefaultHeading = 0.123f;  // not on an angle step

class ControllerFacingTest : public test::SimMatchWorld {
  protected:
    // The slots line up at x = -10, three apart in y, from -15 for slot 0. Slot 1 then moves to
    // (2, 1), away from the others, so no opponent matters until a test brings one near.
    ControllerFacingTest() : cues_(base(), {sc::kFireLiveCue2, sc::kFireMatchCue05}) {
        match()->attack_direction = 1.0f;
        play_state()->phase = 3;
        // Everyone far apart, on the floor.
        for (int i = 0; i < kPlayerSlotCount; ++i) PlaceSlot(i, -10.0f, float(3 * i) - 15.0f);
        c()->player = 0;
        c()->move_phase = -1;
        c()->state_word = 1;
        PlaceSlot(1, 2.0f, 1.0f);
        SetBall(0.0f, 4.0f);
    }
    GuestPtr<PlayerController> c() { return SlotController(1); }
    void PlaceSlot(int i, float x, float y, float height = 0.0f) {
        Pose(i)->position[0] = x;
        Pose(i)->position[1] = y;
        Pose(i)->position[2] = height;
    }
    void SetBall(float x, float y) {
        ball_state()->position[0] = x;
        ball_state()->position[1] = y;
    }
    float Heading(float x, float y) { return sc::QuantizeHeadingAngle(guest(), x, y); }
    float Facing() { return ComputeControllerFacing(guest(), c(), kFacingDefaultHeading); }
    float BasketAngle(float x, float y) { return Heading(LoadF32(cd::kControllerBasketX) - x, -y); }
    float Const(uint32_t address) { return LoadF32(address); }

    test::CueRecorder cues_;
};

TEST_F(ControllerFacingTest, DeadBallPhasesTurnToTheCentreOnce) {
    for (int32_t phase : {0, 1}) {
        play_state()->phase = phase;
        // The origin value marks the angle as not chosen yet. The first call stores the heading
        // from (2, 1) to the centre, and the second returns it although the body has moved.
        // Without this line the second phase would start with the angle of the first.
        c()->facing_angle = Const(cd::kFloatOrigin);
        PlaceSlot(1, 2.0f, 1.0f);
        EXPECT_EQ(Facing(), Heading(-2.0f, -1.0f));
        EXPECT_EQ(float(c()->facing_angle), Heading(-2.0f, -1.0f));
        PlaceSlot(1, -3.0f, 5.0f);
        EXPECT_EQ(Facing(), Heading(-2.0f, -1.0f)) << phase;
    }
}

// In phase 0 the kind of the move's table entry decides: kind 1 gives a constant signed by the
// attack direction, kind 0 the direction of the flight velocity. In phase 1 the stored angle is
// returned even though the velocity is still set.
TEST_F(ControllerFacingTest, MoveStartFacesTheAttackOrTheFlight) {
    c()->move_phase = 0;
    c()->move_index = 3;
    Store32(cd::kMoveTable + cd::kMoveEntrySize * 3 + cd::kMoveEntryKind, 1);
    match()->attack_direction = -1.0f;
    EXPECT_EQ(Facing(), Const(cd::kConst15A4) * -1.0f);

    Store32(cd::kMoveTable + cd::kMoveEntrySize * 3 + cd::kMoveEntryKind, 0);
    c()->flight_velocity[0] = -1.0f;
    c()->flight_velocity[1] = 1.0f;
    EXPECT_EQ(Facing(), Heading(-1.0f, 1.0f));
    EXPECT_EQ(float(c()->facing_angle), Heading(-1.0f, 1.0f));

    c()->move_phase = 1;
    c()->facing_angle = 0.5f;
    EXPECT_EQ(Facing(), 0.5f);
}

// State 5 looks from (2, 1) to the ball at (0, 4), which is the vector (-2, 3). The choice then
// holds while ball and body move, until air_facing_chosen is cleared.
TEST_F(ControllerFacingTest, AirFacingIsChosenInTheFirstAirStepAndKept) {
    c()->air_countdown = 0.5f;
    c()->state_word = 5;
    EXPECT_EQ(Facing(), Heading(0.0f - 2.0f, 4.0f - 1.0f));
    SetBall(0.0f, -4.0f);
    PlaceSlot(1, 5.0f, 5.0f);
    EXPECT_EQ(Facing(), Heading(0.0f - 2.0f, 4.0f - 1.0f));

    c()->air_facing_chosen = 0;
    c()->state_word = 6;  // other jumps face the basket
    EXPECT_EQ(Facing(), BasketAngle(5.0f, 5.0f));
}

TEST_F(ControllerFacingTest, RunningCountdownsDecideInTheirOrder) {
    c()->facing_angle = 0.25f;
    c()->held_facing = 0.5f;
    c()->carry_heading = 0.75f;
    struct Case {
        uint32_t countdown;  // offset in the controller
        float expected;
    };
    const Case cases[] = {
        {296, BasketAngle(2.0f, 1.0f)},          {40, 0.25f}, {236, 0.5f}, {248, 0.75f}, {36, 0.25f},
        {28, Heading(0.0f - 2.0f, 4.0f - 1.0f)},
    };
    for (const Case& k : cases) {
        // Written by raw offset, so the cases depend on the controller's field layout. Each
        // countdown runs alone and is put back afterwards. Offset 40 still finding 0.25 shows that
        // the basket case before it did not overwrite facing_angle.
        StoreF32(c().address() + k.countdown, 1.0f);
        EXPECT_EQ(Facing(), k.expected) << k.countdown;
        StoreF32(c().address() + k.countdown, Const(cd::kFloatOrigin));
    }
    c()->target_kind = 1;
    c()->arrival_count = 0;
    EXPECT_EQ(Facing(), kFacingDefaultHeading);
}

// The body faces the ball when x times the attack direction is at least 0. At x = -0.01 that fails
// for direction 1, but holds for -1, where the product is 0.01.
TEST_F(ControllerFacingTest, PlayerWithoutTheBallFacesItFromTheBasketLineOn) {
    PlaceSlot(1, 0.0f, 1.0f);
    EXPECT_EQ(Facing(), Heading(0.0f, 3.0f));
    PlaceSlot(1, -0.01f, 1.0f);
    EXPECT_EQ(Facing(), kFacingDefaultHeading);
    match()->attack_direction = -1.0f;
    EXPECT_EQ(Facing(), Heading(0.01f, 3.0f));
}

// The search stops at the first match instead of comparing distances. Slot 6 at (1, 1) therefore
// wins over slot 7 at 0.2, and the holder at (0, 0) turns the opposite way, to (-1, -1).
TEST_F(ControllerFacingTest, HolderTurnsFromTheFirstGroundedOpponentInSlotOrder) {
    SlotPlayer(1)->holds_ball = 1;
    PlaceSlot(1, 0.0f, 0.0f);
    PlaceSlot(2, 0.1f, 0.0f);        // teammate
    PlaceSlot(5, 0.5f, 0.0f, 1.0f);  // airborne
    PlaceSlot(6, 1.0f, 1.0f);        // first grounded opponent within reach
    PlaceSlot(7, 0.2f, 0.0f);        // nearer, but later
    EXPECT_EQ(Facing(), Heading(-1.0f, -1.0f));
    EXPECT_EQ(c()->turned_away, 1);

    // While the carry countdown runs nobody is looked for.
    c()->after_carry_countdown = 0.5f;
    EXPECT_EQ(Facing(), kFacingDefaultHeading);
    EXPECT_EQ(c()->turned_away, 0);
    c()->state_word = 3;
    EXPECT_EQ(Facing(), BasketAngle(0.0f, 0.0f));
    c()->state_word = 1;
    PlaceSlot(1, Const(cd::kFacingBasketLine), 0.0f);
    EXPECT_EQ(Facing(), BasketAngle(Const(cd::kFacingBasketLine), 0.0f));
}

// A low byte of 0 steps the heading down and any of the nonzero ones tried steps it up: 0x1ff has
// low byte 255. The velocity follows the stepped heading, while carry_heading keeps the unstepped
// basket angle. State and target survive, so no reset runs here.
TEST_F(ControllerFacingTest, CarryTurnsOneStepToTheSideOfItsLowByte) {
    const float step = Const(cd::kAngleQuantStep);
    const float a = BasketAngle(2.0f, 1.0f);
    struct Case {
        uint32_t side;
        float carry_side, heading;
    };
    for (const Case& k :
         {Case{0x100, 0.0f, a - step}, Case{1, 1.0f, a + step}, Case{0x1ff, 255.0f, a + step}}) {
        c()->state_word = 9;
        c()->turned_away = uint8_t(k.side & 1);
        c()->target[0] = 7.0f;
        StartControllerCarry(guest(), c(), k.side);
        EXPECT_EQ(float(c()->carry_side), k.carry_side) << k.side;
        EXPECT_EQ(float(c()->carry_heading), a);
        EXPECT_EQ(float(c()->carry_velocity[0]), CrtSin(k.heading)) << k.side;
        EXPECT_EQ(float(c()->carry_velocity[1]), CrtCos(k.heading)) << k.side;
        EXPECT_EQ(float(c()->carry_velocity[2]), Const(cd::kFloatOrigin));
        EXPECT_EQ(float(c()->carry_start[0]), 2.0f);
        EXPECT_EQ(float(c()->carry_start[1]), 1.0f);
        EXPECT_EQ(float(c()->carry_countdown), Const(cd::kConstB528));
        EXPECT_EQ(float(c()->after_carry_countdown), Const(cd::kFloatUnit));
        EXPECT_EQ(c()->carry_turned_away, k.side & 1);
        EXPECT_EQ(int32_t(c()->state_word), 9);
        EXPECT_EQ(float(c()->target[0]), 7.0f);
    }
}

TEST_F(ControllerFacingTest, HoldAndBallFacing) {
    // The float at offset 24 of the pose is what the hold copies into held_facing.
    StoreF32(Pose(1).address() + 24, 1.5f);
    for (int call = 1; call <= 2; ++call) {
        c()->state_word = 4;
        HoldControllerFacing(guest(), c());
        EXPECT_EQ(int32_t(c()->state_word), 1);
        EXPECT_EQ(float(c()->held_facing), 1.5f);
        EXPECT_EQ(c()->held_facing_from_body, 1);
        EXPECT_EQ(float(c()->facing_hold_countdown), Const(cd::kConstB528));
        EXPECT_EQ(cues_.count(sc::kFireLiveCue2), call);
        EXPECT_EQ(cues_.count(sc::kFireMatchCue05), call);
    }

    // The ball shares the body's y of 1, so the vectors are (0, 0), with the body right on the
    // ball, and (-5, 0). Sine fills x and cosine y, so angle 0 points along y.
    for (float bx : {2.0f, -3.0f}) {
        SetBall(bx, 1.0f);
        c()->state_word = 6;
        FaceControllerTowardBall(guest(), c());
        const float a = Heading(bx - 2.0f, 0.0f);
        EXPECT_EQ(float(c()->held_facing), a) << bx;
        EXPECT_EQ(float(c()->facing[0]), CrtSin(a));
        EXPECT_EQ(float(c()->facing[1]), CrtCos(a));
        EXPECT_EQ(int32_t(c()->facing_sector), DirectionSectorOf(CrtSin(a), CrtCos(a)));
        EXPECT_EQ(c()->held_facing_from_body, 0);
        EXPECT_EQ(float(c()->facing_hold_countdown), Const(cd::kBallFacingTime));
        EXPECT_EQ(int32_t(c()->state_word), 6);
    }
}

}  // namespace
