// The jump of a player without the ball: whether it starts, the case that
// picks its target, and the pull of a far target to one step's reach.

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/sim_match_world.h"

namespace {

using namespace title;

// Calls the guest routine that starts a jump for slot 6 and checks which of two jump entries it
// reaches and with what target point. The fixture replaces both entries and the prediction
// routine, so a jump only leaves a log record and a test chooses the predicted point. Reset brings
// the players, controllers and ball back to a neutral state; a case then changes what it needs and
// calls Jump. The first test expects no record at all, the second exactly one.
constexpr uint32_t kStartPlayerJump = 0x82096940;
constexpr int kJumper = 6;
constexpr int kLastHolder = 0;

struct JumpCall {
    int state = 0;  // 5 jump toward, 14 reset to position
    float target[3] = {};
    uint32_t flag = 0;
};
struct JumpLog {
    std::vector<JumpCall> calls;
    // The point that the prediction fake hands out. A case has to fill it before the jump starts.
    float predicted[3] = {};
};
JumpLog& Jumps() {
    static JumpLog log;
    return log;
}
// The point arrives as a guest address of three consecutive floats. They are copied at the time of
// the call, so later writes to that memory cannot change the record.
JumpCall JumpRecord(int state, uint32_t point, uint32_t flag) {
    JumpCall call;
    call.state = state;
    for (int i = 0; i < 3; ++i) call.target[i] = LoadF32(point + 4 * uint32_t(i));
    call.flag = flag;
    return call;
}
void JumpToward(Guest&, uint32_t, uint32_t point) { Jumps().calls.push_back(JumpRecord(5, point, 0)); }
void JumpReset(Guest&, uint32_t, uint32_t point, uint32_t flag) {
    Jumps().calls.push_back(JumpRecord(14, point, flag));
}
uint32_t JumpPredict(Guest&, uint32_t out, uint32_t, float) {
    for (int i = 0; i < 3; ++i) StoreF32(out + 4 * uint32_t(i), Jumps().predicted[i]);
    return 1;
}

class PlayerJumpTest : public test::SimMatchWorld {
  protected:
    PlayerJumpTest() {
        Jumps() = {};
        Patch(0x820c38b0, &TranslatedEntry<&JumpToward>);
        Patch(0x820c3978, &TranslatedEntry<&JumpReset>);
        Patch(0x8209c920, &TranslatedEntry<&JumpPredict>);
        match()->attack_direction = 1.0f;  // basket point (12.6, 0, 0)
        Reset();
    }
    // Clears the calls but not the predicted point, which is why the target test writes that point
    // again for every case.
    void Reset() {
        Jumps().calls.clear();
        play_state()->phase = 3;
        for (int i = 0; i < 10; ++i) {
            SlotPlayer(i)->holds_ball = 0;
            SlotPlayer(i)->action_code = 1;
            SlotController(i)->state_word = 1;
            SlotController(i)->action_flag = 0;
            SlotController(i)->state8_countdown = 0.0f;
            // Lines the players up at x -10, from y -6.0 to 4.8 in steps of 1.2, far from the
            // basket at x 12.6, so those a case does not place stay out of the way.
            Place(i, -10.0f, -6.0f + 1.2f * float(i), 0.0f);
        }
        // Nobody holds the ball, yet the last holder is known. A jump needs that last holder, as
        // the final row of the first test shows.
        ball()->holder_slot = -1;
        ball()->last_slot = kLastHolder;
        ball()->thrown = 0;
    }
    void Place(int slot, float x, float y, float height) {
        Pose(slot)->position[0] = x;
        Pose(slot)->position[1] = y;
        Pose(slot)->position[2] = height;
    }
    void BallAt(float x, float y) {
        ball_state()->position[0] = x;
        ball_state()->position[1] = y;
        ball_state()->position[2] = 0.0f;
    }
    void Jump(uint32_t mode) { CallGuest(guest(), kStartPlayerJump, SlotPlayer(kJumper).address(), mode); }
};

TEST_F(PlayerJumpTest, OnlyAPlayerOnTheFloorWithoutTheBallInLivePlayJumps) {
    struct Case {
        const char* name;
        int phase, action_code;
        float height;
        uint8_t holds_ball, action_flag;
        int32_t last_slot, holder_slot;
    };
    // Each row breaks one condition for a jump and keeps the others at the values set by Reset.
    // The last row names a current holder but no last holder, and that is not enough.
    const Case cases[] = {
        {"not live play", 4, 1, 0.0f, 0, 0, kLastHolder, -1},
        {"action code 12", 3, 12, 0.0f, 0, 0, kLastHolder, -1},
        {"airborne", 3, 1, 0.5f, 0, 0, kLastHolder, -1},
        {"holding the ball", 3, 1, 0.0f, 1, 0, kLastHolder, -1},
        {"a timed action holds him", 3, 1, 0.0f, 0, 1, kLastHolder, -1},
        {"no last holder though the ball is held", 3, 1, 0.0f, 0, 0, -1, kLastHolder},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        play_state()->phase = c.phase;
        SlotPlayer(kJumper)->action_code = c.action_code;
        Place(kJumper, 5.0f, 0.0f, c.height);
        SlotPlayer(kJumper)->holds_ball = c.holds_ball;
        SlotController(kJumper)->action_flag = c.action_flag;
        ball()->last_slot = c.last_slot;
        ball()->holder_slot = c.holder_slot;
        Jump(0);
        EXPECT_TRUE(Jumps().calls.empty());
    }
}

TEST_F(PlayerJumpTest, TheCaseChoosesTheTargetAndAFarTargetIsPulledIn) {
    struct Case {
        const char* name;
        uint32_t mode;
        float player[2];
        float ball[2];
        int32_t holder;     // slot, -1 none
        bool holder_timed;  // the holder's state timer runs
        uint8_t thrown;
        float predicted[3];
        int state;
        float target[3];
    };
    // The basket is at (12.6, 0) and the last holder at (11, 0), so one unit goal side of him is
    // (12, 0). A target farther than 2 units is pulled in along its line. From (10, 1) to (12, 0)
    // is 2.236 units; the factor 0.894427 gives (11.788854, 0.105573). Height counts too: from (5,
    // 0, 0) to (10, 0, 3) is 5.831 units and gives (6.714986, 0, 1.028992). Mode 1 replaces the
    // target by the basket, so a player at x 5 gets x 7.
    const Case cases[] = {
        {"a holder: in place", 0, {5, 0}, {5, 0}, kLastHolder, false, 0, {}, 5, {5, 0, 0}},
        {"goal side: one unit from the last holder", 0, {10, 0}, {5, 0}, -1, false, 0, {}, 5, {12, 0, 0}},
        {"a timed holder leaves it to the distances",
         0,
         {10, 0},
         {5, 0},
         kLastHolder,
         true,
         0,
         {},
         5,
         {12, 0, 0}},
        {"as far as the ball is goal side",
         0,
         {10, 1},
         {10, -1},
         -1,
         false,
         1,
         {},
         5,
         {11.788854f, 0.105573f, 0}},
        {"a loose thrown ball: rebound", 0, {5, 0}, {10, 0}, -1, false, 1, {6, 0, 1}, 14, {6, 0, 1}},
        {"a far rebound point, height included",
         0,
         {5, 0},
         {10, 0},
         -1,
         false,
         1,
         {10, 0, 3},
         14,
         {6.7149859f, 0, 1.0289915f}},
        {"farther than the ball, not thrown: in place", 0, {5, 0}, {10, 0}, -1, false, 0, {}, 5, {5, 0, 0}},
        {"mode 1 in place aims at the basket", 1, {5, 0}, {5, 0}, kLastHolder, false, 0, {}, 5, {7, 0, 0}},
        {"mode 1 rebound aims at the basket", 1, {5, 0}, {10, 0}, -1, false, 1, {}, 14, {7, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        Place(kJumper, c.player[0], c.player[1], 0.0f);
        Place(kLastHolder, 11.0f, 0.0f, 0.0f);
        BallAt(c.ball[0], c.ball[1]);
        ball()->holder_slot = c.holder;
        ball()->thrown = c.thrown;
        // With state 8 and time left on its countdown, the holder no longer keeps the jumper in
        // place; the row then expects the same target as the one without a holder.
        if (c.holder_timed) {
            SlotController(kLastHolder)->state_word = 8;
            SlotController(kLastHolder)->state8_countdown = 1.0f;
        }
        for (int i = 0; i < 3; ++i) Jumps().predicted[i] = c.predicted[i];
        Jump(c.mode);
        ASSERT_EQ(Jumps().calls.size(), 1u);
        const JumpCall& call = Jumps().calls[0];
        EXPECT_EQ(call.state, c.state);
        if (c.state == 14) {
            EXPECT_EQ(call.flag, 1u);
        }
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(call.target[i], c.target[i], 1e-5f) << i;
    }
}

}  // namespace
