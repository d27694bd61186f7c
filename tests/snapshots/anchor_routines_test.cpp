// The anchor routines: one step toward the marked player, a point ahead of
// the ball's player or the zone anchor, and the lead run straight ahead.

#include "generated/default/snapshots/anchor_routines.h"

#include <gtest/gtest.h>

#include "tests/snapshots/play_routine_world.h"

namespace test {
namespace {

using namespace title;

class AnchorRoutinesTest : public PlayRoutineWorld {};

struct FollowCase {
    const char* what;
    float direction;
    float rx, ry, rz;  // the reference player; the owner stands at (0, 0, 0)
    RoutineTarget want;
};

TEST_F(AnchorRoutinesTest, FollowingTheMarkedPlayerStepsOnlyOnAxesBeyondTheMargin) {
    // Step length 2, follow margin 1.5.
    const FollowCase cases[] = {
        {"exactly the margin ahead: no step, plain target", 1.0f, 1.5f, 0.0f, 0.25f, {0.0f, 0.0f, 0.5f, 0}},
        {"exactly the margin behind: no step", 1.0f, -1.5f, 1.5f, 0.0f, {0.0f, 0.0f, 0.0f, 0}},
        {"beyond it ahead: one step forward", 1.0f, 1.625f, 0.0f, 0.0f, {2.0f, 0.0f, 0.0f, 1}},
        {"beyond it across: one step down", 1.0f, 0.0f, -1.625f, 0.0f, {0.0f, -2.0f, 0.0f, 1}},
        {"side 0 attacking the other way: toward lower court x",
         -1.0f,
         -1.625f,
         0.0f,
         0.0f,
         {-2.0f, 0.0f, 0.0f, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        match()->attack_direction = c.direction;
        Place(0, 0.0f, 0.0f);
        Place(6, c.rx, c.ry, c.rz);
        PlayRoutine0(guest(), State(0), SlotPlayer(6));
        const RoutineTarget t = TargetOf(0);
        EXPECT_EQ(t.x, c.want.x);
        EXPECT_EQ(t.y, c.want.y);
        EXPECT_EQ(t.z, c.want.z);
        EXPECT_EQ(t.kind, c.want.kind);
    }
}

TEST_F(AnchorRoutinesTest, TheBallPlayersRoutineAimsOneUnitAheadOfIt) {
    Place(0, 0.0f, 0.0f);
    Place(6, 0.0f, 0.0f);  // level: the anchor one unit ahead is inside the margin
    PlayRoutine10(guest(), State(0), SlotPlayer(6));
    EXPECT_EQ(TargetOf(0).kind, 0);
    EXPECT_EQ(TargetOf(0).x, 0.0f);

    Place(6, 0.625f, 0.0f);  // anchor 1.625: one step forward
    PlayRoutine10(guest(), State(0), SlotPlayer(6));
    EXPECT_EQ(TargetOf(0).kind, 1);
    EXPECT_EQ(TargetOf(0).x, 2.0f);
}

TEST_F(AnchorRoutinesTest, WithoutAReferencePlayerNothingMoves) {
    Place(0, 0.0f, 0.0f);
    PlayRoutine0(guest(), State(0), GuestPtr<Player>(0u));
    PlayRoutine10(guest(), State(0), GuestPtr<Player>(0u));
    EXPECT_EQ(TargetOf(0).kind, -1);
}

struct ZoneCase {
    int32_t scheme;
    float step_length;
    float want_x, want_y;
};

TEST_F(AnchorRoutinesTest, TheZoneAnchorIsTheCornerSumOverTheStepLength) {
    // Zone 0: set 0 spans x 0..14, y -7.5..-2.5; set 1 spans x -4..14 and is set back by 3.
    const ZoneCase cases[] = {
        {1, 2.0f, 7.0f, -5.0f},
        {2, 2.0f, 2.0f, -5.0f},
        {0, 2.0f, 2.0f, -5.0f},
        {1, 4.0f, 3.5f, -2.5f},  // not a midpoint once the step length is not 2
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "scheme " << c.scheme << ", step " << c.step_length);
        SetScheme(0, c.scheme);
        StoreF32(play_routine_data::kStepLength, c.step_length);
        const auto out = Point(9.0f, 9.0f, 9.0f);
        EXPECT_EQ(GetZoneAnchor(guest(), out, State(0)), out.address());
        EXPECT_EQ(float(out[0]), c.want_x);
        EXPECT_EQ(float(out[1]), c.want_y);
        EXPECT_EQ(float(out[2]), 0.0f);
    }
}

TEST_F(AnchorRoutinesTest, TheZoneRoutineReturnsToTheAnchorMovedBackInZoneSet1) {
    // Set 1's anchor of zone 0 lies at x 2 (5 moved back by 3); the zone margin is 0.5.
    Place(0, 2.5f, -5.0f);
    PlayRoutine1(guest(), State(0));
    EXPECT_EQ(TargetOf(0).kind, 0);
    EXPECT_EQ(TargetOf(0).x, 2.5f);

    Place(0, 2.625f, -5.0f);
    PlayRoutine1(guest(), State(0));
    EXPECT_EQ(TargetOf(0).kind, 1);
    EXPECT_EQ(TargetOf(0).x, 0.625f);

    // In set 0 the anchor is x 7: the same spot is far behind it.
    SetScheme(0, 1);
    PlayRoutine1(guest(), State(0));
    EXPECT_EQ(TargetOf(0).x, 4.625f);
}

struct LeadRunCase {
    float direction;
    float y;
    RoutineTarget want;
};

TEST_F(AnchorRoutinesTest, TheLeadRunAlwaysStepsAheadWithTheFlaggedTarget) {
    // Owner at court x 3, height 0.75; lead-run lines 0.5 and -0.5.
    const LeadRunCase cases[] = {
        {1.0f, 0.0f, {5.0f, 0.0f, 0.75f, 1}},      {1.0f, 0.5f, {5.0f, 0.5f, 0.75f, 1}},
        {1.0f, 0.625f, {5.0f, -1.375f, 0.75f, 1}}, {1.0f, -0.625f, {5.0f, 1.375f, 0.75f, 1}},
        {-1.0f, 0.0f, {1.0f, 0.0f, 0.75f, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "direction " << c.direction << ", y " << c.y);
        match()->attack_direction = c.direction;
        Place(0, 3.0f, c.y, 0.75f);
        PlayRoutine9(guest(), State(0));
        const RoutineTarget t = TargetOf(0);
        EXPECT_EQ(t.x, c.want.x);
        EXPECT_EQ(t.y, c.want.y);
        EXPECT_EQ(t.z, c.want.z);
        EXPECT_EQ(t.kind, c.want.kind);
    }
}

}  // namespace
}  // namespace test
