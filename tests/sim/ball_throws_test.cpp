// Throws toward a random player, the shot roll, ball prediction and the
// vector division, with the draws they make.

#include "generated/default/sim/ball_throws.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "generated/default/core/float_ops.h"
#include "generated/default/sim/play_data.h"
#include "generated/default/sim/sim_calls.h"
#include "tests/support/scripted_random.h"
#include "tests/support/sim_match_world.h"

namespace {

using namespace title;
namespace pd = title::play_data;
namespace sc = title::sim_calls;

struct ThrowLog {
    std::vector<int32_t> cue_selectors;
    std::vector<uint32_t> play_state_changes;
};
ThrowLog& Throws() {
    static ThrowLog log;
    return log;
}
void ThrowCue(Guest&, int32_t selector) { Throws().cue_selectors.push_back(selector); }
void ThrowPlayStateChange(Guest&, uint32_t play_state) { Throws().play_state_changes.push_back(play_state); }

// Fixture that replaces the game's random source with a scripted one. Queued numbers are used in
// order, so each test fixes both the values drawn and how many draws are made. Two outgoing calls
// are redirected to the log.
class ThrowTest : public test::SimMatchWorld {
  protected:
    ThrowTest() : random_(base()) {
        Throws() = {};
        Patch(sc::kChooseAndFireMatchCue, &TranslatedEntry<&ThrowCue>);
        Patch(sc::kApplyPlayStateChange, &TranslatedEntry<&ThrowPlayStateChange>);
        StoreF32(pd::kArcFactor, 0.5f);
        StoreF32(pd::kReboundSpeedStep, 0.001f);
        StoreF32(pd::kConst1590, 2.0f);
        StoreF32(pd::kLobSpeed, 0.25f);
        StoreF32(pd::kLobRise, 0.125f);
        StoreF32(pd::kHeadingAxisPos, 100.0f);
        StoreF32(pd::kPredictTimeScale, 2.0f);
        StoreF32(pd::kPredictDrop, -0.5f);
        // The players start one unit from the ball along x, too close for the loose-ball throw, so
        // a test has to move a player away to make it an acceptable target.
        for (int i = 0; i < 10; ++i) Place(i, 1.0f, 1.0f);
        ball_state()->position[2] = 1.0f;
    }
    void Place(int slot, float x, float y) {
        Pose(slot)->position[0] = x;
        Pose(slot)->position[1] = y;
    }
    void SetVelocity(float x, float y, float h) {
        ball()->velocity[0] = x;
        ball()->velocity[1] = y;
        ball()->velocity[2] = h;
    }
    test::ScriptedRandom random_;
};

TEST_F(ThrowTest, ReboundDrawsTheSpeedFactorThenAnyPlayer) {
    Place(7, 6.0f, 8.0f);  // a player of the other side: any of the ten may be picked
    SetVelocity(3.0f, 4.0f, 2.0f);
    ball()->in_flight = 1;
    // The first draw sets the speed factor: 1500 leaves 500 after division by 1000, and 500 x
    // 0.001 + 0.5 = 1. The second leaves 7 after division by 10. Swapping the draws would change
    // both the factor and the target.
    random_.Queue({1500, 17});  // m = 500; slot 7
    ReboundBallToRandomPlayer(guest(), ball());
    EXPECT_EQ(random_.draws(), 2);
    const float f = MulAdd(500.0f, 0.001f, 0.5f);
    // The new planar speed is scaled by the square of the old one: (3, 4) has speed 5, so s is 25.
    // Toward (6, 8) the direction is (0.6, 0.8), which gives 15 and 20, while the height speed
    // turns from 2 to -2.
    const float s = 25.0f;  // the old planar speed squared
    EXPECT_EQ(float(ball()->velocity[0]), (0.6f * s) * f);
    EXPECT_EQ(float(ball()->velocity[1]), f * (0.8f * s));
    EXPECT_EQ(float(ball()->velocity[2]), -(2.0f * f));
    EXPECT_EQ(ball()->in_flight, 0);
    EXPECT_EQ(ball()->thrown, 1);
    EXPECT_EQ(Throws().cue_selectors, std::vector<int32_t>{0});
}

// The squared planar speed is 0, so the direction toward slot 3 adds nothing. A draw of 0 gives
// the factor 0.5, and the fall of -1 becomes a rise of 0.5.
TEST_F(ThrowTest, ReboundOfABallWithoutHorizontalSpeedOnlyTurnsTheHeightSpeed) {
    Place(3, 4.0f, 0.0f);
    SetVelocity(0.0f, 0.0f, -1.0f);
    random_.Queue({0, 3});
    ReboundBallToRandomPlayer(guest(), ball());
    EXPECT_EQ(float(ball()->velocity[0]), 0.0f);
    EXPECT_EQ(float(ball()->velocity[1]), 0.0f);
    EXPECT_EQ(float(ball()->velocity[2]), 0.5f);
}

// A pick is accepted when the player is far enough along x, but the search is bounded. The
// twentieth pick is no longer tested, and a twenty-first replaces it and is used as it comes. So
// slot 5 on the twentieth draw is passed over, while on the twenty-first it is taken.
TEST_F(ThrowTest, LooseBallGoesToTheFirstPlayerFarEnoughAlongX) {
    Place(5, 6.0f, 8.0f);  // far along x; every other player is 1 away
    struct Case {
        const char* name;
        int rejected;  // picks of slot 0 before slot 5
        int draws;
        bool to_far;  // the throw heads for slot 5
    };
    const Case cases[] = {
        {"first pick", 0, 1, true},
        {"ninth pick", 8, 9, true},
        {"twentieth pick: one more, untested", 19, 21, false},
        {"none in twenty", 20, 21, true},
    };
    for (const Case& k : cases) {
        random_.ResetCount();
        Throws().play_state_changes.clear();
        for (int i = 0; i < k.rejected; ++i) random_.Queue({0});
        random_.Queue({5});
        // The twenty-first draw needs a number of its own here. Slot 0 makes the final target
        // differ from the slot 5 that was just passed over.
        if (k.rejected == 19) random_.Queue({0});
        SendBallToRandomPlayer(guest(), ball());
        EXPECT_EQ(random_.draws(), k.draws) << k.name;
        // Slot 5 at (6, 8) gives an x share of 0.6, and a player at (1, 1) gives the square root
        // of 0.5, about 0.707. Times the lob speed of 0.25 that is 0.15 against 0.177, far enough
        // apart to tell the targets.
        const float ux = k.to_far ? 0.6f : std::sqrt(0.5f);
        EXPECT_NEAR(float(ball()->velocity[0]), ux * 0.25f, 1e-6f) << k.name;
        EXPECT_EQ(float(ball()->velocity[2]), 0.125f) << k.name;
        EXPECT_EQ(ball()->thrown, 1) << k.name;
        EXPECT_EQ(Throws().play_state_changes, std::vector<uint32_t>{play_state().address()}) << k.name;
    }
}

// The roll succeeds when the draw modulo 100 is below the chance times 100. The comparison is
// strict: 250 leaves 50, which fails at chance 0.5, and 99 fails at 0.99.
TEST_F(ThrowTest, ShotRollDrawsOnceAgainstTheScaledChance) {
    struct Case {
        uint32_t draw;
        float chance;
        uint8_t expected;
    };
    const Case cases[] = {
        {0, 0.0f, 0},  {100, 0.0f, 0},                    // chance 0 never succeeds
        {49, 0.5f, 1}, {150, 0.5f, 0},   {250, 0.5f, 0},  // draw mod 100 below 50
        {99, 1.0f, 1}, {199, 0.995f, 1}, {99, 0.99f, 0},  // scaled above 99 always succeeds
    };
    for (const Case& k : cases) {
        random_.ResetCount();
        random_.Queue({k.draw});
        RollShotSuccess(guest(), ball(), k.chance);
        // One number is drawn even when the chance is 0 or 1 and the result is already certain.
        // Skipping it would shift the later draws in the sequence.
        EXPECT_EQ(random_.draws(), 1);
        EXPECT_EQ(ball()->roll_success, k.expected) << k.draw << " " << k.chance;
        EXPECT_EQ(float(ball()->roll_chance), k.chance);
    }
}

TEST_F(ThrowTest, PredictionFliesAFreeBallAndKeepsAHeldOne) {
    ball_state()->position[0] = 1.0f;
    ball_state()->position[1] = 2.0f;
    ball_state()->position[2] = 3.0f;
    SetVelocity(0.5f, -0.25f, 1.0f);
    const GuestPtr<be<float>> out = Point(0.0f, 0.0f, 0.0f);
    ball()->holder_slot = -1;
    EXPECT_EQ(PredictBallPosition(guest(), out, ball(), 1.5f), out.address());
    // The lookahead of 1.5 is doubled by the time scale to 3. The position becomes 1 + 0.5 x 3 =
    // 2.5 and 2 - 0.25 x 3 = 1.25, with height 3 + 3 - 0.5 x 9 = 1.5.
    const float t = 3.0f;
    EXPECT_EQ(float(out[0]), 2.5f);
    EXPECT_EQ(float(out[1]), 1.25f);
    EXPECT_EQ(float(out[2]), 3.0f + (1.0f * t + -0.5f * (t * t)));

    // A held ball is not flown: the velocity is still set and the lookahead is long, yet the
    // current position comes back.
    ball()->holder_slot = 4;
    PredictBallPosition(guest(), out, ball(), 100.0f);
    EXPECT_EQ(float(out[0]), 1.0f);
    EXPECT_EQ(float(out[1]), 2.0f);
    EXPECT_EQ(float(out[2]), 3.0f);
}

// The height has to be strictly below 0.5, so a ball exactly at the limit is not low. A height
// that is not a number fails the comparison and also gives 0, and a held ball gives 0 at any
// height.
TEST_F(ThrowTest, LowLooseBallIsFreeAndBelowTheArcFactor) {
    struct Case {
        int32_t holder;
        float height;
        uint32_t expected;
    };
    const Case cases[] = {
        {-1, 0.25f, 1},
        {-1, 0.5f, 0},
        {-1, 2.0f, 0},
        {3, 0.25f, 0},
        {-1, std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const Case& k : cases) {
        ball()->holder_slot = k.holder;
        ball_state()->position[2] = k.height;
        EXPECT_EQ(IsLooseBallLow(guest(), ball()), k.expected) << k.holder << " " << k.height;
    }
}

TEST_F(ThrowTest, VectorDivisionScalesByTheReciprocalAndRefusesZero) {
    const GuestPtr<be<float>> v = Point(3.0f, -6.0f, 1.5f);
    const GuestPtr<be<float>> out = Point(9.0f, 9.0f, 9.0f);
    // The divisor is read through a pointer to a single float, the first component of this point.
    DivideVector3(guest(), out, v, Point(3.0f, 0.0f, 0.0f));
    // The function multiplies by a rounded reciprocal instead of dividing each component. The
    // expected values do the same, since a direct division could differ in the last bit.
    const float q = 1.0f / 3.0f;
    EXPECT_EQ(float(out[0]), 3.0f * q);
    EXPECT_EQ(float(out[1]), -6.0f * q);
    EXPECT_EQ(float(out[2]), 1.5f * q);
    EXPECT_EQ(ReportCount(), 0u);

    // Source and destination are the same vector, so each component has to be read before it is
    // overwritten. Dividing by 0.5 doubles them to 6, -12 and 3.
    DivideVector3(guest(), v, v, Point(0.5f, 0.0f, 0.0f));  // in place
    EXPECT_EQ(float(v[0]), 6.0f);
    EXPECT_EQ(float(v[1]), -12.0f);
    EXPECT_EQ(float(v[2]), 3.0f);

    // A zero divisor writes zeros over the earlier result and adds one report, so the output never
    // holds an infinity or a stale value.
    DivideVector3(guest(), out, v, Point(0.0f, 0.0f, 0.0f));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(float(out[i]), 0.0f);
    EXPECT_EQ(ReportCount(), 1u);
}

}  // namespace
