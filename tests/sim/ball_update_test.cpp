// The ball's step: a dropped ball's flight, bounces and rest; the catch; the
// held ball's velocity and carried count; and the boundary tests.

#include <gtest/gtest.h>

#include <vector>

#include "generated/default/sim/ball_record.h"
#include "generated/default/sim/ball_throws.h"
#include "generated/default/sim/ball_update_data.h"
#include "generated/default/sim/play_data.h"
#include "tests/support/scripted_random.h"
#include "tests/support/sim_match_world.h"

namespace title {
// These three are declared by hand instead of through a header, so their namespace and parameter
// types have to match the definitions. If a signature changes there and not here, the test stops
// linking.
void UpdateBall(Guest& g, GuestPtr<Ball> ball);
uint32_t IsBallOutOverSideline(Guest& g, GuestPtr<Ball> ball);
uint32_t IsBallOutOverEndLine(Guest& g, GuestPtr<Ball> ball);
}  // namespace title

namespace ball_update_test {

using namespace title;
namespace bud = title::ball_update_data;

// What the patched cue and resume functions saw during a step. The player cues are kept as (code,
// player) pairs in call order, so a test can check who was named as well as how often.
struct Calls {
    int bounce_cues = 0;
    std::vector<std::pair<uint32_t, int32_t>> player_cues;
    int resumes = 0;
};
// The patched functions are plain functions with no fixture to reach, so the record sits in a
// function-local static. It outlives each test, which is why the fixture's constructor clears it.
Calls& Log() {
    static Calls calls;
    return calls;
}
void BounceCue(Guest&) { ++Log().bounce_cues; }
void PlayerCue(Guest&, uint32_t code, int32_t player) { Log().player_cues.push_back({code, player}); }
void Resume(Guest&, uint32_t) { ++Log().resumes; }
// This counter and the three below it are statics that the fixture's constructor does not clear. A
// test that reads one has to set it to zero first, or it sees counts left by earlier cases.
int& Scores() {
    static int n = 0;
    return n;
}
int& Rebounds() {
    static int n = 0;
    return n;
}
int& SideChanges() {
    static int n = 0;
    return n;
}
int& BoardCalls() {
    static int n = 0;
    return n;
}
void ScoreFake(Guest&, uint32_t, uint32_t) { ++Scores(); }
void ReboundFake(Guest&, uint32_t) { ++Rebounds(); }
void SideFake(Guest&, uint32_t) { ++SideChanges(); }
void BoardFake(Guest&, uint32_t) { ++BoardCalls(); }
void Quiet(Guest&, uint32_t) {}
// Patched in so that the step's prediction does no work of its own in most tests. The test of the
// predicted triple patches PredictBallPosition over the same address.
uint32_t NoPrediction(Guest&, uint32_t, uint32_t, float) { return 0; }
uint32_t Answer0(Guest&, uint32_t) { return 0; }

class BallUpdateTest : public test::SimMatchWorld {
  protected:
    // Every test starts from a free ball at zero velocity with nobody set to receive it. The
    // tuning values are mostly powers of two, so heights and speeds come out exact in binary and
    // the step tables can be worked out by hand.
    BallUpdateTest() {
        Log() = {};
        Patch(0x820da798, &TranslatedEntry<&BounceCue>);
        Patch(0x820da7f0, &TranslatedEntry<&PlayerCue>);
        Patch(0x8209ef88, &TranslatedEntry<&Resume>);
        Patch(0x8209c920, &TranslatedEntry<&NoPrediction>);
        Patch(0x82097458, &TranslatedEntry<&Answer0>);
        StoreF32(bud::kFloatOrigin, 0.0f);
        StoreF32(bud::kFloatUnit, 1.0f);
        // One step lasts 0.25 with a unit of 1, which gives the 0.25 of upward speed lost in a
        // step begun at or above the airborne height. The ball record's velocity is the distance
        // moved per step, while the held ball's state velocity is divided by this time.
        StoreF32(bud::kStepTime, 0.25f);
        StoreF32(bud::kAirborneHeight, 2.0f);
        StoreF32(bud::kFloorHeight, 0.0f);
        StoreF32(bud::kMinBounceSpeed, 0.5f);
        // The factor is negative because it turns the speed around and halves it in one
        // multiplication: -0.75 x -0.5 = 0.375.
        StoreF32(bud::kBounceFactor, -0.5f);
        // A small reach around a rim 100 units out keeps the rim away from the court positions
        // used elsewhere, so only a test that places the ball there on purpose meets it.
        StoreF32(bud::kRimReachSq, 0.01f);
        StoreF32(bud::kRimX, 100.0f);
        StoreF32(bud::kLongBallLevel, 10.0f);
        // The catch compares squares, so a reach of 2 means a squared distance below 4.
        StoreF32(bud::kCatchReach, 2.0f);
        play_state()->phase = 3;
        // A slot of -1 means nobody: no holder here and no receiver on the next line.
        ball()->holder_slot = -1;
        ball()->receiver_slot = -1;
        ball()->in_flight = 0;
        ball()->catch_delay = 0;
        ball()->dead_ball_countdown = 0;
        ball()->launch_parameter = 0.0f;
        for (auto& v : ball()->velocity) v = 0.0f;
    }
    // Moves only the position in the ball state. The velocity and slots in the ball record keep
    // their values, so a looping test has to reset those itself.
    void Place(float x, float y, float z) {
        ball_state()->position[0] = x;
        ball_state()->position[1] = y;
        ball_state()->position[2] = z;
    }
};

// From rest at height 3 with a loss of 0.25 a step from height 2 up, the
// ball falls 0.25 then 0.5 (the step starting at 2.75 still loses speed) and
// so on; each floor contact mirrors the height and halves the speed upward.
TEST_F(BallUpdateTest, ADroppedBallFallsBouncesAndComesToRestAtTheFloor) {
    Place(0.0f, 0.0f, 3.0f);
    struct Step {
        float height, vz;
        int cues;
    };
    // Each row is the state after one more UpdateBall call, and the ball is not put back between
    // rows, so a change to one row shifts all the rows after it. The cue column is a running
    // total: it stays at 1 to the end because coming to rest fires no second cue.
    const Step steps[] = {
        {2.75f, -0.25f, 0},  // 3 >= 2: loses 0.25
        {2.25f, -0.5f, 0},   // 2.75 >= 2
        {1.5f, -0.75f, 0},   // 2.25 >= 2
        {0.75f, -0.75f, 0},  // 1.5 < 2: no loss
        {0.0f, 0.375f, 1},   // reaches 0 with speed 0.75: mirrored, halved and turned up
        {0.375f, 0.375f, 1},
        {0.75f, 0.375f, 1},
        {1.125f, 0.375f, 1},
        {1.5f, 0.375f, 1},
        {1.875f, 0.375f, 1},
        {2.25f, 0.375f, 1},
        {2.375f, 0.125f, 1},  // 2.25 >= 2: loses 0.25
        {2.25f, -0.125f, 1},
        {1.875f, -0.375f, 1},
        {1.5f, -0.375f, 1},
        {1.125f, -0.375f, 1},
        {0.75f, -0.375f, 1},
        {0.375f, -0.375f, 1},
        {0.0f, 0.0f, 1},  // speed 0.375 below the least bounce:
                          // rests
        {0.0f, 0.0f, 1},
    };
    int i = 0;
    for (const Step& s : steps) {
        UpdateBall(guest(), ball());
        EXPECT_FLOAT_EQ(float(ball_state()->position[2]), s.height) << "step " << i;
        EXPECT_FLOAT_EQ(float(ball()->velocity[2]), s.vz) << "step " << i;
        EXPECT_EQ(Log().bounce_cues, s.cues) << "step " << i;
        // A ball without a holder still counts as free in play while it bounces and after it has
        // come to rest.
        EXPECT_EQ(ball_state()->free_in_play, 1);
        ++i;
    }
}

TEST_F(BallUpdateTest, TheReceiverCatchesOnlyStrictlyWithinReachAndAfterTheCountdown) {
    // The player holds its position as an address, so it is wrapped as a pointer to big-endian
    // floats and written in place. Slot 4 stands at the origin, which makes the ball's x its
    // distance from the catcher along the floor.
    const GuestPtr<be<float>> at(uint32_t(SlotPlayer(4)->position));
    at[0] = 0.0f;
    at[1] = 0.0f;
    at[2] = 0.0f;
    struct Case {
        const char* name;
        float x;  // the ball lands at (x, 0) this step, well above the floor
        int32_t delay;
        bool caught;
    };
    // With a reach of 2, x = 2 gives 4, which is not below 4, while x = 1.5 gives 2.25 and is
    // caught. The countdown drops before the catch is tried: a delay of 1 reaches 0 and allows the
    // catch in the same step, but 2 only reaches 1 and still blocks it.
    const Case cases[] = {
        {"at reach squared flies on", 2.0f, 0, false},
        {"inside reach", 1.5f, 0, true},
        {"inside reach but the countdown runs", 0.0f, 2, false},
        {"countdown ends this step", 0.0f, 1, true},
    };
    for (const Case& c : cases) {
        Log() = {};
        // Height 1 is under the airborne height of 2 and above the floor at 0, so a ball with no
        // speed neither falls nor bounces and the distance in the case is the one tested.
        Place(c.x, 0.0f, 1.0f);
        ball()->velocity[2] = 0.0f;
        ball()->holder_slot = -1;
        // A catch shifts the slots along: the old last slot, 7, becomes the passer and the
        // catcher, 4, becomes the last slot. Starting with different values makes that order
        // visible.
        ball()->last_slot = 7;
        ball()->passer_slot = -1;
        ball()->receiver_slot = 4;
        ball()->catch_delay = c.delay;
        // While this flag is set, a catch calls the resume function once and clears the flag. It
        // is set again for each case because an earlier catch has used it up.
        ball()->catch_follow_up = 1;
        ball()->since_catch = 3.0f;
        UpdateBall(guest(), ball());
        if (c.caught) {
            EXPECT_EQ(int32_t(ball()->holder_slot), 4) << c.name;
            EXPECT_EQ(int32_t(ball()->last_slot), 4) << c.name;
            EXPECT_EQ(int32_t(ball()->passer_slot), 7) << c.name;
            EXPECT_EQ(int32_t(ball()->receiver_slot), -1) << c.name;
            EXPECT_FLOAT_EQ(float(ball()->since_catch), 0.0f) << c.name;
            // ASSERT leaves the test when the list is empty, so the two lines after it never index
            // a missing element.
            ASSERT_EQ(Log().player_cues.size(), 1u) << c.name;
            EXPECT_EQ(Log().player_cues[0].first, 0u) << c.name;
            EXPECT_EQ(Log().player_cues[0].second, int32_t(SlotPlayer(4)->presentation_id)) << c.name;
            EXPECT_EQ(Log().resumes, 1) << c.name;
            EXPECT_EQ(ball()->catch_follow_up, 0) << c.name;
        } else {
            EXPECT_EQ(int32_t(ball()->holder_slot), -1) << c.name;
            // The receiver stays set when the catch fails, so a later step can still make it.
            EXPECT_EQ(int32_t(ball()->receiver_slot), 4) << c.name;
            EXPECT_TRUE(Log().player_cues.empty()) << c.name;
            EXPECT_EQ(Log().resumes, 0) << c.name;
        }
    }
}

TEST_F(BallUpdateTest, AHeldBallFollowsItsHolderWithTheMoveAsItsVelocity) {
    Patch(0x82096400, &TranslatedEntry<&Answer0>);
    Patch(0x820962d0, &TranslatedEntry<&Answer0>);
    Patch(0x820972a8, &TranslatedEntry<&Answer0>);
    StoreF32(bud::kCarriedBallHeight, 1.0f);
    const GuestPtr<be<float>> at(uint32_t(SlotPlayer(2)->position));
    at[0] = 3.0f;
    at[1] = -1.0f;
    at[2] = 0.0f;
    // The old position differs from the new one on all three axes, by 1, -2 and 0.5. Divided by
    // the step time of 0.25 this gives 4, -8 and 2, so swapped axes or a wrong sign would show.
    Place(2.0f, 1.0f, 0.5f);
    ball()->holder_slot = 2;
    ball()->carried_steps = 5;
    ball()->catch_delay = 0;
    UpdateBall(guest(), ball());
    EXPECT_FLOAT_EQ(float(ball_state()->position[0]), 3.0f);
    EXPECT_FLOAT_EQ(float(ball_state()->position[1]), -1.0f);
    EXPECT_FLOAT_EQ(float(ball_state()->position[2]), 1.0f);
    // (L - S) x unit / step time.
    EXPECT_FLOAT_EQ(float(ball_state()->velocity[0]), 4.0f);
    EXPECT_FLOAT_EQ(float(ball_state()->velocity[1]), -8.0f);
    EXPECT_FLOAT_EQ(float(ball_state()->velocity[2]), 2.0f);
    EXPECT_EQ(int32_t(ball_state()->presentation_mode), 0);
    EXPECT_EQ(ball_state()->free_in_play, 0);
    // One held step adds exactly one to the count.
    EXPECT_EQ(int32_t(ball()->carried_steps), 6);
    EXPECT_EQ(int32_t(ball()->catch_delay), 0);  // a countdown at 0 stays
}

TEST_F(BallUpdateTest, ACoordinateOnABoundIsOutAndAHighFreeBallIsNot) {
    StoreF32(bud::kSidelineMinY, -7.5f);
    StoreF32(bud::kSidelineMaxY, 7.5f);
    StoreF32(bud::kCourtXMin, -14.0f);
    StoreF32(bud::kEndLineMaxX, 14.0f);
    StoreF32(bud::kArcFactor, 0.5f);
    struct Case {
        float x, y, z;
        int32_t holder;
        uint32_t side, end;
    };
    // A y of exactly 7.5 or an x of exactly 14 is already out. The pair at (14.5, 8) lies past
    // both bounds: free at height 0.5 it is out on neither, but held at height 3 it is out on
    // both, so the height limit applies to a free ball only. The free ball at height 0.2 is low
    // enough to count.
    const Case cases[] = {
        {0.0f, 0.0f, 0.0f, -1, 0, 0},  {0.0f, 7.5f, 0.0f, -1, 1, 0},   {0.0f, -7.5f, 0.2f, -1, 1, 0},
        {14.0f, 0.0f, 0.0f, -1, 0, 1}, {-14.0f, 0.0f, 0.0f, -1, 0, 1}, {14.5f, 8.0f, 0.5f, -1, 0, 0},
        {14.5f, 8.0f, 3.0f, 2, 1, 1},  {13.9f, 7.4f, 0.0f, 2, 0, 0},
    };
    for (const Case& c : cases) {
        Place(c.x, c.y, c.z);
        ball()->holder_slot = c.holder;
        EXPECT_EQ(IsBallOutOverSideline(guest(), ball()), c.side) << c.x << "," << c.y << "," << c.z;
        EXPECT_EQ(IsBallOutOverEndLine(guest(), ball()), c.end) << c.x << "," << c.y << "," << c.z;
    }
}

TEST_F(BallUpdateTest, AShotAtTheRimScoresOrReboundsAndOnlyACrossingBallMeetsTheBoard) {
    Patch(0x8209c488, &TranslatedEntry<&ScoreFake>);
    Patch(0x8209c580, &TranslatedEntry<&ReboundFake>);
    Patch(0x820911c0, &TranslatedEntry<&SideFake>);
    Patch(0x82095758, &TranslatedEntry<&BoardFake>);
    Patch(0x8209ee38, &TranslatedEntry<&Quiet>);
    StoreF32(bud::kBoardX, 10.0f);
    StoreF32(bud::kBoardYMin, -1.0f);
    StoreF32(bud::kBoardYMax, 1.0f);
    StoreF32(bud::kReverseFactor, -1.0f);
    struct Case {
        const char* name;
        float x, y, vx;
        uint8_t success;
        int scores, rebounds, sides, boards;
        float vx_after;
    };
    // The rim's side comes from the match's attack direction, so the case works whichever end is
    // being attacked.
    const float rim_x = 100.0f * float(match()->attack_direction);
    // A ball starting at 10.5 with speed -0.5 ends the step at 10, on the board, and is turned
    // back to +0.5. One starting at 9.5 was past the board already and keeps its speed. A y of 1
    // equals the band's limit and misses it. A missed shot also reports a side change, while a
    // scored one leaves that count at 0.
    const Case cases[] = {
        {"at the rim, success", rim_x, 0.0f, 0.0f, 1, 1, 0, 0, 0, 0.0f},
        {"at the rim, miss", rim_x, 0.0f, 0.0f, 0, 0, 1, 1, 0, 0.0f},
        {"crosses the board", 10.5f, 0.0f, -0.5f, 0, 0, 0, 0, 1, 0.5f},
        {"already inside", 9.5f, 0.0f, -0.5f, 0, 0, 0, 0, 0, -0.5f},
        {"on the band's edge", 10.5f, 1.0f, -0.5f, 0, 0, 0, 0, 0, -0.5f},
        {"crosses the far board", -10.5f, 0.0f, 0.5f, 0, 0, 0, 0, 1, -0.5f},
    };
    StoreF32(bud::kRimHeight, 3.0f);
    for (const Case& c : cases) {
        // The counts are shared statics, so they are cleared for each case and the expected
        // numbers are per case.
        Scores() = Rebounds() = SideChanges() = BoardCalls() = 0;
        Place(c.x, c.y, 3.0f);
        ball()->velocity[0] = c.vx;
        ball()->velocity[1] = 0.0f;
        ball()->velocity[2] = 0.0f;
        ball()->in_flight = 1;
        ball()->roll_success = c.success;
        ball()->receiver_slot = -1;
        UpdateBall(guest(), ball());
        EXPECT_EQ(Scores(), c.scores) << c.name;
        EXPECT_EQ(Rebounds(), c.rebounds) << c.name;
        EXPECT_EQ(SideChanges(), c.sides) << c.name;
        EXPECT_EQ(BoardCalls(), c.boards) << c.name;
        EXPECT_FLOAT_EQ(float(ball()->velocity[0]), c.vx_after) << c.name;
    }
}

// The catch's placement rewrites the ball's record before the prediction
// reads it, so a ball caught in the step is predicted where the catcher
// stands (a holder's prediction is the record's position), not from the
// state the step started with. Without the catch the free prediction runs.
TEST_F(BallUpdateTest, ABallCaughtInTheStepIsPredictedAtTheCatchersPlacement) {
    // Replaces the constructor's patch on this address, so the real prediction runs and its result
    // can be read from the ball state.
    Patch(0x8209c920, &TranslatedEntry<&PredictBallPosition>);
    StoreF32(play_data::kPredictTimeScale, 1.0f);
    StoreF32(play_data::kPredictDrop, 0.0f);
    StoreF32(bud::kArcFactor, 0.5f);
    const GuestPtr<be<float>> at(uint32_t(SlotPlayer(4)->position));
    at[0] = 1.0f;
    at[1] = 0.25f;
    at[2] = 0.0f;
    struct Case {
        int32_t delay;
        bool caught;
        float px, py, pz;  // the predicted triple written
    };
    // The ball starts at (0.5, 0, 1) and moves 0.5 along x this step.
    const Case cases[] = {{0, true, 1.0f, 0.25f, 0.0f}, {2, false, 0.75f, 0.0f, 1.0f}};
    for (const Case& c : cases) {
        Place(0.5f, 0.0f, 1.0f);
        ball()->velocity[0] = 0.5f;
        ball()->velocity[1] = 0.0f;
        ball()->velocity[2] = 0.0f;
        ball()->holder_slot = -1;
        ball()->receiver_slot = 4;
        ball()->catch_delay = c.delay;
        UpdateBall(guest(), ball());
        EXPECT_EQ(int32_t(ball()->holder_slot), c.caught ? 4 : -1);
        // The written position is still the free flight's.
        EXPECT_FLOAT_EQ(float(ball_state()->position[0]), 1.0f) << c.delay;
        EXPECT_FLOAT_EQ(float(ball_state()->position[2]), 1.0f) << c.delay;
        EXPECT_FLOAT_EQ(float(ball_state()->predicted[0]), c.px) << c.delay;
        EXPECT_FLOAT_EQ(float(ball_state()->predicted[1]), c.py) << c.delay;
        EXPECT_FLOAT_EQ(float(ball_state()->predicted[2]), c.pz) << c.delay;
        // Clears the catcher's flag so the second case does not begin with slot 4 marked as
        // holding the ball.
        SlotPlayer(4)->holds_ball = 0;
    }
}

// A missed shot at the rim draws twice from the match generator: the speed
// roll, then the player the ball bounces toward.
TEST_F(BallUpdateTest, AMissAtTheRimReboundsTowardARandomPlayerWithTwoDraws) {
    // Takes over the match generator for this test, so the draws come from the queue below and can
    // be counted.
    test::ScriptedRandom random(base());
    // Only the side change and the two quiet calls are patched here. The rebound function itself
    // is left in place, unlike in the test of the rim's branches, because its arithmetic is what
    // is checked.
    Patch(0x820911c0, &TranslatedEntry<&SideFake>);
    Patch(0x8209ee38, &TranslatedEntry<&Quiet>);
    Patch(0x820db750, &TranslatedEntry<&Quiet>);
    SideChanges() = 0;
    StoreF32(play_data::kReboundSpeedStep, 0.125f);
    StoreF32(bud::kArcFactor, 0.5f);
    StoreF32(bud::kRimHeight, 3.0f);
    const float rim_x = 100.0f * float(match()->attack_direction);
    const GuestPtr<be<float>> at(uint32_t(SlotPlayer(7)->position));
    // Offsets of -3 and 4 from the rim make a distance of 5, so the unit direction is exactly
    // (-0.6, 0.8).
    at[0] = rim_x - 3.0f;
    at[1] = 4.0f;
    at[2] = 0.0f;
    Place(rim_x, 0.0f, 3.0f);
    ball()->velocity[0] = 0.5f;
    ball()->velocity[1] = 0.0f;
    ball()->velocity[2] = 0.0f;
    ball()->in_flight = 1;
    ball()->roll_success = 0;
    // The queue order matters: swapped values would change both the speed and the chosen slot. The
    // roll of 4 gives a factor of 4 x 0.125 + 0.5 = 1, which is why the expected speeds show only
    // direction times 0.25.
    random.Queue({1004, 17});  // speed roll 1004 % 1000 = 4; slot 17 % 10 = 7
    UpdateBall(guest(), ball());
    // The number of draws is part of the behaviour, since an extra or missing one would shift all
    // later results from the same generator.
    EXPECT_EQ(random.draws(), 2);
    EXPECT_EQ(SideChanges(), 1);
    EXPECT_EQ(ball()->in_flight, 0);
    // Toward slot 7's player (-0.6, 0.8), scaled by the old planar speed
    // squared (0.25) and by 4 x 0.125 + 0.5.
    EXPECT_FLOAT_EQ(float(ball()->velocity[0]), -0.6f * 0.25f);
    EXPECT_FLOAT_EQ(float(ball()->velocity[1]), 0.8f * 0.25f);
}

}  // namespace ball_update_test
