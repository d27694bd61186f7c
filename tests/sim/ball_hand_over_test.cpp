// Hand-overs from the holder and the stick's direction test.

#include "generated/default/sim/ball_hand_over.h"

#include <gtest/gtest.h>

#include <cmath>

#include "generated/default/sim/ball.h"
#include "generated/default/sim/play_data.h"
#include "generated/default/sim/player_action.h"
#include "tests/support/sim_match_world.h"

namespace {

using namespace title;
namespace pd = title::play_data;

// Fixture with slot 1 as passer and slot 2 as receiver. A test calls one hand-over function, then
// uses a helper to check the passer's flags, the controller's copy of them and the action code
// together, because a hand-over has to change or keep them as a set.
class HandOverTest : public test::SimMatchWorld {
  protected:
    HandOverTest() {
        match()->attack_direction = 1.0f;
        StoreF32(pd::kPassSpeed, 12.0f);
        StoreF32(pd::kRimX, 12.0f);
        StoreF32(pd::kConst16C4, 30.0f);
        for (int i = 0; i < 10; ++i) Pose(i)->position[0] = -12.0f;
        Pose(2)->position[0] = 6.0f;
        GiveBallToPlayer(guest(), ball(), passer());
        // Both bytes go up after the ball is given. byte30 is the value a pass copies into the
        // ball's catch_follow_up, and byte29 has to drop once the ball is gone.
        passer()->byte29 = 1;
        passer()->byte30 = 1;
        // Action code 5 is the marker for an untouched passer. A completed hand-over replaces it
        // with 1, so the two helpers can tell the outcomes apart.
        SetPlayerAction(guest(), passer(), 5, 1);
    }
    GuestPtr<Player> passer() { return SlotPlayer(1); }
    GuestPtr<Player> receiver() { return SlotPlayer(2); }
    void Lift(float height) { Pose(1)->position[2] = height; }
    // The passer still has the ball, its pending pass and its action.
    void ExpectPasserUntouched(const char* name) {
        EXPECT_EQ(passer()->holds_ball, 1) << name;
        EXPECT_EQ(passer()->byte29, 1) << name;
        EXPECT_EQ(passer()->byte30, 1) << name;
        EXPECT_EQ(SlotController(1)->holds_ball, 1) << name;
        EXPECT_EQ(int32_t(passer()->action_code), 5) << name;
    }
    void ExpectPasserLetGo(const char* name) {
        EXPECT_EQ(passer()->holds_ball, 0) << name;
        EXPECT_EQ(passer()->byte29, 0) << name;
        EXPECT_EQ(passer()->byte30, 0) << name;
        EXPECT_EQ(SlotController(1)->holds_ball, 0) << name;
        EXPECT_EQ(int32_t(SlotController(1)->state_word), 3) << name;
        EXPECT_EQ(int32_t(passer()->action_code), 1) << name;
    }
};

TEST_F(HandOverTest, PassToTheReceiverLaunchesAndLetsGo) {
    HandBallToReceiver(guest(), passer(), receiver());
    ExpectPasserLetGo("grounded");
    EXPECT_EQ(int32_t(ball()->receiver_slot), 2);
    EXPECT_EQ(int32_t(ball()->holder_slot), -1);
    EXPECT_EQ(ball()->catch_follow_up, 1);  // the passer's byte +30
}

// A throw-in taker who holds at his spot carries the byte that makes the catch
// of his hand-on end the restart. When play stops instead (the ball is taken
// from him), that hold is over: his next pass, in open play, must not end a
// restart that is no longer running.
TEST_F(HandOverTest, AHoldThatAStopEndsArmsNoLaterPass) {
    // Releasing the ball stands in for the stop in play. It has to clear byte30 on the holder,
    // since giving the ball back does not clean up for it: the pass below would otherwise carry a
    // stale 1 into catch_follow_up.
    ReleaseBall(guest(), ball());
    EXPECT_EQ(passer()->byte30, 0) << "the hold ended with the ball";
    GiveBallToPlayer(guest(), ball(), passer());
    HandBallToReceiver(guest(), passer(), receiver());
    EXPECT_EQ(int32_t(ball()->receiver_slot), 2);
    EXPECT_EQ(ball()->catch_follow_up, 0);
}

TEST_F(HandOverTest, AirbornePasserHandsNothingOver) {
    Lift(0.5f);
    HandBallToReceiver(guest(), passer(), receiver());
    ExpectPasserUntouched("receiver");
    // The receiver gets a running timed move, so the 0 returned next comes from the passer's
    // height of 0.5 and not from a receiver that has nothing to lead.
    SlotController(2)->random_move = 1;
    SlotController(2)->move_countdown = 100.0f;
    EXPECT_EQ(HandBallToTimedReceiver(guest(), passer(), receiver()), 0u);
    ExpectPasserUntouched("timed receiver");
    EXPECT_EQ(int32_t(ball()->holder_slot), 1);
}

TEST_F(HandOverTest, LeadPassThatIsRefusedLeavesThePasserAlone) {
    EXPECT_EQ(HandBallToTimedReceiver(guest(), passer(), receiver()), 0u);  // no timed move
    ExpectPasserUntouched("refused");
    EXPECT_EQ(int32_t(ball()->holder_slot), 1);

    // The same call succeeds once the receiver has a timed move. An answer of 1 means the ball
    // left the passer, not that slot 2 will catch it: a lead pass with no fitting step also
    // answers 1.
    SlotController(2)->random_move = 1;
    SlotController(2)->move_countdown = 100.0f;
    EXPECT_EQ(HandBallToTimedReceiver(guest(), passer(), receiver()), 1u);
    ExpectPasserLetGo("launched");
    EXPECT_EQ(int32_t(ball()->holder_slot), -1);
}

// The height that blocks the other hand-overs does not block this one. The ball goes out with no
// holder and no receiver, while the passer's flags and action stay as they were, so player and
// ball disagree after the call.
TEST_F(HandOverTest, ThrowForAnAirborneReceiverIgnoresThePasser) {
    Lift(0.5f);
    HandBallToAirborneReceiver(guest(), passer(), receiver());
    ExpectPasserUntouched("airborne");
    EXPECT_EQ(int32_t(ball()->holder_slot), -1);
    EXPECT_EQ(int32_t(ball()->receiver_slot), -1);
    EXPECT_EQ(int32_t(ball()->catch_delay), -1);
    EXPECT_EQ(ball()->catch_follow_up, 1);
}

TEST_F(HandOverTest, StickProjectionTurnsByTheImageAngle) {
    StoreF32(pd::kConst15A4, 0.5f);
    const float a = 0.25f;
    const float b = -0.75f;
    const float angle = 1.25f;
    // The turn is the angle less the stored constant: 1.25 - 0.5 = 0.75. The sine and cosine work
    // in double and the sum is narrowed once to float, which matters because the comparison is
    // exact.
    const double t = double(angle - 0.5f);
    EXPECT_EQ(ProjectStickOnAngle(guest(), 0, a, b, angle), float(std::cos(t) * b + std::sin(t) * a));
    EXPECT_EQ(ProjectStickOnAngle(guest(), 0, a, b, 0.5f), b);  // no turn: b alone
}

// The sign of s decides first: positive gives 0 and negative gives 1, whatever the court side. At
// exactly zero, y times the attacking direction decides: 3 x 1 gives 1, 3 x -1 gives 0, and y = 0
// gives 0.
TEST_F(HandOverTest, StickProjectionOnTheLineGoesByTheCourtSide) {
    struct Case {
        float s, y, direction;
        uint32_t expected;
    };
    const Case cases[] = {
        {0.5f, 3.0f, 1.0f, 0},  {-0.5f, -3.0f, 1.0f, 1}, {0.0f, 3.0f, 1.0f, 1}, {0.0f, -3.0f, 1.0f, 0},
        {0.0f, 3.0f, -1.0f, 0}, {0.0f, -3.0f, -1.0f, 1}, {0.0f, 0.0f, 1.0f, 0},
    };
    for (const Case& k : cases) {
        Pose(1)->position[1] = k.y;
        match()->attack_direction = k.direction;
        EXPECT_EQ(ClassifyStickProjection(guest(), passer(), k.s), k.expected)
            << k.s << " " << k.y << " " << k.direction;
    }
}

TEST_F(HandOverTest, VectorSetterCopiesThreeWords) {
    const GuestPtr<be<float>> v = Point(1.5f, -2.0f, 0.25f);
    // The source is passed as three 32-bit words, so the float pointer is retyped by its guest
    // address.
    SetPlayerVector104(guest(), passer(), GuestPtr<be<uint32_t>>(v.address()));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(float(passer()->float104[i]), float(v[i]));
}

}  // namespace
