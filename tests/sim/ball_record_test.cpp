// The ball record: reset, release, hand-over, placement and the lookups of
// the players it names.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "generated/default/sim/ball.h"
#include "tests/support/sim_match_world.h"

namespace {

using namespace title;

// Checks the ball functions byte by byte: a test fills the record with a pattern, takes a copy,
// makes one call and compares. This also catches writes to fields that no assertion names.
class BallRecordTest : public test::SimMatchWorld {
  protected:
    std::vector<uint8_t> BallBytes() {
        const uint8_t* p = GuestToHost(ball().address());
        return {p, p + sizeof(Ball)};
    }
    // Every byte of a pattern-filled ball, except those at the given ranges, stays.
    void ExpectOnlyChanged(const std::vector<uint8_t>& before,
                           std::vector<std::pair<uint32_t, uint32_t>> ranges) {
        const auto after = BallBytes();
        for (uint32_t i = 0; i < sizeof(Ball); ++i) {
            bool named = false;
            // Each range is an offset and a size, so {20, 12} covers bytes 20 to 31. Bytes inside
            // a range are merely allowed to change; their new values need their own checks.
            for (auto [offset, size] : ranges) named = named || (i >= offset && i < offset + size);
            if (!named) {
                EXPECT_EQ(after[i], before[i]) << "byte " << i;
            }
        }
    }
    void FillBall() {
        // The ball functions follow these record addresses, so the address is saved before the
        // fill and written back to both fields. Left as pattern bytes, it would lead to unrelated
        // memory.
        const uint32_t state = ball()->position_record;
        std::memset(GuestToHost(ball().address()), 0x5c, sizeof(Ball));
        ball()->position_record = state;
        ball()->motion_record = state;
        for (auto& v : ball()->velocity) v = 2.5f;
    }
};

TEST_F(BallRecordTest, ReleasingAFreeBallChangesOnlyItsHolderFields) {
    FillBall();
    ball()->holder_slot = -1;
    const auto before = BallBytes();
    ReleaseBall(guest(), ball());
    // The four ranges are the holder, the carried steps, the receiver and the follow-up byte.
    // Velocity is not among them: a ball that nobody holds keeps moving when it is released.
    ExpectOnlyChanged(before, {{8, 4}, {16, 4}, {32, 4}, {36, 1}});
    EXPECT_EQ(int32_t(ball()->holder_slot), -1);
    EXPECT_EQ(int32_t(ball()->carried_steps), 0);
    EXPECT_EQ(int32_t(ball()->receiver_slot), -1);
    EXPECT_EQ(ball()->catch_follow_up, 0);
}

TEST_F(BallRecordTest, ReleasingAHeldBallClearsTheHolderAndStopsTheBall) {
    FillBall();
    ball()->holder_slot = 3;
    ball()->last_slot = 3;
    // The ball's holder index was written directly, so the matching flags on the player and the
    // controller have to be raised by hand for the release to have something to clear.
    SlotPlayer(3)->holds_ball = 1;
    SlotController(3)->holds_ball = 1;
    const auto before = BallBytes();
    ReleaseBall(guest(), ball());
    // The added range {20, 12} is the velocity, which is zeroed only when there was a holder. The
    // last holder is left out, so slot 3 has to survive the release.
    ExpectOnlyChanged(before, {{8, 4}, {16, 4}, {20, 12}, {32, 4}, {36, 1}});
    EXPECT_EQ(SlotPlayer(3)->holds_ball, 0);
    EXPECT_EQ(SlotController(3)->holds_ball, 0);
    for (auto& v : ball()->velocity) EXPECT_EQ(float(v), 0.0f);
    EXPECT_EQ(int32_t(ball()->last_slot), 3);
}

// A reset forgets the four slots but not the motion: velocity and the last shot roll carry over.
// Code that needs a ball at rest cannot rely on the reset for it.
TEST_F(BallRecordTest, ResetKeepsTheVelocityAndTheLastRoll) {
    FillBall();
    ball()->roll_success = 1;
    ball()->roll_chance = 0.75f;
    ResetBall(guest(), ball());
    for (int32_t slot : {int32_t(ball()->holder_slot), int32_t(ball()->last_slot),
                         int32_t(ball()->receiver_slot), int32_t(ball()->passer_slot)}) {
        EXPECT_EQ(slot, -1);
    }
    EXPECT_EQ(float(ball()->velocity[1]), 2.5f);
    EXPECT_EQ(ball()->roll_success, 1);
    EXPECT_EQ(float(ball()->roll_chance), 0.75f);
    EXPECT_EQ(float(ball()->flight_time), 0.0f);
    EXPECT_EQ(ball()->byte64, 0);
}

TEST_F(BallRecordTest, GivingTheBallMakesHolderAndLastHolderAndPlacesIt) {
    // The pattern leaves in_flight and thrown nonzero, so the zeros expected below prove that the
    // call writes them.
    FillBall();
    ball()->passer_slot = 4;
    Pose(7)->position[0] = -6.0f;
    GiveBallToPlayer(guest(), ball(), SlotPlayer(7));
    EXPECT_EQ(int32_t(ball()->holder_slot), 7);
    EXPECT_EQ(int32_t(ball()->last_slot), 7);
    EXPECT_EQ(int32_t(ball()->passer_slot), 4);
    EXPECT_EQ(int32_t(ball()->receiver_slot), -1);
    EXPECT_EQ(ball()->in_flight, 0);
    EXPECT_EQ(ball()->thrown, 0);
    EXPECT_EQ(float(ball()->launch_parameter), 0.0f);
    EXPECT_EQ(SlotPlayer(7)->holds_ball, 1);
    EXPECT_EQ(GetBallHolder(guest(), ball()), SlotPlayer(7).address());
    // The ball takes its position from the new holder's pose, which was moved to x = -6 before the
    // call.
    EXPECT_EQ(float(ball_state()->position[0]), -6.0f);
}

// Fields get distinct values first so that a blanket clear would show. Placement drops
// has_receiver but leaves the old receiver_position, so that position means nothing unless the
// flag is set.
TEST_F(BallRecordTest, PlacementKeepsTheFieldsItDoesNotSet) {
    ball_state()->predicted[1] = 4.0f;
    ball_state()->free_in_play = 1;
    ball_state()->receiver_position[2] = 9.0f;
    ball_state()->has_receiver = 1;
    ball_state()->velocity[0] = 3.0f;
    const auto before = BallBytes();
    PlaceBallAt(guest(), ball(), Point(1, 2, 3));
    EXPECT_EQ(BallBytes(), before);  // the Ball itself is unchanged
    EXPECT_EQ(float(ball_state()->position[2]), 3.0f);
    EXPECT_EQ(float(ball_state()->velocity[0]), 0.0f);
    EXPECT_EQ(int32_t(ball_state()->presentation_mode), 6);
    EXPECT_EQ(ball_state()->has_receiver, 0);
    EXPECT_EQ(float(ball_state()->predicted[1]), 4.0f);
    EXPECT_EQ(ball_state()->free_in_play, 1);
    EXPECT_EQ(float(ball_state()->receiver_position[2]), 9.0f);
    // The first word of the ball holds the guest address of its state record, and placement must
    // keep that link.
    EXPECT_EQ(Deref(guest(), GuestPtr<be<uint32_t>>(ball().address())), ball_state().address());
}

// An index from data names a player only when it lies in 0..9.
TEST_F(BallRecordTest, LookupsNameAPlayerOnlyForSlotsZeroToNine) {
    struct Case {
        int32_t index;
        int expected_slot;  // -1: none
    };
    // The cases sit on both sides of each limit, plus an index far outside the table. An index out
    // of range has to give address 0, not an address computed past the last player.
    for (const Case k : {Case{-1, -1}, Case{0, 0}, Case{9, 9}, Case{10, -1}, Case{0x40000, -1}}) {
        ball()->holder_slot = k.index;
        ball()->last_slot = k.index;
        ball()->receiver_slot = k.index;
        const uint32_t expected = k.expected_slot < 0 ? 0 : SlotPlayer(k.expected_slot).address();
        EXPECT_EQ(GetBallHolder(guest(), ball()), expected) << k.index;
        EXPECT_EQ(GetPlayerAt12(guest(), ball()), expected) << k.index;
        EXPECT_EQ(GetPlayerAt32(guest(), ball()), expected) << k.index;
    }
    ball()->holder_slot = 12;
    ReleaseBall(guest(), ball());  // a holder index past the slots is let go without a player
    EXPECT_EQ(int32_t(ball()->holder_slot), -1);
}

}  // namespace
