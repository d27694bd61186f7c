// Wander: its hand-over to the ball handler, its draws and the cap on
// candidates. Ball-side follow: the x band, the lagging y target and its
// starting value.

#include "generated/default/snapshots/wander_follow.h"

#include <gtest/gtest.h>

#include "tests/snapshots/action_method_world.h"

namespace {

using namespace title;

class WanderTest : public test::MethodWorld {
  protected:
    WanderTest() {
        state_ = StateOf(1, 1);
        SlotPlayer(1)->holds_ball = 0;
    }
    GuestPtr<Player> owner() { return SlotPlayer(1); }
    void Step() { StepWander(guest(), state_); }

    GuestPtr<PlayerActionState> state_;
};

TEST_F(WanderTest, HoldingTheBallSwitchesToTheBallHandlerEvenWhileWaiting) {
    owner()->holds_ball = 1;
    owner()->wait_steps = 3;
    Step();
    EXPECT_EQ(fakes().log, (std::vector<std::string>{"action+enter"}));
    EXPECT_EQ(fakes().action_code, 6);
    EXPECT_EQ(int32_t(owner()->wait_steps), 3);
}

TEST_F(WanderTest, EachCandidateTakesTwoDrawsAndTheCountdownOne) {
    ClearWanderCounters(guest(), state_);
    // y = (0 x 0.001 - 1) x 7 = -7 lies below the bottom: rejected. Then
    // x = -2 + 0.5 x 10 = 3, y = (1.5 - 1) x 7 = 3.5: accepted.
    Queue({100, 0, 500, 1500, 39});
    Step();
    EXPECT_EQ(fakes().Count("draw"), 5);
    ASSERT_EQ(fakes().targets.size(), 1u);
    EXPECT_EQ(fakes().targets[0].x, 3.0f);
    EXPECT_FLOAT_EQ(fakes().targets[0].y, 3.5f);
    EXPECT_EQ(fakes().targets[0].height, 0.0f);
    EXPECT_EQ(float(owner()->routine_timer), 49.0f);

    // The next 49 steps only count down.
    for (int i = 0; i < 49; ++i) Step();
    EXPECT_EQ(fakes().Count("draw"), 5);
    EXPECT_EQ(float(owner()->routine_timer), 0.0f);
}

TEST_F(WanderTest, TheWanderPointIsTurnedIntoACourtXByTheAttackDirection) {
    match()->attack_direction = -1.0f;
    Queue({500, 1500, 0});
    Step();
    ASSERT_EQ(fakes().targets.size(), 1u);
    EXPECT_EQ(fakes().targets[0].x, -3.0f);
    EXPECT_EQ(float(owner()->routine_timer), 30.0f);
}

TEST_F(WanderTest, ARegionWithoutPointsKeepsTheOldTargetAndRestartsTheCountdown) {
    StoreF32(action_method_data::kWanderYTop, -10.0f);
    Step();
    EXPECT_TRUE(fakes().targets.empty());
    EXPECT_EQ(fakes().Count("draw"), 2 * wander::kMaxCandidates + 1);
    EXPECT_GE(float(owner()->routine_timer), 30.0f);
    EXPECT_LE(float(owner()->routine_timer), 49.0f);
}

class FollowTest : public test::MethodWorld {
  protected:
    FollowTest() {
        state_ = StateOf(1, 4);
        Place(1, 0.0f, 0.0f);
    }
    GuestPtr<Player> owner() { return SlotPlayer(1); }
    void PutBall(float x, float y) {
        BallAt()[0] = x;
        BallAt()[1] = y;
    }
    void Step() { StepBallSideFollow(guest(), state_); }

    GuestPtr<PlayerActionState> state_;
};

TEST_F(FollowTest, EntryStartsTheYTargetOnTheFarSideOfTheBall) {
    for (const auto& [ball_y, start] :
         {std::pair{0.0f, 2.0f}, std::pair{0.5f, -2.0f}, std::pair{-0.5f, 2.0f}}) {
        PutBall(0.0f, ball_y);
        action_fields::MoveTimerOf(owner()) = 3.0f;
        InitBallSideFollow(guest(), state_);
        EXPECT_EQ(float(action_fields::MoveTargetOf(owner())), start) << ball_y;
        EXPECT_EQ(float(action_fields::MoveTimerOf(owner())), 0.0f);
    }
}

// The band is 1 to 3 ahead of the ball in the attack frame; its edges
// themselves count as inside.
TEST_F(FollowTest, TheOwnerStaysInTheBandAheadOfTheBall) {
    struct Case {
        float ball_x, attack, target_x;
    };
    const Case cases[] = {
        {-3.0f, 1.0f, 0.0f}, {-1.0f, 1.0f, 0.0f}, {-3.5f, 1.0f, -3.0f},
        {-0.5f, 1.0f, 3.0f}, {3.0f, -1.0f, 0.0f}, {0.5f, -1.0f, -3.0f},
    };
    for (const Case& c : cases) {
        fakes() = {};
        match()->attack_direction = c.attack;
        PutBall(c.ball_x, 0.0f);
        action_fields::MoveTargetOf(owner()) = 0.0f;
        Step();
        ASSERT_EQ(fakes().targets.size(), 1u);
        EXPECT_EQ(fakes().targets[0].x, c.target_x) << c.ball_x << " " << c.attack;
    }
}

TEST_F(FollowTest, TheYTargetTrailsTheBallAndHoldsBetweenTheLines) {
    struct Case {
        float ball_y, before, after, target_y;
    };
    const Case cases[] = {
        {5.0f, 0.0f, 3.0f, 3.0f},     // above the gap: target below the ball; owner far below it
        {-5.0f, 0.0f, -3.0f, -3.0f},  // below the low line: target above the ball
        {1.0f, 2.5f, 2.5f, 3.0f},     // between: the old target stays, the owner moves up
        {1.0f, 1.5f, 1.5f, 0.0f},     // within the gap of the owner: no y move
    };
    for (const Case& c : cases) {
        fakes() = {};
        PutBall(-2.0f, c.ball_y);
        action_fields::MoveTargetOf(owner()) = c.before;
        Step();
        EXPECT_EQ(float(action_fields::MoveTargetOf(owner())), c.after) << c.ball_y;
        ASSERT_EQ(fakes().targets.size(), 1u);
        EXPECT_EQ(fakes().targets[0].y, c.target_y) << c.ball_y;
    }
}

TEST_F(FollowTest, WaitingHoldsAStepThenTheTimerRunsOnEveryStep) {
    owner()->wait_steps = 1;
    action_fields::MoveTimerOf(owner()) = 0.1f;
    Step();
    EXPECT_EQ(int32_t(owner()->wait_steps), 0);
    EXPECT_TRUE(fakes().targets.empty());
    Step();
    EXPECT_EQ(float(action_fields::MoveTimerOf(owner())), 0.5f);  // ran out and reloaded
    EXPECT_EQ(fakes().targets.size(), 1u);
}

}  // namespace
