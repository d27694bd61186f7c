// The ball holder's drive: who it acts for, the planned shot, the pass to the
// first teammate in code 15, and the weighted lane draw with its fallback.

#include "generated/default/snapshots/ball_holder_step.h"

#include <gtest/gtest.h>

#include "tests/snapshots/action_method_world.h"

namespace {

using namespace title;

class BallHolderTest : public test::MethodWorld {
  protected:
    BallHolderTest() {
        state_ = StateOf(0, 14);
        handler()->float172[1] = 100.0f;  // held too long to count as open
    }
    void Step() { StepBallHolder(guest(), state_); }
    float TargetY() const { return fakes().targets.back().y; }

    GuestPtr<PlayerActionState> state_;
};

TEST_F(BallHolderTest, APlayerWhoDoesNotHoldTheBallIsLeftAlone) {
    const auto other = StateOf(1, 14);
    SlotPlayer(1)->wait_steps = 2;
    SlotPlayer(1)->shot_countdown = 3;
    action_fields::MoveTimerOf(SlotPlayer(1)) = -1.0f;
    StepBallHolder(guest(), other);
    EXPECT_TRUE(fakes().log.empty());
    EXPECT_EQ(int32_t(SlotPlayer(1)->wait_steps), 2);
    EXPECT_EQ(int32_t(SlotPlayer(1)->shot_countdown), 3);
    EXPECT_EQ(float(action_fields::MoveTimerOf(SlotPlayer(1))), -1.0f);
}

TEST_F(BallHolderTest, APlannedShotIsReleasedOnlyWhileTheBallIsHeld) {
    for (const uint8_t holds : {1, 0}) {
        fakes() = {};
        handler()->holds_ball = holds;
        handler()->shot_countdown = 1;
        Step();
        EXPECT_EQ(int32_t(handler()->shot_countdown), 0);
        if (holds) {
            EXPECT_EQ(fakes().log, (std::vector<std::string>{"shot", "action+enter"}));
            EXPECT_EQ(fakes().action_code, 1);
        } else {
            EXPECT_TRUE(fakes().log.empty());
        }
    }
}

TEST_F(BallHolderTest, OnlyTheFirstTeammateInCode15IsOfferedThePass) {
    Place(0, 2.0f, -4.0f);
    Place(5, 2.5f, -4.0f);  // presses the holder and the teammate of slot 1
    Place(2, 8.0f, 4.0f);   // free
    struct Case {
        int32_t slot1_code;
        bool passes;
    };
    for (const Case c : {Case{15, false}, Case{0, true}}) {
        fakes() = {};
        SlotPlayer(1)->action_code = c.slot1_code;
        SlotPlayer(2)->action_code = 15;
        Step();
        EXPECT_EQ(fakes().Count("pass"), c.passes ? 1 : 0) << c.slot1_code;
        if (c.passes) {
            EXPECT_EQ(fakes().pass_receiver, SlotPlayer(2).address());
            EXPECT_EQ(fakes().log.back(), "pass");
        } else {
            EXPECT_EQ(fakes().Count("target"), 1);
        }
    }
}

TEST_F(BallHolderTest, WithNobodyAheadOnTheMiddleLineDrawsReachEveryLane) {
    Place(0, 2.0f, 0.0f);
    struct Case {
        uint32_t draw;
        float y;
    };
    for (const Case c : {Case{0, 1.5f}, Case{500, 0.0f}, Case{999, -1.5f}}) {
        fakes() = {};
        action_fields::MoveTimerOf(handler()) = 0.0f;
        Queue({c.draw});
        Step();
        ASSERT_EQ(fakes().targets.size(), 1u) << c.draw;
        EXPECT_EQ(TargetY(), c.y) << c.draw;
        EXPECT_EQ(fakes().targets.back().x, 3.5f);
        EXPECT_EQ(float(action_fields::MoveTimerOf(handler())), 0.5f);
    }
}

// One opponent near the holder, in the middle lane's slope when ahead: it
// shrinks that lane only when it stands strictly ahead in the attack frame.
TEST_F(BallHolderTest, OnlyOpponentsStrictlyAheadWeighTheLanes) {
    struct Case {
        float x, y, attack;
        float lane_y;
    };
    const Case cases[] = {
        {2.5f, 0.1f, 1.0f, -1.5f},   // ahead: the middle lane shrinks, the draw lands in lane 2
        {2.0f, 1.0f, 1.0f, 0.0f},    // level with the holder
        {1.0f, 0.1f, 1.0f, 0.0f},    // behind
        {1.5f, 0.1f, -1.0f, -1.5f},  // ahead when side 0 attacks the other way
    };
    for (const Case& c : cases) {
        fakes() = {};
        match()->attack_direction = c.attack;
        Place(0, 2.0f, 0.0f);
        Place(5, c.x, c.y);
        action_fields::MoveTimerOf(handler()) = 0.0f;
        Queue({600});
        Step();
        ASSERT_EQ(fakes().targets.size(), 1u);
        EXPECT_EQ(TargetY(), c.lane_y) << c.x << "," << c.y;
    }
}

TEST_F(BallHolderTest, WhenTheDrawFindsNoLaneTheHolderDrivesStraightOn) {
    struct Case {
        float lane_full, y, target_y;
    };
    // All scores zero; a side-line factor so negative the total is too.
    for (const Case c : {Case{0.0f, 0.0f, 0.0f}, Case{1.0f, 30.0f, 6.5f}}) {
        fakes() = {};
        ClearReports();
        StoreF32(action_method_data::kLaneFull, c.lane_full);
        Place(0, 2.0f, c.y);
        action_fields::MoveTimerOf(handler()) = 0.0f;
        Queue({500});
        Step();
        ASSERT_EQ(fakes().targets.size(), 1u);
        EXPECT_EQ(TargetY(), c.target_y);
        EXPECT_EQ(ReportCount(), 1u);
    }
}

TEST_F(BallHolderTest, AnOpponentCloseInClearsTheOpenFlagAndForcesTheLaneChoice) {
    Place(0, 2.0f, 0.0f);
    Place(5, 2.0f, -1.0f);
    action_fields::OpenFlagOf(handler()) = 1;
    action_fields::MoveTimerOf(handler()) = 0.75f;
    Queue({500});
    Step();
    EXPECT_EQ(action_fields::OpenFlagOf(handler()), 0);
    EXPECT_EQ(fakes().Count("target"), 1);
}

TEST_F(BallHolderTest, TheMoveTimerResetKeepsOnlyValuesInItsRange) {
    for (const auto& [before, after] :
         {std::pair{0.5f, 0.5f}, std::pair{1.0f, 1.0f}, std::pair{1.5f, 0.0f}, std::pair{-0.25f, 0.0f}}) {
        action_fields::MoveTimerOf(handler()) = before;
        ResetBallHolderMoveTimer(guest(), state_);
        EXPECT_EQ(float(action_fields::MoveTimerOf(handler())), after) << before;
    }
}

}  // namespace
