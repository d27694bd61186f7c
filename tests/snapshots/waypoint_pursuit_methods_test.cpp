// Waypoint pursuits: the routine timer before the wait, the band arrival, the
// re-aim while the rule flag is set, the reached tests, the open spot.

#include "generated/default/snapshots/waypoint_pursuit_methods.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/snapshots/target_method_world.h"

namespace {

using namespace title;
using Log = std::vector<std::string>;
using Targets = std::vector<test::TargetPoint>;
using target_owner::WaypointOf;
using target_owner::WaypointReachedOf;
namespace tdata = target_method_data;

using PursuitMethod = void (*)(Guest&, GuestPtr<PlayerActionState>);

// Starts the owner 4 short of the waypoint in y, well outside the 0.5 arrival distance, and at x =
// -10, inside the band from -13 to -7. The timer of 2.0 allows sixteen steps before it reaches
// zero.
class WaypointPursuitTest : public test::TargetMethodWorld {
  protected:
    WaypointPursuitTest() {
        // With a draw scale of 1/1024 and a swing of 4, a draw of 256 becomes exactly 0.25 and
        // shifts x by (0.25 - 0.5) * 4 = -1.
        const std::pair<uint32_t, float> constants[] = {
            {tdata::kArriveY, 0.5f},          {tdata::kDrawScale, 1.0f / 1024.0f}, {tdata::kSwing, 4.0f},
            {tdata::kPursuitXMin, -13.0f},    {tdata::kSidelineXMax, 13.0f},       {tdata::kBandXMax, -7.0f},
            {tdata::kEdgeTriggerHigh, 12.0f},
        };
        for (const auto& [address, value] : constants) StoreF32(address, value);
        Place(0, -10.0f, 2.0f);
        SetWaypoint(-10.0f, 6.0f, 0.0f);
        WaypointReachedOf(owner()) = 0;
        owner()->routine_timer = 2.0f;
    }
    void Run(PursuitMethod m) { m(guest(), state()); }
};

TEST_F(WaypointPursuitTest, AnExpiredRoutineTimerSwitchesToCode17BeforeTheWait) {
    for (PursuitMethod m : {&PursueSidelineWaypoint, &PursueBandWaypoint}) {
        fakes() = {};
        owner()->wait_steps = 3;
        // One step takes 0.0625 to -0.0625. The wait count staying at 3 shows that the expiry is
        // handled before the wait is touched.
        owner()->routine_timer = 0.0625f;  // half a step left
        Run(m);
        EXPECT_EQ(Logged(), (Log{"action 17"}));
        EXPECT_EQ(int32_t(owner()->wait_steps), 3);
    }
}

TEST_F(WaypointPursuitTest, EveryPursuitWaitsOutItsStepsFirst) {
    for (PursuitMethod m : {&PursueSidelineWaypoint, &PursueBandWaypoint, &PursueWaypointOrFlag,
                            &PursueWaypoint, &PursueOpenSpot}) {
        fakes() = {};
        // Set again for each method, since the previous run used up one step. The timer still has
        // ample time, so expiry cannot hide the wait.
        owner()->wait_steps = 2;
        Run(m);
        EXPECT_TRUE(fakes().log.empty());
        EXPECT_EQ(int32_t(owner()->wait_steps), 1);
    }
}

TEST_F(WaypointPursuitTest, TheSidelinePursuitReAimsWithOneDrawPerStepOnlyWhileTheRuleFlagIsSet) {
    fakes().rule_flag = 1;
    // Each re-aim starts from the owner's x, not from the previous waypoint: with the owner at -10
    // the draws give -11, about -8.1 and -12.
    Queue({256, 999, 0});
    Run(&PursueSidelineWaypoint);  // -10 + (0.25 - 0.5) * 4
    EXPECT_EQ(float(WaypointOf(owner())[0]), -11.0f);
    Run(&PursueSidelineWaypoint);  // -10 + 0.48 * 4, within the bounds
    Run(&PursueSidelineWaypoint);  // -12, still above XMIN
    EXPECT_EQ(fakes().Count("draw"), 3);
    EXPECT_EQ(Logged({"target", "flagged target"}), (Log{"target", "target", "target"}));
    EXPECT_EQ(WaypointReachedOf(owner()), 0);

    fakes() = {};
    // The last re-aim left the waypoint at (-12, 6), so the owner now stands 0.25 away in y,
    // inside the arrival distance. The reset above also cleared the rule flag, which is why no
    // draw follows.
    Place(0, -12.0f, 5.75f);
    Run(&PursueSidelineWaypoint);
    EXPECT_EQ(fakes().Count("draw"), 0);
    EXPECT_EQ(Logged(), (Log{"flagged target"}));
    EXPECT_EQ(WaypointReachedOf(owner()), 1);
    Run(&PursueSidelineWaypoint);  // reached: only the timer runs
    EXPECT_EQ(Logged(), (Log{"flagged target"}));
    // Three re-aiming steps and two after the reset make five, so the timer also ran on the step
    // after arrival.
    EXPECT_EQ(float(owner()->routine_timer), 2.0f - 5.0f * StepLength());
}

TEST_F(WaypointPursuitTest, AReAimedXIsClampedToTheMethodRangeUpperBoundFirst) {
    fakes().rule_flag = 1;
    struct Case {
        PursuitMethod m;
        float px;
        uint32_t draw;
        float x;
    };
    // Draw 999 shifts x by about +1.9 and draw 0 by -2, so the unclamped results are about 13.9,
    // -14, about -6.1 and -14. Each lands outside the range of its method.
    const Case cases[] = {
        {&PursueSidelineWaypoint, 12.0f, 999, 13.0f},
        {&PursueSidelineWaypoint, -12.0f, 0, -13.0f},
        {&PursueBandWaypoint, -8.0f, 999, -7.0f},
        {&PursueBandWaypoint, -12.0f, 0, -13.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.px);
        Place(0, c.px, 2.0f);
        Queue({c.draw});
        owner()->routine_timer = 2.0f;
        Run(c.m);
        EXPECT_EQ(float(WaypointOf(owner())[0]), c.x);
    }
    // Where the bounds cross, XMIN is applied last.
    StoreF32(tdata::kSidelineXMax, -14.0f);
    Queue({500});
    Run(&PursueSidelineWaypoint);
    EXPECT_EQ(float(WaypointOf(owner())[0]), -13.0f);
}

TEST_F(WaypointPursuitTest, ABandArrivalStandsStillUntilTheCappedTimerRunsOut) {
    Place(0, -10.0f, 5.75f);
    Run(&PursueBandWaypoint);
    // The first target is the waypoint and the second the owner's own position, which stops the
    // owner where it stands.
    EXPECT_EQ(Logged(), (Log{"target", "target"}));
    EXPECT_EQ(fakes().targets[0], (test::TargetPoint{-10.0f, 6.0f, 0.0f, false}));
    EXPECT_EQ(fakes().targets[1], (test::TargetPoint{-10.0f, 5.75f, 0.0f, false}));
    // The step leaves 1.875, which the arrival cuts to 0.5. The reached mark stays clear, so the
    // following calls go on counting down.
    EXPECT_EQ(float(owner()->routine_timer), 0.5f);
    EXPECT_EQ(WaypointReachedOf(owner()), 0);

    Run(&PursueBandWaypoint);  // 0.375
    Run(&PursueBandWaypoint);  // 0.25
    Run(&PursueBandWaypoint);  // 0.125
    Run(&PursueBandWaypoint);  // 0: not yet below
    // The run before this ended at exactly zero without switching; the next one goes to -0.125 and
    // does.
    fakes().log.clear();
    Run(&PursueBandWaypoint);
    EXPECT_EQ(Logged(), (Log{"action 17"}));
}

TEST_F(WaypointPursuitTest, LeavingTheBandWithTheFlagClearMarksReachedAndEndsThePursuit) {
    // The first two lie half a unit outside either edge of the band and the last is inside. With y
    // at 2 the arrival test cannot fire, so the position in x decides alone.
    for (float x : {-6.5f, -13.5f, -10.0f}) {
        SCOPED_TRACE(x);
        fakes() = {};
        WaypointReachedOf(owner()) = 0;
        Place(0, x, 2.0f);
        Run(&PursueBandWaypoint);
        const bool left = x != -10.0f;
        // Leaving still sends the waypoint target first, then changes the action in the same step.
        EXPECT_EQ(Logged(), left ? (Log{"target", "action 17"}) : (Log{"target"}));
        EXPECT_EQ(WaypointReachedOf(owner()), left ? 1 : 0);
    }
}

TEST_F(WaypointPursuitTest, TheSteeringPursuitsKeepAimingAndDifferOnlyInTheRuleFlag) {
    struct Case {
        PursuitMethod m;
        uint32_t rule_flag, at_target;
        uint8_t reached;
    };
    // A set rule flag marks the waypoint reached for the first method only; being at the target
    // does so for both.
    const Case cases[] = {
        {&PursueWaypointOrFlag, 1, 0, 1}, {&PursueWaypointOrFlag, 0, 1, 1}, {&PursueWaypointOrFlag, 0, 0, 0},
        {&PursueWaypoint, 1, 0, 0},       {&PursueWaypoint, 0, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flag " << c.rule_flag << " at target " << c.at_target);
        fakes() = {};
        fakes().rule_flag = c.rule_flag;
        fakes().at_target = c.at_target;
        WaypointReachedOf(owner()) = 0;
        Run(c.m);
        // One unflagged target is expected in all five cases, including those where the step marks
        // the waypoint reached.
        EXPECT_EQ(fakes().targets, (Targets{{-10.0f, 6.0f, 0.0f, false}}));
        EXPECT_EQ(WaypointReachedOf(owner()), c.reached);
    }
    fakes() = {};
    // Starts from an already reached waypoint with both answers at zero: the method must neither
    // stop aiming nor clear the mark.
    WaypointReachedOf(owner()) = 1;
    Run(&PursueWaypoint);  // reached, still steered
    EXPECT_EQ(Logged(), (Log{"target"}));
    EXPECT_EQ(IsWaypointReached(guest(), state()), 1u);
    WaypointReachedOf(owner()) = 0;
    EXPECT_EQ(IsWaypointReached(guest(), state()), 0u);
}

TEST_F(WaypointPursuitTest, NearAnEndTheOpenSpotIsTheEndPointWhenNoOpponentBlocksTheWay) {
    // Read from the world's data rather than set here, so the expected end points follow the
    // stored values.
    const float edge_high = LoadF32(tdata::kEdgeHigh);
    const float edge_low = LoadF32(tdata::kEdgeLow);
    // The point (1, 2) stands for the lane exit and differs from the owner's y of 3, so a recorded
    // target reveals which branch chose it.
    fakes().lane_exit[0] = 1.0f;
    fakes().lane_exit[1] = 2.0f;
    // Parks the opposing slots far below the owner's line at y = 3, so that slot 7 alone can block
    // it.
    for (int i = 5; i < 10; ++i) Place(i, 0.0f, -6.0f);
    struct Case {
        const char* name;
        float px;
        bool blocked;
        float x;
    };
    const Case cases[] = {
        {"high end clear", 12.5f, false, edge_high}, {"high end blocked", 12.5f, true, 1.0f},
        {"low end clear", -13.5f, false, edge_low},  {"low end blocked", -13.5f, true, 1.0f},
        {"away from the ends", 11.0f, false, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fakes().targets.clear();
        Place(0, c.px, 3.0f);
        // A blocker stands halfway in x between owner and end point and 0.5 off the line in y.
        // Otherwise slot 7 goes back to the parking spot, undoing the previous case.
        Place(7, c.blocked ? (c.px + (c.px > 0 ? edge_high : edge_low)) / 2.0f : 0.0f,
              c.blocked ? 3.5f : -6.0f);
        Run(&PursueOpenSpot);
        // An expected x of 1 marks the lane exit, whose y is 2; an end point keeps the owner's y.
        const float y = c.x == 1.0f ? 2.0f : 3.0f;
        EXPECT_EQ(fakes().targets, (Targets{{c.x, y, 0.0f, true}}));
    }
}

}  // namespace
