/*
 * Exercises the per-step controller update and its movement routine on slot 1's player, checking
 * countdowns, state changes, flights, landings and the point the movement chooses. The fixtures
 * write guest memory directly and replace a few guest functions with fakes; a test then sets some
 * controller fields, calls Step or Move, and reads the controller and pose back. Many tests seed a
 * countdown with half of dt_ so that it runs out within the next step. The fakes write to static
 * logs that outlive a test, so the base fixture clears them before anything runs.
 */
#include "generated/default/sim/controller_step.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <vector>

#include "generated/default/core/float_ops.h"
#include "generated/default/sim/controller_data.h"
#include "generated/default/sim/controller_output_data.h"
#include "generated/default/sim/controller_step_data.h"
#include "generated/default/sim/player_controller.h"
#include "generated/default/sim/sim_calls.h"
#include "tests/support/scripted_random.h"
#include "tests/support/sim_match_world.h"

namespace controller_step_test {

using namespace title;
namespace cd = title::controller_data;
namespace od = title::controller_output_data;
namespace sd = title::controller_step_data;

constexpr uint32_t kCue02 = 0x820da798;
constexpr uint32_t kCue04 = 0x820da970;
// Guest addresses whose functions Patch redirects to the fakes below. The base fixture replaces
// three of them; kIntersectLines2D is replaced by the one test that scripts its crossings.
constexpr uint32_t kPostMatchCall = 0x82090830;
constexpr uint32_t kIntersectLines2D = 0x820c3350;
constexpr uint32_t kCompareSideFloats = 0x82092430;
constexpr uint32_t kIsTeamTrailingLate = 0x82092520;

struct PostedCall {
    int32_t code;
    float value, x, y, height;
};
// The answer goes back to the controller as the call's result: 0 lets a flight go on, 1 makes the
// controller reset itself.
struct CallLog {
    std::vector<PostedCall> calls;
    uint32_t answer = 0;
};
// The fakes are bound as template arguments and cannot capture anything, so their log has to be
// reachable through a static.
CallLog& Calls() {
    static CallLog log;
    return log;
}
// The point arrives packed two floats to a 64-bit register: x in the upper half of xy, y in the
// lower half, and the height in the upper half of the next register, whose lower half is ignored.
uint32_t FakePostMatchCall(Guest&, uint32_t, int32_t code, float value, uint64_t xy, uint64_t height) {
    Calls().calls.push_back({code, value, std::bit_cast<float>(uint32_t(xy >> 32)),
                             std::bit_cast<float>(uint32_t(xy)),
                             std::bit_cast<float>(uint32_t(height >> 32))});
    return Calls().answer;
}

// Crossings answered in turn; each call records the first point of the side line.
struct CrossingScript {
    std::vector<std::pair<float, float>> answers;
    std::vector<std::pair<float, float>> sides;
};
CrossingScript& Crossings() {
    static CrossingScript script;
    return script;
}
// Gives the nth call the nth scripted answer, so a test must script at least as many answers as
// sides get tried. The result is 1 for each call; whether the written point counts is left to the
// code under test.
uint32_t FakeCrossing(Guest&, uint32_t, uint32_t, uint32_t side, uint32_t, uint32_t out) {
    CrossingScript& s = Crossings();
    s.sides.emplace_back(LoadF32(side), LoadF32(side + 4));
    const auto answer = s.answers[s.sides.size() - 1];
    StoreF32(out, answer.first);
    StoreF32(out + 4, answer.second);
    return 1;
}

// Fixed results for guest yes/no functions. Zero from kCompareSideFloats leaves the player
// unboosted, one makes him boosted.
uint32_t AnswerZero(Guest&) { return 0; }
uint32_t AnswerOne(Guest&) { return 1; }

class ControllerStepTest : public test::SimMatchWorld {
  protected:
    ControllerStepTest() : random_(base()), cues_(base(), {kCue02, kCue04}) {
        Calls() = {};
        Crossings() = {};
        Patch(kPostMatchCall, &TranslatedEntry<&FakePostMatchCall>);
        Patch(kCompareSideFloats, &TranslatedEntry<&AnswerZero>);
        Patch(kIsTeamTrailingLate, &TranslatedEntry<&AnswerZero>);
        play_state()->phase = 3;
        match()->live_step = 0;  // the slot's animation clock plays no part here
        // The others stand in a row at y = 20, slot 2 at (-12, 20) for example, well away from the
        // short moves made near the origin.
        for (int i = 0; i < kPlayerSlotCount; ++i) Place(i, -20.0f + 4.0f * float(i), 20.0f);
        // Has to follow the loop, which has just put slot 1 into the row as well.
        Place(1, 0.0f, 0.0f);
        // Linking the player here spares the tests the owner lookup; the test of that lookup
        // clears the link again.
        c()->player = SlotPlayer(1).address();
        c()->pad = -1;
        SetTarget(0.0f, 0.0f);
        // Keeps the turn cue quiet, so the cue count is the landings' alone.
        c()->turn_cue_pause = 100.0f;
        // Taken from guest memory, so the expected values follow the step length the simulation
        // itself uses.
        dt_ = LoadF32(cd::kStepTime);
    }
    GuestPtr<PlayerController> c() { return SlotController(1); }
    void Place(int i, float x, float y) {
        Pose(i)->position[0] = x;
        Pose(i)->position[1] = y;
        Pose(i)->position[2] = 0.0f;
    }
    void SetTarget(float x, float y) {
        c()->target[0] = x;
        c()->target[1] = y;
        c()->target[2] = 0.0f;
    }
    void Step() { UpdatePlayerController(guest(), c()); }
    float X() { return Pose(1)->position[0]; }
    float Y() { return Pose(1)->position[1]; }

