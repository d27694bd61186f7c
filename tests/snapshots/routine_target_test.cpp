// The routine target: the probe for opponents on the way, the sideways shift
// past them, and the choice of setter by how far the reference player leads.

#include "generated/default/snapshots/routine_target.h"

#include <gtest/gtest.h>

#include "tests/snapshots/play_routine_world.h"

namespace test {
namespace {

using namespace title;

class RoutineTargetTest : public PlayRoutineWorld {};

struct ShiftCase {
    const char* what;
    float px, py;      // the owner
    float tx, ty, tz;  // the target
    float ox, oy;      // an opponent
    float want_y;      // the target y handed on
};

TEST_F(RoutineTargetTest, AnOpponentOnTheWayShiftsOnlyTheTargetY) {
    const ShiftCase cases[] = {
        {"inside the bounds, way straight along x: shifted down", 0.0f, 0.5f, 2.0f, 0.5f, 0.3f, 1.5f, 0.5f,
         -1.5f},
        {"y exactly one is inside the bounds: follows the way up", 0.0f, 1.0f, 2.0f, 1.5f, 0.0f, 1.0f, 1.25f,
         3.5f},
        {"above one: shifted down even on a way up", 0.0f, 1.5f, 2.0f, 2.0f, 0.0f, 1.0f, 1.75f, 0.0f},
        {"below the negative unit: shifted up", 0.0f, -1.5f, 2.0f, -1.5f, 0.0f, 1.5f, -1.5f, 0.5f},
        {"inside the bounds, way down: shifted down", 0.0f, 0.0f, 0.0f, -2.0f, 0.0f, 0.0f, -1.0f, -4.0f},
        {"behind the owner: not counted", 0.0f, 0.0f, 2.0f, 0.0f, 0.0f, -0.5f, 0.0f, 0.0f},
        {"beyond the probe point: not counted", 0.0f, 0.0f, 2.0f, 0.0f, 0.0f, 3.5f, 0.0f, 0.0f},
        {"level with the owner in x and y: no probe", 0.0f, 0.0f, 0.0f, 0.0f, 5.0f, 0.0f, 0.0f, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Place(0, c.px, c.py);
        Place(5, c.ox, c.oy);
        SlotController(0)->target_kind = -1;
        SetRoutineTarget(guest(), State(0), Point(c.tx, c.ty, c.tz), SlotPlayer(0));
        const RoutineTarget t = TargetOf(0);
        EXPECT_EQ(t.x, c.tx);
        EXPECT_EQ(t.y, c.want_y);
        EXPECT_EQ(t.z, c.tz);
        EXPECT_EQ(t.kind, 0);
    }
}

TEST_F(RoutineTargetTest, ATeammateOnTheWayIsNoObstacle) {
    Place(0, 0.0f, 0.0f);
    Place(1, 1.5f, 0.0f);
    SetRoutineTarget(guest(), State(0), Point(2.0f, 0.0f, 0.0f), SlotPlayer(0));
    EXPECT_EQ(TargetOf(0).y, 0.0f);
}

struct LeadCase {
    float direction;
    float reference_x;
    int32_t want_kind;
};

TEST_F(RoutineTargetTest, OnlyAReferenceMoreThanTheLeadMarginAheadGetsTheFlaggedTarget) {
    // The owner stands at court x 1; the lead margin is 1.5.
    const LeadCase cases[] = {
        {1.0f, 2.5f, 0},     // exactly the margin ahead
        {1.0f, 2.625f, 1},   // beyond it
        {1.0f, -3.0f, 0},    // behind
        {-1.0f, 2.625f, 0},  // ahead in court x is behind when side 0 attacks the other way
        {-1.0f, -0.625f, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "direction " << c.direction << ", reference x " << c.reference_x);
        match()->attack_direction = c.direction;
        Place(0, 1.0f, 5.0f);
        Place(6, c.reference_x, -5.0f);
        const auto target = Point(1.0f, 6.0f, 0.0f);
        EXPECT_EQ(IsPlayerWellAhead(guest(), State(0), target, SlotPlayer(6)), uint32_t(c.want_kind));
        SetRoutineTarget(guest(), State(0), target, SlotPlayer(6));
        EXPECT_EQ(TargetOf(0).kind, c.want_kind);
    }
}

}  // namespace
}  // namespace test
