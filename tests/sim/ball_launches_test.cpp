// Pass launches, the lead pass, the choice among the arcs, the rim throw and
// the shot.

#include "generated/default/sim/ball_launches.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "generated/default/core/float_convert.h"
#include "generated/default/sim/ball.h"
#include "generated/default/sim/controller_data.h"
#include "generated/default/sim/play_data.h"
#include "generated/default/sim/sim_calls.h"
#include "tests/support/sim_match_world.h"

namespace {

using namespace title;
namespace pd = title::play_data;
namespace cd = title::controller_data;
namespace sc = title::sim_calls;

// Collects what the patched calls receive. court_point runs the other way: a test sets it, and the
// classifier stub hands it back to the shot code.
struct LaunchLog {
    std::vector<std::pair<int32_t, float>> ranged_cues;
    std::vector<int32_t> shot_cues;
    uint32_t court_point = 0;
    int classified = 0;
    struct Post {
        uint32_t match, score;
        float time;
        int32_t shooter;
    };
    std::vector<Post> posts;
};
// The stubs are plain functions with no access to the fixture, so they share this one static log.
// It outlives a single test, which is why the fixture's constructor empties it.
LaunchLog& Launches() {
    static LaunchLog log;
    return log;
}
void LaunchRangedCue(Guest&, int32_t kind, float time) { Launches().ranged_cues.push_back({kind, time}); }
void LaunchShotCue(Guest&, int32_t kind) { Launches().shot_cues.push_back(kind); }
// Counts its calls so that a test can tell a shot that skips the court-point question from one
// that asks it and gets 0.
uint32_t LaunchClassify(Guest&, uint32_t) {
    ++Launches().classified;
    return Launches().court_point;
}
void LaunchPost(Guest&, uint32_t match, uint32_t score, float time, int32_t shooter) {
    Launches().posts.push_back({match, score, time, shooter});
}

// Fixture for calling the launch functions directly. It redirects four outgoing calls to the log,
// stores the constants the launches read, parks the ten players at (-12, 6) and puts the ball
// above the origin at height 1.5. A test then moves just the players it needs.
class LaunchTest : public test::SimMatchWorld {
  protected:
    LaunchTest() {
        Launches() = {};
        Patch(sc::kFireMatchCueRanged, &TranslatedEntry<&LaunchRangedCue>);
        Patch(sc::kFireShotKindCue, &TranslatedEntry<&LaunchShotCue>);
        Patch(sc::kClassifyCourtPoint, &TranslatedEntry<&LaunchClassify>);
        Patch(sc::kPostHolderMatchEvents, &TranslatedEntry<&LaunchPost>);
        match()->attack_direction = 1.0f;
        // In phase 3 a shot's value depends on the classified court point. Phase 7 is the
        // one-point case and is set where it is tested.
        play_state()->phase = 3;
        StoreF32(pd::kPassSpeed, 12.0f);
        StoreF32(pd::kArcFactor, 0.5f);
        StoreF32(pd::kHighArcLift, 2.0f);
        StoreF32(pd::kConst1798, 1.0f);
        StoreF32(pd::kCarriedBallHeight, 1.0f);
        StoreF32(pd::kConst1590, 2.0f);
        StoreF32(pd::kLanePointReachSq, 1.0f);
        StoreF32(pd::kNearBallSq, 4.0f);
        StoreF32(pd::kLeadPassMaxError, 4.0f);
        StoreF32(pd::kLeadPassMaxSpeed, 18.0f);
        for (int i = 0; i < 10; ++i) PlacePlayer(i, -12.0f, 6.0f);
        PlaceBall(0.0f, 0.0f, 1.5f);
    }
    void PlacePlayer(int slot, float x, float y, float height = 0.0f) {
        Pose(slot)->position[0] = x;
        Pose(slot)->position[1] = y;
        Pose(slot)->position[2] = height;
    }
    void PlaceBall(float x, float y, float height) {
        ball_state()->position[0] = x;
        ball_state()->position[1] = y;
        ball_state()->position[2] = height;
    }
    float Step() { return LoadF32(pd::kStepTime); }
    // Steps of a pass over `distance` before any lower bound.
    int32_t PassSteps(float distance) {
        // Pass speed times step time is the travel per step, here about 12 / 60 = 0.2, and the
        // quotient loses its fraction. A distance of 6 gives 30 steps, while 0.1 gives 0.5 and so
        // 0, which a launcher has to raise to a lower bound.
        return SaturateToInt32(distance / (LoadF32(pd::kPassSpeed) * Step()));
    }
    GuestPtr<Player> receiver() { return SlotPlayer(2); }
};

using Launcher = void (*)(Guest&, GuestPtr<Ball>, GuestPtr<Player>);

TEST_F(LaunchTest, EachPassMemberAimsTimesAndCuesItsFlight) {
    PlacePlayer(2, 3.0f, 0.0f);
    const int32_t n = PassSteps(3.0f);
    // The high arc takes at least six steps. A count above that keeps the bound out of play, so
    // one n serves the four launchers, and it keeps the expected countdown n - 5 positive.
    ASSERT_GT(n, 6);
    struct Case {
        const char* name;
        Launcher launch;
        int32_t receiver_countdown;  // Player+116
        float lift;                  // beyond the arc, per step's time
        int32_t cue_kind;
    };
    // Has to match the height the fixture gives the ball. The pass to the player drops from it to
    // the carried height of 1, so its lift is -(1.5 - 1) = -0.5.
    const float ball_height = 1.5f;
    const Case cases[] = {
        {"plain", &LaunchPassPlainArc, 0, 0.0f, 1},
        {"low", &LaunchPassLowArc, 0, -1.0f, 1},
        {"high", &LaunchPassHighArc, n - 5, 2.0f, 2},
        {"to player", &LaunchPassToPlayer, n - 5, -(ball_height - 1.0f), 0},
    };
    for (const Case& k : cases) {
        Launches().ranged_cues.clear();
        ResetBall(guest(), ball());
        // A holder is named before each launch, so the -1 expected afterwards proves that the
        // launcher cleared it.
        ball()->holder_slot = 4;
        k.launch(guest(), ball(), receiver());
        // The vertical flight is timed over n + 1 steps, whereas the horizontal speed below
        // divides the distance by n alone. Both numbers come from the same count and must not be
        // swapped.
        const float t = float(n + 1) * Step();
        EXPECT_EQ(int32_t(ball()->catch_delay), n) << k.name;
        EXPECT_EQ(int32_t(ball()->receiver_slot), 2) << k.name;
        EXPECT_EQ(int32_t(ball()->holder_slot), -1) << k.name;
        EXPECT_EQ(float(ball()->velocity[0]), 3.0f / float(n)) << k.name;
        EXPECT_EQ(float(ball()->velocity[1]), 0.0f) << k.name;
        // With n = 15, t is 16 / 60 = 0.267 and half its square is 0.0356. The plain arc then
        // leaves at 0.0356 / 0.267 = 0.133. The high arc adds 2 / 60 = 0.0333 before the division
        // and leaves at about 0.258.
        EXPECT_EQ(float(ball()->velocity[2]), (0.5f * (t * t) + k.lift * Step()) / t) << k.name;
        EXPECT_EQ(int32_t(receiver()->wait_steps), n) << k.name;
        EXPECT_EQ(int32_t(receiver()->word116), k.receiver_countdown) << k.name;
        // A cue_kind of 0 in the table means that no cue is expected; it is not a kind that gets
        // fired.
        if (k.cue_kind == 0) {
            EXPECT_TRUE(Launches().ranged_cues.empty()) << k.name;
        } else {
            ASSERT_EQ(Launches().ranged_cues.size(), 1u) << k.name;
            EXPECT_EQ(Launches().ranged_cues[0].first, k.cue_kind) << k.name;
            EXPECT_EQ(Launches().ranged_cues[0].second, t) << k.name;  // the flight time
        }
    }
}

TEST_F(LaunchTest, ReceiverWithinOneStepsTravelGetsAtLeastOneStep) {
    // Half of one step's travel away, so the unbounded count is 0. The launchers divide by their
    // step count, and the lower bound is what keeps the speeds finite.
    PlacePlayer(2, 0.1f, 0.0f);
    ASSERT_EQ(PassSteps(0.1f), 0);
    struct Case {
        const char* name;
        Launcher launch;
        int32_t steps;
    };
    const Case cases[] = {
        {"plain", &LaunchPassPlainArc, 1},
        {"low", &LaunchPassLowArc, 1},
        {"high", &LaunchPassHighArc, 6},
        {"to player", &LaunchPassToPlayer, 1},  // the title divided by zero here
    };
    for (const Case& k : cases) {
        k.launch(guest(), ball(), receiver());
        EXPECT_EQ(int32_t(ball()->catch_delay), k.steps) << k.name;
        EXPECT_TRUE(std::isfinite(float(ball()->velocity[0]))) << k.name;
        EXPECT_TRUE(std::isfinite(float(ball()->velocity[2]))) << k.name;
    }
}

// The receiver stands at the ball's own x and y, so the offset has no direction. The horizontal
// speed has to come out as zero without any attempt to normalize a zero vector, which would show
// up in the report count.
TEST_F(LaunchTest, MeetingPointStraightBelowTheBallLeavesNoHorizontalSpeed) {
    PlacePlayer(2, 0.0f, 0.0f);
    for (Launcher launch : {&LaunchPassPlainArc, &LaunchPassHighArc, &LaunchPassToPlayer}) {
        launch(guest(), ball(), receiver());
        EXPECT_EQ(float(ball()->velocity[0]), 0.0f);
        EXPECT_EQ(float(ball()->velocity[1]), 0.0f);
    }
    EXPECT_EQ(ReportCount(), 0u);  // nothing was normalized
}

class PassChoiceLaunchTest : public LaunchTest {
  protected:
    // Which pass the chooser launched: the member that leaves the same flight.
    std::string Chosen(uint32_t follow_up = 0) {
        // The chooser does not say which arc it took. Its vertical speed and step count are kept,
        // then each member is launched from the same positions and compared. Exact float equality
        // works because the same function on the same input gives the same bits.
        ChoosePassLaunch(guest(), ball(), receiver(), follow_up);
        const float vz = ball()->velocity[2];
        const int32_t steps = ball()->catch_delay;
        const float parameter = ball()->launch_parameter;
        const struct {
            const char* name;
            Launcher launch;
        } members[] = {
            {"plain", &LaunchPassPlainArc}, {"low", &LaunchPassLowArc}, {"high", &LaunchPassHighArc}};
        std::string chosen = "none";
        for (const auto& m : members) {
            m.launch(guest(), ball(), receiver());
            if (float(ball()->velocity[2]) == vz && int32_t(ball()->catch_delay) == steps) chosen = m.name;
        }
        // The replayed launches work on the same ball, so the chooser's parameter is put back for
        // the caller to check.
        ball()->launch_parameter = parameter;
        return chosen;
    }
};

// An opponent close to the receiver picks the high arc and ends the search. One within 1 of the
// lane point picks the low arc, but a later tight opponent still overrides it. A receiver near the
// ball gets the plain arc whoever is around: 1.5 squared is 2.25, under the limit of 4.
TEST_F(PassChoiceLaunchTest, OpponentsNearTheLanePointAndTheReceiverPickTheArc) {
    struct Spot {
        float x, y;
    };
    struct Case {
        const char* name;
        float receiver_x;
        std::vector<Spot> opponents;  // slots 5.. in list order
        const char* expected;
        // With no opponent that matters, this is the squared distance from ball to receiver: 6 x 6
        // = 36. Otherwise it is the deciding opponent's squared distance to the receiver, also
        // when the lane point picked the arc: (3, 0.5) to (6, 0) gives 9 + 0.25 = 9.25.
        float parameter;  // Ball+44
    };
    // Ball at the origin; the lane point is the receiver's offset over 2.
    const Case cases[] = {
        {"nobody", 6.0f, {}, "plain", 36.0f},
        {"tight on the receiver", 6.0f, {{5.5f, 0.5f}}, "high", 0.5f},
        {"tight, but the receiver is near the ball", 1.5f, {{1.2f, 0.2f}}, "plain", 2.25f},
        {"near the lane point", 6.0f, {{3.0f, 0.5f}}, "low", 9.25f},
        {"lane point, then tight", 6.0f, {{3.0f, 0.5f}, {5.8f, 0.2f}}, "high", 0.08f},
        {"tight, then lane point: the loop stops", 6.0f, {{5.8f, 0.2f}, {3.0f, 0.5f}}, "high", 0.08f},
        {"on the lane, away from both", 6.0f, {{4.5f, 0.5f}}, "plain", 36.0f},
    };
    for (const Case& k : cases) {
        // Opponents left by the previous case would still count, so slots 5 to 9 go back to the
        // far corner first.
        for (int i = 5; i < 10; ++i) PlacePlayer(i, -12.0f, 6.0f);
        for (size_t i = 0; i < k.opponents.size(); ++i)
            PlacePlayer(5 + int(i), k.opponents[i].x, k.opponents[i].y);
        PlacePlayer(2, k.receiver_x, 0.0f);
        EXPECT_EQ(Chosen(), k.expected) << k.name;
        EXPECT_NEAR(float(ball()->launch_parameter), k.parameter, 1e-6f) << k.name;
    }
}

TEST_F(PassChoiceLaunchTest, ChoiceArmsTheCatchFollowUp) {
    PlacePlayer(2, 6.0f, 0.0f);
    ChoosePassLaunch(guest(), ball(), receiver(), 1);
    EXPECT_EQ(ball()->catch_follow_up, 1);
    // The second call shows that the argument is assigned and not merged: a 0 clears the 1 left by
    // the pass before.
    ChoosePassLaunch(guest(), ball(), receiver(), 0);
    EXPECT_EQ(ball()->catch_follow_up, 0);
}

// The receiver runs a timed move; its steps left are the move countdown less
// the margin (the timer scale 1, one step per unit).
class LeadPassTest : public LaunchTest {
  protected:
    LeadPassTest() {
        StoreF32(cd::kMoveTimerScale, 1.0f);
        // Makes one unit of the move timer equal one simulation step, so the countdowns in these
        // tests can be read as steps.
        StoreF32(cd::kMoveTableTimeScale, LoadF32(cd::kStepTime));
        SlotController(2)->random_move = 1;
        PlacePlayer(2, 6.0f, 0.0f);
    }
    void Countdown(float steps) { SlotController(2)->move_countdown = steps; }
};

TEST_F(LeadPassTest, ControllerWithoutATimedMoveRefusesAndLeavesTheBallAlone) {
    SlotController(2)->random_move = 0;
    // The next test launches with this same countdown, so the refusal here depends on the cleared
    // random_move alone. The call passes 1 as follow-up, and the 0 that remains shows the refusal
    // comes before anything is written to the ball.
    Countdown(60.0f);
    ball()->catch_follow_up = 0;
    ball()->holder_slot = 4;
    EXPECT_EQ(LaunchLeadPass(guest(), ball(), receiver(), 1), 0u);
    EXPECT_EQ(ball()->catch_follow_up, 0);  // the title armed it even here
    EXPECT_EQ(int32_t(ball()->holder_slot), 4);
    EXPECT_TRUE(Launches().ranged_cues.empty());
}

TEST_F(LeadPassTest, StepWhoseSpeedIsNearestThePassSpeedWins) {
    Countdown(60.0f);  // steps 23 to 42; at 12 per unit time the 6 take 30 steps
    EXPECT_EQ(LaunchLeadPass(guest(), ball(), receiver(), 1), 1u);
    EXPECT_EQ(ball()->catch_follow_up, 1);
    // Covering 6 in 30 steps is 6 / 0.5 = 12, exactly the pass speed. Step 29 would need about
    // 12.4 and step 31 about 11.6, so both lose.
    EXPECT_EQ(int32_t(ball()->catch_delay), 30);
    EXPECT_EQ(int32_t(ball()->receiver_slot), 2);
    EXPECT_EQ(int32_t(ball()->holder_slot), -1);
    EXPECT_EQ(float(ball()->velocity[0]), 6.0f / 30.0f);
    ASSERT_EQ(Launches().ranged_cues.size(), 1u);
    EXPECT_EQ(Launches().ranged_cues[0].first, 2);
    // The cue time is the chosen step count itself, without the extra step that the fixed arcs
    // add.
    EXPECT_EQ(Launches().ranged_cues[0].second, 30.0f * Step());
}

// When the search finds no step, the ball is thrown at the rim instead, recognizable by receiver
// and catch delay both at -1 and by the absence of a cue. The answer is still 1 because the ball
// has left, and the follow-up is armed as for a real pass.
TEST_F(LeadPassTest, NoFittingStepThrowsAtTheRimAndStillAnswersOne) {
    struct Case {
        const char* name;
        float countdown;
    };
    const Case cases[] = {
        {"first step not before the last", 37.5f},
        {"every step too slow", 100.0f},
        {"a runaway countdown", 3.0e9f},  // searched only up to a bound
    };
    for (const Case& k : cases) {
        ResetBall(guest(), ball());
        Countdown(k.countdown);
        EXPECT_EQ(LaunchLeadPass(guest(), ball(), receiver(), 1), 1u) << k.name;
        EXPECT_EQ(int32_t(ball()->receiver_slot), -1) << k.name;
        EXPECT_EQ(int32_t(ball()->catch_delay), -1) << k.name;
        EXPECT_EQ(ball()->catch_follow_up, 1) << k.name;
    }
    EXPECT_TRUE(Launches().ranged_cues.empty());
}

class RimLaunchTest : public LaunchTest {
  protected:
    // Constants for throws at a rim 12 along the attacking direction and 3 high. The two step
    // limits are stored per unit of time, so they shrink by the step time before they bound a
    // single step's travel.
    RimLaunchTest() {
        StoreF32(pd::kRimX, 12.0f);
        StoreF32(pd::kRimHeight, 3.0f);
        StoreF32(pd::kRimThrowHeight, 3.5f);
        StoreF32(pd::kConst16C4, 30.0f);
        StoreF32(pd::kShotArcLevel, 0.75f);
        StoreF32(pd::kShotSpeedPerDistance, 0.05f);
        StoreF32(pd::kShotMinStep, 6.0f);   // 0.1 per step
        StoreF32(pd::kShotMaxStep, 15.0f);  // 0.25 per step
        StoreF32(pd::kConst1614, -0.5f);
        StoreF32(pd::kReverseFactor, -1.0f);
    }
    // A moment before the end of the period with the score level: every shot
    // of the side in possession is a catch-up chance.
    void OpenCatchUpChance() { play_state()->clock = 1.0e-6f; }
    // The shot's step count, read back from the flight time the catch-up test gets.
    int32_t ShotSteps() {
        // The step count can be read only from a posted event, and the event is posted only for a
        // catch-up chance. Without this the log stays empty and the function answers -1.
        OpenCatchUpChance();
        Launches().posts.clear();
        LaunchShot(guest(), ball());
        if (Launches().posts.empty()) return -1;
        // The posted time covers the steps plus one, so one is taken off. Rounding to the nearest
        // integer absorbs the float error of dividing by the step time.
        return int32_t(std::lround(Launches().posts.back().time / Step())) - 1;
    }
};

TEST_F(RimLaunchTest, RimThrowFliesTheFixedTimeTowardTheRim) {
    PlaceBall(8.0f, 3.0f, 1.5f);
    // A receiver address is passed, yet the ball ends up with no receiver: a throw at the rim is
    // not meant for a particular catcher.
    LaunchBallAtRim(guest(), ball(), receiver().address(), 1);
    EXPECT_EQ(ball()->catch_follow_up, 1);
    EXPECT_EQ(int32_t(ball()->receiver_slot), -1);
    EXPECT_EQ(int32_t(ball()->holder_slot), -1);
    EXPECT_EQ(int32_t(ball()->catch_delay), -1);
    EXPECT_FLOAT_EQ(float(ball()->velocity[0]), 0.8f);  // the planar unit of (4, -3)
    EXPECT_FLOAT_EQ(float(ball()->velocity[1]), -0.6f);
    // The flight lasts a fixed 30 steps whatever the distance, so t is about 0.5 and the vertical
    // speed is (2 / 60 + 0.125) / 0.5 = 0.317. The horizontal speed is a unit vector per step,
    // giving only the direction and not a landing point.
    const float t = 30.0f * Step();
    EXPECT_EQ(float(ball()->velocity[2]), ((3.5f - 1.5f) * Step() + 0.5f * (t * t)) / t);

    // Straight below the rim point: no horizontal speed and nothing normalized.
    PlaceBall(12.0f, 0.0f, 1.0f);
    LaunchBallAtRim(guest(), ball(), 0, 0);
    EXPECT_EQ(float(ball()->velocity[0]), 0.0f);
    EXPECT_EQ(float(ball()->velocity[1]), 0.0f);
    EXPECT_EQ(ReportCount(), 0u);
    // The rim lies along the match's attacking direction.
    match()->attack_direction = -1.0f;
    // With the direction reversed the rim is at x = -12, so a ball at -8 has to travel further
    // down the axis.
    PlaceBall(-8.0f, 0.0f, 1.0f);
    LaunchBallAtRim(guest(), ball(), 0, 0);
    EXPECT_FLOAT_EQ(float(ball()->velocity[0]), -1.0f);
}

// Travel per step grows with the distance to the rim and is held between 0.1 and 0.25. The step
// count is distance over travel with the fraction dropped: 1.15 / 0.1 = 11.5 gives 11. Directly
// under the rim the distance is 0 and the count is raised to 1.
TEST_F(RimLaunchTest, ShotTravelIsClampedPerStepAndTakesAtLeastOneStep) {
    struct Case {
        const char* name;
        float x;
        int32_t steps;
    };
    const Case cases[] = {
        {"far: capped at 0.25 a step", 2.0f, 40},    // 10 x 0.05 = 0.5
        {"middle: 0.05 per unit", 7.0f, 20},         // 5 x 0.05 = 0.25
        {"near: raised to 0.1 a step", 10.85f, 11},  // 1.15 x 0.05 = 0.0575
        {"under the rim: one step", 12.0f, 1},
    };
    for (const Case& k : cases) {
        PlaceBall(k.x, 0.0f, 2.0f);
        EXPECT_EQ(ShotSteps(), k.steps) << k.name;
        EXPECT_EQ(ball()->in_flight, 1) << k.name;
        EXPECT_EQ(float(ball()->flight_time), 0.0f) << k.name;
        EXPECT_EQ(float(ball()->launch_parameter), 0.75f) << k.name;
        EXPECT_EQ(int32_t(ball()->holder_slot), -1) << k.name;
    }
    PlaceBall(2.0f, 0.0f, 2.0f);
    // Called for the launch alone; the returned count is already covered by the first case.
    ShotSteps();
    EXPECT_EQ(float(ball()->velocity[0]), 10.0f / 40.0f);
    const float t = 41.0f * Step();
    // Here t is 41 / 60 = 0.683. The bracket is -0.233 - 0.0167 = -0.250, and multiplying by -1 /
    // t turns it into a rise of 0.366. The expression keeps its order of operations because the
    // comparison is exact.
    EXPECT_EQ(float(ball()->velocity[2]), (-0.5f * (t * t) - Step() * (3.0f - 2.0f)) * (-1.0f / t));
}

// Phase 7 makes the shot worth 1 without asking for the court point, and uses up one of the
// attempts. In phase 3 the court point is asked for once: 0 gives 3 points and cue 4, 1 gives 2
// points and cue 3, and the attempts stay.
TEST_F(RimLaunchTest, ShotValueAndCueFollowThePhaseAndTheCourtPoint) {
    struct Case {
        const char* name;
        int32_t phase;
        uint32_t court_point;
        int32_t value, cue;
        int classified, attempts_left;
    };
    const Case cases[] = {
        {"one-point phase", 7, 0, 1, 3, 0, 1},
        {"outside the arc", 3, 0, 3, 4, 1, 2},
        {"inside the arc", 3, 1, 2, 3, 1, 2},
    };
    for (const Case& k : cases) {
        // Emptying the log also resets court_point, so the case's answer has to be set after this
        // line.
        Launches() = {};
        Launches().court_point = k.court_point;
        play_state()->phase = k.phase;
        match()->attempts_left = 2;
        PlaceBall(5.0f, 1.0f, 2.0f);
        LaunchShot(guest(), ball());
        EXPECT_EQ(int32_t(ball()->value), k.value) << k.name;
        EXPECT_EQ(Launches().shot_cues, std::vector<int32_t>{k.cue}) << k.name;
        EXPECT_EQ(Launches().classified, k.classified) << k.name;
        EXPECT_EQ(int32_t(match()->attempts_left), k.attempts_left) << k.name;
        EXPECT_TRUE(Launches().posts.empty()) << k.name;  // no catch-up chance
    }
}

TEST_F(RimLaunchTest, CatchUpChancePostsTheRollAndTheShooter) {
    OpenCatchUpChance();
    ball()->roll_success = 1;
    ball()->holder_slot = 3;
    // The event names the shooter by presentation id, not by slot. Using 13 for slot 3 keeps the
    // two from being confused.
    SlotPlayer(3)->presentation_id = 13;
    LaunchShot(guest(), ball());
    ASSERT_EQ(Launches().posts.size(), 1u);
    EXPECT_EQ(Launches().posts[0].match, match().address());
    EXPECT_EQ(Launches().posts[0].score, 1u);
    EXPECT_EQ(Launches().posts[0].shooter, 13);

    // No holder: no shooter to read, 0 is posted.
    Launches().posts.clear();
    ball()->holder_slot = -1;
    LaunchShot(guest(), ball());
    ASSERT_EQ(Launches().posts.size(), 1u);
    EXPECT_EQ(Launches().posts[0].shooter, 0);
}

TEST_F(RimLaunchTest, AShotIsACatchUpChanceOnlyWhenItsPointsCanLevelTheScore) {
    OpenCatchUpChance();
    // The shot from here is worth 3; team 0 holds the ball.
    for (auto [behind, posts] : {std::pair{3, 1u}, std::pair{4, 0u}, std::pair{-1, 0u}}) {
        Launches().posts.clear();
        play_state()->points[0] = 10;
        play_state()->points[1] = 10 + behind;
        LaunchShot(guest(), ball());
        EXPECT_EQ(int32_t(ball()->value), 3);
        EXPECT_EQ(Launches().posts.size(), posts) << behind;
    }
}

}  // namespace