    // The movement alone from (x, y): the wanted point.
    GuestPtr<be<float>> Move(float x, float y) {
        const GuestPtr<be<float>> p = Point(x, y, 0.0f);
        const GuestPtr<be<float>> p0 = Point(x, y, 0.0f);
        // Seeded with a value that no test expects, so a coordinate the routine leaves unwritten
        // shows up in the checks.
        const GuestPtr<be<float>> d = Point(-99.0f, -99.0f, -99.0f);
        // Besides writing d, the call changes the controller: tests read arrival_count, facing,
        // target and inside_zone after it.
        MoveControllerTowardTarget(guest(), c(), p, p0, d);
        return d;
    }

    test::ScriptedRandom random_;
    test::CueRecorder cues_;
    float dt_ = 0.0f;
};

TEST_F(ControllerStepTest, FirstStepFindsTheOwnerAndKeepsIt) {
    c()->player = 0;
    Step();
    EXPECT_EQ(uint32_t(c()->player), SlotPlayer(1).address());

    // Another slot's player is linked on purpose: if the lookup ran again, it would put slot 1's
    // player back.
    c()->player = SlotPlayer(2).address();
    Step();
    EXPECT_EQ(uint32_t(c()->player), SlotPlayer(2).address());
}

TEST_F(ControllerStepTest, ArrivalCounterCountsWithinReachAndDropsOutside) {
    c()->stand_countdown = 10.0f;  // standing still: only the step counts
    for (int n = 1; n <= 3; ++n) {
        Step();
        EXPECT_EQ(int32_t(c()->arrival_count), n);
    }
    // One unit away is out of reach, so the count falls from 3 straight to 0 instead of stepping
    // down. X stays 0 because the stand countdown is still running.
    SetTarget(1.0f, 0.0f);
    Step();
    EXPECT_EQ(int32_t(c()->arrival_count), 0);
    EXPECT_EQ(X(), 0.0f);
}

TEST_F(ControllerStepTest, StateRepairsWithoutTheBall) {
    struct Row {
        int32_t state;
        uint8_t ball;
        float hold;
        int32_t expected_state;
    };
    const Row rows[] = {
        {3, 0, 0.0f, 1},    // hold over and no ball
        {3, 1, 0.0f, 3},    // the holder stays
        {3, 0, 0.5f, 3},    // the hold still runs
        {13, 0, 0.0f, 1},   // a wait for the target without the ball
        {13, 1, 0.0f, 13},  // the holder waits on
    };
    for (const Row& row : rows) {
        c()->state_word = row.state;
        c()->holds_ball = row.ball;
        c()->hold_countdown = row.hold;
        // Raised beforehand so that the repair's clearing of it can be seen.
        c()->action_flag = 1;
        // The repair must zero this countdown itself: one step would merely take dt_ off the 0.5,
        // and the check wants exactly 0.
        c()->target_countdown = row.state == 13 ? 0.5f : 0.0f;
        Step();
        EXPECT_EQ(int32_t(c()->state_word), row.expected_state) << row.state << " ball " << int(row.ball);
        if (row.expected_state == 1) {
            EXPECT_EQ(c()->action_flag, 0) << row.state;
            EXPECT_EQ(float(c()->target_countdown), 0.0f) << row.state;
        }
    }
}

TEST_F(ControllerStepTest, StandAndStateFourCountdownsExpiringTogetherReleaseOnce) {
    c()->state_word = 4;
    c()->action_flag = 1;
    // Both countdowns cross zero in the same step, each going from dt_ / 2 to dt_ / 2 - dt_ = -dt_
    // / 2.
    c()->stand_countdown = dt_ / 2;
    c()->state4_countdown = dt_ / 2;
    Step();
    EXPECT_EQ(int32_t(c()->state_word), 1);
    EXPECT_EQ(c()->action_flag, 0);
    // Neither is clamped after its expiry.
    EXPECT_FLOAT_EQ(float(c()->stand_countdown), -dt_ / 2);
    EXPECT_FLOAT_EQ(float(c()->state4_countdown), -dt_ / 2);
}

TEST_F(ControllerStepTest, OnlyTheFirstRunningTimedActionCountsDown) {
    using Field = be<float> PlayerController::*;
    // Listed in the order of precedence: the first countdown still running takes the step and the
    // later ones wait.
    const Field order[] = {&PlayerController::jump_wait_countdown,   &PlayerController::move_countdown,
                           &PlayerController::facing_hold_countdown, &PlayerController::carry_countdown,
                           &PlayerController::landing_recovery,      &PlayerController::air_countdown,
                           &PlayerController::state8_countdown,      &PlayerController::hold_countdown,
                           &PlayerController::turn_countdown};
    // Nine fields give eight neighbouring pairs, and each pair shows that the earlier field holds
    // back the later one.
    for (size_t i = 0; i + 1 < std::size(order); ++i) {
        // Without the reset, pair 1 would find jump_wait_countdown still at 1 - dt_ from pair 0,
        // and that field would take the step instead of move_countdown.
        ResetController(guest(), c());
        (c().get()->*order[i]) = 1.0f;
        (c().get()->*order[i + 1]) = 1.0f;
        Step();
        EXPECT_FLOAT_EQ(float(c().get()->*order[i]), 1.0f - dt_) << "action " << i;
        EXPECT_EQ(float(c().get()->*order[i + 1]), 1.0f) << "action " << i + 1 << " waits";
    }
}

TEST_F(ControllerStepTest, HoldWaitRunsOutBeforeTheTurnWaitMoves) {
    c()->state_word = 12;
    c()->hold_countdown = dt_ / 2;
    c()->turn_countdown = 1.0f;
    c()->holds_ball = 1;  // keeps state 3's repair out of the way
    Step();
    // The step in which the hold wait expires still belongs to it, and its unused half is not
    // passed on. The turn wait loses its first dt_ one step later.
    EXPECT_EQ(float(c()->turn_countdown), 1.0f);
    EXPECT_EQ(int32_t(c()->state_word), 1);
    Step();
    EXPECT_FLOAT_EQ(float(c()->turn_countdown), 1.0f - dt_);
}

TEST_F(ControllerStepTest, StandCountdownHoldsThePlayerAwayFromItsTarget) {
    SetTarget(5.0f, 0.0f);
    c()->move_speed = 6.0f;
    c()->stand_countdown = 1.0f;
    Step();
    EXPECT_EQ(X(), 0.0f);
    // Same target and speed as before, so the movement now shows that the countdown alone had kept
    // him still.
    c()->stand_countdown = 0.0f;
    Step();
    EXPECT_GT(X(), 0.0f);
}

// Puts slot 1 in phase 0 of move 0 with known phase times, leaving move_countdown for the test to
// set. Each velocity axis has its own value, so a mixed-up or dropped axis is noticed.
class ControllerFlightTest : public ControllerStepTest {
  protected:
    ControllerFlightTest() {
        // With a scale of 1 the times in the move table reach move_countdown unchanged.
        StoreF32(cd::kMoveTableTimeScale, 1.0f);
        SetEntry(0.2f, 0.3f);
        StoreF32(cd::kMoveTable + 20, 2.5f);  // call value
        c()->move_index = 0;
        c()->move_phase = 0;
        c()->state_word = 7;
        c()->action_flag = 1;
        c()->random_move = 1;
        c()->flight_velocity[0] = 6.0f;
        c()->flight_velocity[1] = -3.0f;
        c()->flight_velocity[2] = 1.5f;
        c()->move_first_phase_time = 0.4f;
    }
    // Sets the lengths of phases 1 and 2 in table entry 0. The same entry holds the call code in
    // its first word and the call value at offset 20.
    void SetEntry(float second, float third) {
        StoreF32(cd::kMoveTable + 8, second);
        StoreF32(cd::kMoveTable + 12, third);
    }
};

TEST_F(ControllerFlightTest, PhasesRunZeroOneTwoThenEndInStateOne) {
    c()->move_countdown = dt_ / 2;
    Step();
    EXPECT_EQ(int32_t(c()->move_phase), 1);
    // The overshoot carries over: the countdown ends phase 0 at -dt_ / 2, and phase 1's 0.2 is
    // added to that, so phase changes lose no time to step rounding.
    EXPECT_FLOAT_EQ(float(c()->move_countdown), 0.2f - dt_ / 2);
    EXPECT_EQ(float(c()->move_first_phase_time), 0.0f);
    EXPECT_EQ(float(c()->flight_velocity[0]), 6.0f);
    EXPECT_FLOAT_EQ(X(), 6.0f * dt_);  // the flight moves the body, no opponent check

    c()->move_countdown = dt_ / 2;
    Step();
    EXPECT_EQ(int32_t(c()->move_phase), 2);
    // Entering phase 2 stops the flight along x and y but keeps the vertical velocity.
    EXPECT_EQ(float(c()->flight_velocity[0]), 0.0f);
    EXPECT_EQ(float(c()->flight_velocity[1]), 0.0f);
    EXPECT_EQ(float(c()->flight_velocity[2]), 1.5f);
    EXPECT_EQ(c()->random_move, 0);
    EXPECT_EQ(int32_t(c()->state_word), 7);

    // Phase 2's start has already cleared this flag, so it is raised again to show that the
    // flight's end clears it too.
    c()->random_move = 1;
    c()->move_countdown = dt_ / 2;
    Step();
    EXPECT_EQ(int32_t(c()->move_phase), -1);
    EXPECT_EQ(int32_t(c()->state_word), 1);
    EXPECT_EQ(c()->random_move, 0);
    EXPECT_EQ(c()->action_flag, 0);
    EXPECT_TRUE(Calls().calls.empty());
}

TEST_F(ControllerFlightTest, ASpentFirstEndPhasePassesIntoTheSecondInTheSameStep) {
    // With a phase 1 of zero length the countdown is still -dt_ / 2 after the change, so that
    // phase ends at once and phase 2 starts with 0.3 - dt_ / 2. The velocity changes due at phase
    // 1's end must still take place.
    SetEntry(0.0f, 0.3f);
    c()->move_countdown = dt_ / 2;
    Step();
    EXPECT_EQ(int32_t(c()->move_phase), 2);
    EXPECT_FLOAT_EQ(float(c()->move_countdown), 0.3f - dt_ / 2);
    EXPECT_EQ(float(c()->flight_velocity[0]), 0.0f);
    EXPECT_EQ(float(c()->flight_velocity[1]), 0.0f);
    EXPECT_EQ(float(c()->flight_velocity[2]), 1.5f);
}

TEST_F(ControllerFlightTest, PendingCallIsPostedOnceAtTheFlightsEndPoint) {
    for (uint32_t answer : {0u, 1u}) {
        Calls() = {};
        Calls().answer = answer;
        // The first pass has moved the body and may have ended the flight, so place, state and
        // phase are all set again.
        Place(1, 1.0f, 2.0f);
        c()->state_word = 7;
        c()->move_index = 0;
        c()->move_phase = 0;
        c()->move_countdown = 1.0f;
        c()->match_call_pending = 1;
        c()->match_call_countdown = dt_ / 2;
        Step();
        ASSERT_EQ(Calls().calls.size(), 1u) << answer;
        const PostedCall& call = Calls().calls[0];
        // The step first takes dt_ off the countdown and moves the body, and then the end point is
        // worked out from the new place over the time left. For x that is 1 + 6 * dt_ + 6 * (1 -
        // dt_) = 7, and for y it is -1, whatever dt_ is. The height is just 1.5 * t, with no share
        // for the step already flown.
        const float t = 1.0f - dt_;
        const float dx = 1.0f + 6.0f * dt_;
        const float dy = 2.0f - 3.0f * dt_;
        EXPECT_EQ(call.code, int32_t(Load32(cd::kMoveTable)));
        EXPECT_FLOAT_EQ(call.value, 2.5f);
        EXPECT_NEAR(call.x, dx + 6.0f * t, 1e-5f);
        EXPECT_NEAR(call.y, dy - 3.0f * t, 1e-5f);
        EXPECT_NEAR(call.height, 1.5f * t, 1e-5f);
        EXPECT_EQ(c()->match_call_pending, 0);
        if (answer == 1) {
            // Reset: the flight is over, nothing more of it runs.
            EXPECT_EQ(int32_t(c()->state_word), 1);
            EXPECT_EQ(int32_t(c()->move_phase), -1);
            EXPECT_EQ(float(c()->move_countdown), 0.0f);
        } else {
            EXPECT_EQ(int32_t(c()->state_word), 7);
            EXPECT_FLOAT_EQ(float(c()->move_countdown), t);
        }
        // The cleared pending flag must prevent a second post even when the answer was 0 and the
        // flight is still running.
        Step();
        EXPECT_EQ(Calls().calls.size(), 1u) << answer;
    }
}

TEST_F(ControllerStepTest, LandingsByStateAndBall) {
    struct Row {
        int32_t state;
        uint8_t ball;
        uint8_t first_landing_before;
        int32_t expected_state;
        bool recovery;
        uint8_t landing_flag;
        uint8_t first_landing;
    };
    const Row rows[] = {
        {6, 1, 0, 6, true, 1, 0},   // holder: flag and recovery
        {2, 0, 0, 1, false, 0, 1},  // first landing of state 2
        {2, 0, 1, 1, false, 0, 1},  {5, 0, 0, 5, true, 0, 0},   {6, 0, 0, 6, true, 0, 0},
        {14, 0, 0, 14, true, 0, 0}, {10, 1, 0, 1, false, 0, 0},  // a holder in state 10 just lands
        {1, 0, 0, 1, false, 0, 0},
    };
    const float lift = 0.3f;
    for (const Row& row : rows) {
        // The reset comes first, because the quiet turn cue and the row's own values must survive
        // it. Clearing the cues makes the count below that of a single landing.
        ResetController(guest(), c());
        cues_.Clear();
        c()->turn_cue_pause = 100.0f;
        c()->state_word = row.state;
        c()->holds_ball = row.ball;
        c()->first_landing = row.first_landing_before;
        c()->air_countdown = dt_ / 2;
        c()->vertical_speed = lift;
        Step();
        const std::string at = "state " + std::to_string(row.state) + " ball " + std::to_string(row.ball);
        EXPECT_EQ(int32_t(c()->state_word), row.expected_state) << at;
        EXPECT_EQ(c()->landing_flag, row.landing_flag) << at;
        EXPECT_EQ(c()->first_landing, row.first_landing) << at;
        // The action flag stays up exactly for the rows that get a recovery time; the others are
        // free again at once.
        EXPECT_EQ(c()->action_flag, row.recovery ? 1 : 0) << at;
        EXPECT_EQ(float(c()->landing_recovery), row.recovery ? LoadF32(cd::kLandingRecoveryTime) : 0.0f)
            << at;
        EXPECT_EQ(cues_.count(kCue04), 1) << at;
        // State 2 lands with its vertical speed untouched, while the other rows lose dt_ times the
        // constant. std::fma rounds once, and the exact comparison relies on that: a separate
        // multiply and subtract could differ in the last bit.
        const float expected_speed = row.state == 2 ? lift : std::fma(-dt_, LoadF32(cd::kConstB544), lift);
        EXPECT_EQ(float(c()->vertical_speed), expected_speed) << at;
    }
}

TEST_F(ControllerStepTest, NextRecordCarriesTheWordsReadBeforeTheActions) {
    Patch(kCompareSideFloats, &TranslatedEntry<&AnswerOne>);  // boosted
    // This value comes out as word48 of the pose, next to roster_word, so the two get clearly
    // different numbers.
    c()->roster_class = 2;
    c()->roster_word = 0x12345678;
    c()->holds_ball = 1;
    Step();
    EXPECT_EQ(int32_t(Pose(1)->word48), 2);
    EXPECT_EQ(uint32_t(Pose(1)->roster_word), 0x12345678u);
    EXPECT_EQ(Pose(1)->holds_ball, 1);
    EXPECT_EQ(Pose(1)->byte57, 1);
}

TEST_F(ControllerStepTest, CarryMovesTheBodyAndShrinksTheRemainingOffset) {
    StoreF32(cd::kCarryRateScale, 2.0f);
    c()->carry_countdown = dt_ / 2;
    c()->state_word = 9;
    c()->action_flag = 1;
    c()->carry_velocity[0] = 3.0f;
    c()->carry_start[0] = 1.0f;
    Step();
    // The carry applies a full step although just half of one was left on the countdown, and the
    // rate scale doubles it.
    const float k = dt_ * 2.0f;
    EXPECT_FLOAT_EQ(X(), 3.0f * k);
    // What the body gains the offset loses, so X plus carry_start stays at 1. The player record
    // receives the same remaining offset.
    EXPECT_FLOAT_EQ(float(c()->carry_start[0]), 1.0f - 3.0f * k);
    EXPECT_FLOAT_EQ(float(SlotPlayer(1)->float104[0]), 1.0f - 3.0f * k);
    EXPECT_EQ(int32_t(c()->state_word), 1);
    EXPECT_EQ(c()->action_flag, 0);
}

TEST_F(ControllerStepTest, JumpWaitEndsInAJumpOrInTheHold) {
    c()->state_word = 11;
    c()->jump_wait_countdown = dt_ / 2;
    Step();
    EXPECT_EQ(int32_t(c()->state_word), 6);

    ResetController(guest(), c());
    c()->state_word = 11;
    c()->jump_wait_countdown = dt_ / 2;
    c()->wait_enters_hold = 1;
    // The ball keeps the repair that turns state 3 back into state 1 out of this case.
    c()->holds_ball = 1;
    Step();
    EXPECT_EQ(int32_t(c()->state_word), 3);
    EXPECT_EQ(c()->wait_enters_hold, 0);
    EXPECT_EQ(c()->action_flag, 1);
}

TEST_F(ControllerStepTest, HolderWaitEndsInStateEightOnlyWithTheBall) {
    for (uint8_t ball : {uint8_t(0), uint8_t(1)}) {
        ResetController(guest(), c());
        c()->state_word = 5;
        c()->holds_ball = ball;
        c()->state8_countdown = dt_ / 2;
        Step();
        EXPECT_EQ(int32_t(c()->state_word), ball ? 8 : 1);
        // The reset left this flag at 0, so the holder's move into state 8 has to raise it.
        EXPECT_EQ(c()->action_flag, ball);
    }
}

// The movement on its own.
class ControllerMovementTest : public ControllerStepTest {
  protected:
    ControllerMovementTest() {
        c()->move_speed = 6.0f;
        // The length of one full step, the unit in which the expected points below are given.
        s_ = 6.0f * dt_;
        // These bounds are fractions of the step for each axis of the diagonal part. At 0.5 it
        // moves by (0.5 * s_, 0.5 * s_), which is about 0.707 of the step.
        StoreF32(sd::kDiagonalStepPos, 0.5f);
        StoreF32(sd::kDiagonalStepNeg, -0.5f);
        // No animation code is running, so no slow-down factor applies to the step.
        c()->animation = -1;
    }
    float s_ = 0.0f;
};

TEST_F(ControllerMovementTest, FarDiagonalTargetGoesDiagonallyThenStraight) {
    SetTarget(10.0f, 4.0f);
    const GuestPtr<be<float>> d = Move(0.0f, 0.0f);
    const double diag = 0.5 * s_;
    // About 0.293 of the step remains after the diagonal part. It goes straight at the target,
    // with the direction measured from where the diagonal ended and not from the start.
    const double left = s_ - std::sqrt(2.0) * diag;
    const double tx = 10.0 - diag, ty = 4.0 - diag, len = std::hypot(tx, ty);
    EXPECT_NEAR(float(d[0]), diag + left * tx / len, 1e-6);
    EXPECT_NEAR(float(d[1]), diag + left * ty / len, 1e-6);
    EXPECT_EQ(float(d[2]), 0.0f);
    // The move heading is kept as the facing the output measures against.
    EXPECT_EQ(float(c()->facing[0]), CrtSin(sim_calls::QuantizeHeadingAngle(guest(), d[0], d[1])));
}

TEST_F(ControllerMovementTest, TargetAlongOneAxisGoesStraight) {
    SetTarget(0.0f, -10.0f);
    const GuestPtr<be<float>> d = Move(0.0f, 0.0f);
    // With no gap along x there is no diagonal part, and the whole step goes into y.
    EXPECT_EQ(float(d[0]), 0.0f);
    EXPECT_FLOAT_EQ(float(d[1]), -s_);
}

TEST_F(ControllerMovementTest, TargetWithinOneStepLeavesThePlayerWhereItIs) {
    // The gap is (s_ / 2, s_ / 4), about 0.56 of a step. The player is not snapped onto the
    // target; he stays, and the arrival count jumps straight to 100.
    SetTarget(1.0f + s_ / 2, s_ / 4);
    const GuestPtr<be<float>> d = Move(1.0f, 0.0f);
    EXPECT_EQ(float(d[0]), 1.0f);
    EXPECT_EQ(float(d[1]), 0.0f);
    EXPECT_EQ(int32_t(c()->arrival_count), 100);
}

TEST_F(ControllerMovementTest, DiagonalPartNeverCarriesThePlayerPastItsStep) {
    // Bounds that use up the step exactly, and bounds beyond it: the player
    // ends where the diagonal part took it, never on a far target and never
    // pulled back behind that point.
    for (float bound : {0.70710678f, 0.9f}) {
        // At 0.7071 the diagonal is one whole step long and leaves nothing over. At 0.9 it is
        // about 1.27 steps, so the remainder is -0.27, which would pull him back if it were used.
        StoreF32(sd::kDiagonalStepPos, bound);
        StoreF32(sd::kDiagonalStepNeg, -bound);
        SetTarget(20.0f, 20.0f);
        const GuestPtr<be<float>> d = Move(0.0f, 0.0f);
        EXPECT_NEAR(float(d[0]), bound * s_, 1e-6) << bound;
        EXPECT_NEAR(float(d[1]), bound * s_, 1e-6) << bound;
        EXPECT_EQ(float(d[2]), 0.0f);
    }
}

TEST_F(ControllerMovementTest, ZeroMoveSpeedStandsInsteadOfJumpingToTheTarget) {
    c()->move_speed = 0.0f;
    SetTarget(0.0f, 30.0f);
    const GuestPtr<be<float>> d = Move(0.0f, 0.0f);
    EXPECT_EQ(float(d[1]), 0.0f);
}

TEST_F(ControllerMovementTest, FlaggedAnimationScalesTheStep) {
    SetTarget(10.0f, 0.0f);
    c()->animation = 60;  // a running code the image flags
    // The test rests on data in the loaded image, so it stops here if this code is not flagged.
    ASSERT_NE(Load8(od::kAnimSlowFlags + 60), 0);
    c()->roster_class = 3;
    // Class 3 selects the fourth float of the table, 3 * 4 = 12 bytes in.
    EXPECT_FLOAT_EQ(float(Move(0.0f, 0.0f)[0]), s_ * LoadF32(od::kSpeedFactorTable + 12));

    Patch(kCompareSideFloats, &TranslatedEntry<&AnswerOne>);  // boosted
    // When boosted, one common factor takes the place of the one chosen by roster class.
    EXPECT_FLOAT_EQ(float(Move(0.0f, 0.0f)[0]), s_ * LoadF32(od::kFlaggedSpeedFactor));

    // A roster class past the table reads as no speed rather than past its end.
    Patch(kCompareSideFloats, &TranslatedEntry<&AnswerZero>);
    c()->roster_class = 999;
    EXPECT_EQ(float(Move(0.0f, 0.0f)[0]), 0.0f);
}

// The approach box, x 2 to 4 and y -1 to 1, lies within the zone box, x 1 to 6 and y -3 to 3.
// Reaching the approach box sets inside_zone, and leaving the zone box clears it, so a player
// between the two keeps the flag he had.
class ControllerSequenceTest : public ControllerMovementTest {
  protected:
    ControllerSequenceTest() {
        c()->sequence_active = 1;
        c()->inside_zone = 0;
        SetBox(c()->approach_min, c()->approach_max, 2.0f, -1.0f, 4.0f, 1.0f);
        SetBox(c()->zone_min, c()->zone_max, 1.0f, -3.0f, 6.0f, 3.0f);
        // Far from both boxes, so a target beside them can only have been written by the sequence.
        SetTarget(-50.0f, -50.0f);
    }
    static void SetBox(be<float>* low, be<float>* high, float x0, float y0, float x1, float y1) {
        low[0] = x0;
        low[1] = y0;
        low[2] = 0.0f;
        high[0] = x1;
        high[1] = y1;
        high[2] = 0.0f;
    }
};

TEST_F(ControllerSequenceTest, LeadsToTheApproachBoxThenAimsAtTheZoneExit) {
    c()->exit_sector = 2;  // +x
    // The target is the point of the approach box nearest the player: x is raised to the box's
    // edge at 2, while y = 0.5 already lies in its range and is kept.
    Move(0.0f, 0.5f);
    EXPECT_EQ(float(c()->target[0]), 2.0f);
    EXPECT_EQ(float(c()->target[1]), 0.5f);
    EXPECT_EQ(c()->inside_zone, 0);

    // Inside the approach box: the same step aims at the right side of the zone.
    Move(3.0f, 0.5f);
    EXPECT_EQ(c()->inside_zone, 1);
    EXPECT_FLOAT_EQ(float(c()->target[0]), 6.0f);
    EXPECT_FLOAT_EQ(float(c()->target[1]), 0.5f);

    // Near the exit the exit flag stays.
    Move(6.0f - s_ / 2, 0.5f);
    EXPECT_EQ(c()->exit_move, 1);

    // Out of the zone box (and away from the approach box) the flag clears.
    Move(8.0f, 0.5f);
    EXPECT_EQ(c()->inside_zone, 0);
    EXPECT_EQ(float(c()->target[0]), 4.0f);
}

TEST_F(ControllerSequenceTest, NearTheApproachBoxCountsAsInside) {
    c()->exit_sector = -1;  // no exit: the player stays
    // This is 0.1 short of the box's edge at x = 2, yet it counts as having arrived. With no exit
    // sector the target becomes his own position.
    Move(1.9f, 0.0f);
    EXPECT_EQ(c()->inside_zone, 1);
    EXPECT_EQ(float(c()->target[0]), 1.9f);
}

TEST_F(ControllerSequenceTest, ExitTestsRunOnlyForTheSidesTheDirectionFaces) {
    Patch(kIntersectLines2D, &TranslatedEntry<&FakeCrossing>);
    // Already inside, and (3, 0) lies within both boxes, so each Move goes straight to the exit
    // tests.
    c()->inside_zone = 1;

    // Straight up: no x side is tried, only the top.
    c()->exit_sector = 0;
    Crossings().answers = {{3.0f, 3.0f}};
    Move(3.0f, 0.0f);
    ASSERT_EQ(Crossings().sides.size(), 1u);
    EXPECT_EQ(Crossings().sides[0].second, 3.0f);
    EXPECT_EQ(float(c()->target[0]), 3.0f);
    EXPECT_EQ(float(c()->target[1]), 3.0f);

    // Up and right: the right side, then the top; the later accepted one wins,
    // a crossing outside its side's span is not taken.
    Crossings() = {};
    c()->exit_sector = 1;
    // Both are accepted: y = 2 lies within the right side's -3 to 3, and x = 5 within the top's 1
    // to 6. The top is tried last and overwrites the first.
    Crossings().answers = {{6.0f, 2.0f}, {5.0f, 3.0f}};
    Move(3.0f, 0.0f);
    ASSERT_EQ(Crossings().sides.size(), 2u);
    EXPECT_EQ(Crossings().sides[0].first, 6.0f);
    EXPECT_EQ(float(c()->target[0]), 5.0f);
    EXPECT_EQ(float(c()->target[1]), 3.0f);

    // Emptying the recorded sides also restarts the answers, since the fake picks its answer by
    // their count.
    Crossings() = {};
    // The top's crossing at x = 7 lies beyond its span of 1 to 6, so the right side's (6, 2)
    // remains the target.
    Crossings().answers = {{6.0f, 2.0f}, {7.0f, 3.0f}};
    Move(3.0f, 0.0f);
    EXPECT_EQ(float(c()->target[0]), 6.0f);
    EXPECT_EQ(float(c()->target[1]), 2.0f);
}

}  // namespace controller_step_test
