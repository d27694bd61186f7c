// Waypoint set-up: the sideline count, the band edge, the formation row and
// the random waypoint's draws, clamps and lane rule.

#include "generated/default/snapshots/waypoint_setup_methods.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/snapshots/target_method_world.h"

namespace {

using namespace title;
using Triple = std::vector<float>;
using target_owner::WaypointReachedOf;
namespace tdata = target_method_data;

// Gives the bounds mostly different values, so a waypoint shows which limit produced it. The
// starting waypoint (-1, -2, -3) with the reached mark set serves as a pattern that reveals
// whether a method wrote anything.
class WaypointSetupTest : public test::TargetMethodWorld {
  protected:
    WaypointSetupTest() {
        const std::pair<uint32_t, float> constants[] = {
            {tdata::kSpread, 2.0f},    {tdata::kSideLow, -6.0f},   {tdata::kSideHigh, 6.5f},
            {tdata::kBandHigh, 0.5f},  {tdata::kBandLow, -0.75f},  {tdata::kDrawScale, 0.001f},
            {tdata::kYLowPos, 1.0f},   {tdata::kYHighPos, 7.0f},   {tdata::kYLowNeg, -7.0f},
            {tdata::kYHighNeg, -1.0f}, {tdata::kXHighBall, 12.0f}, {tdata::kXHighOther, 13.0f},
            {tdata::kLanePos, 4.0f},   {tdata::kLaneNeg, -4.0f},   {tdata::kRandomWaypointDepth, 8.0f},
        };
        for (const auto& [address, value] : constants) StoreF32(address, value);
        SetWaypoint(-1.0f, -2.0f, -3.0f);
        WaypointReachedOf(owner()) = 1;
    }
    void Random() { SetRandomWaypoint(guest(), state()); }
};

TEST_F(WaypointSetupTest, TheSidelineWaypointIsSetOnlyWhenTheOwnerSideIsNotOutnumbered) {
    struct Case {
        const char* name;
        float owner_y;
        float mates_y[4];
        bool moves;
        float sideline_y;
    };
    // The owner is counted with its own side. In the first case that makes three against two, so
    // the waypoint moves; in the third it is two against three. A y of zero belongs to neither
    // side, which tips the fourth case and rules out the fifth.
    const Case cases[] = {
        {"most on the owner's side", 2.0f, {1.0f, 3.0f, -1.0f, -2.0f}, true, 6.5f},
        {"the owner counts on its own side", -2.0f, {-1.0f, -3.0f, 1.0f, 2.0f}, true, -6.0f},
        {"outnumbered", 2.0f, {1.0f, -3.0f, -1.0f, -2.0f}, false, 0.0f},
        {"a teammate on the axis counts as other", 2.0f, {1.0f, 0.0f, 0.0f, -2.0f}, false, 0.0f},
        {"owner on the long axis", 0.0f, {1.0f, 3.0f, 4.0f, 2.0f}, false, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetWaypoint(-1.0f, -2.0f, -3.0f);
        // Both values are set to what the method must change: a refused move marks the waypoint
        // reached, and the timer is reloaded to 2.0 whether or not it moves.
        WaypointReachedOf(owner()) = 0;
        owner()->routine_timer = 0.0f;
        Place(0, 5.0f, c.owner_y, 0.25f);
        for (int i = 1; i < 5; ++i) Place(i, 0.0f, c.mates_y[i - 1]);
        SetSidelineWaypoint(guest(), state());
        // A move replaces y alone with the side line; x and height come from the owner's position.
        EXPECT_EQ(Waypoint(), c.moves ? (Triple{5.0f, c.sideline_y, 0.25f}) : (Triple{-1.0f, -2.0f, -3.0f}));
        EXPECT_EQ(WaypointReachedOf(owner()), c.moves ? 0 : 1);
        EXPECT_EQ(float(owner()->routine_timer), 2.0f);
    }
}

TEST_F(WaypointSetupTest, TheBandWaypointTakesTheEdgeOfTheOwnerSide) {
    // Zero counts as the upper side and takes the 0.5 edge; a negative y takes -0.75.
    for (float y : {0.0f, -0.5f}) {
        SCOPED_TRACE(y);
        Place(0, 3.0f, y);
        SetBandWaypoint(guest(), state());
        EXPECT_EQ(Waypoint(), (Triple{3.0f, y < 0.0f ? -0.75f : 0.5f, 0.0f}));
        EXPECT_EQ(WaypointReachedOf(owner()), 0);
        EXPECT_EQ(float(owner()->routine_timer), 2.0f);
    }
}

TEST_F(WaypointSetupTest, TheFormationRowPicksTheEntryAndRowOneMayUseTheAlternateRow) {
    // The table is laid out by row with five places in each, so row 4, place 2 is entry 22.
    auto entry = [](int32_t row, int32_t place) {
        return tdata::kFormationTable + tdata::kFormationEntrySize * uint32_t(5 * row + place);
    };
    for (int32_t row = 0; row < 5; ++row) {
        // The row number is written into both coordinates, so the waypoint tells which row was
        // read: row 4 holds (14, -4, 0.5). Only place 2 is filled, matching the owner's team
        // position below.
        StoreF32(entry(row, 2), 10.0f + float(row));
        StoreF32(entry(row, 2) + 4, -float(row));
        StoreF32(entry(row, 2) + 8, 0.5f);
    }
    Place(0, 0.0f, 0.0f);
    owner()->team_position = 2;
    struct Case {
        int32_t row;
        uint8_t alternate;
        float d;
        int32_t used_row;
    };
    // The toggle sends row 1 to row 4 but leaves row 3 alone. The last two cases turn the attack
    // round, which negates x only: row 4 then gives (-14, -4, 0.5).
    const Case cases[] = {
        {1, 1, 1.0f, 4}, {1, 0, 1.0f, 1}, {3, 1, 1.0f, 3}, {0, 0, -1.0f, 0}, {4, 0, -1.0f, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << c.row << " alternate " << int(c.alternate));
        team(0)->team_play = c.row;
        team(0)->setup_toggle = c.alternate;
        match()->attack_direction = c.d;
        WaypointReachedOf(owner()) = 1;
        SetFormationWaypoint(guest(), state());
        EXPECT_EQ(Waypoint(), (Triple{(10.0f + float(c.used_row)) * c.d, -float(c.used_row), 0.5f}));
        EXPECT_EQ(WaypointReachedOf(owner()), 0);
    }
}

TEST_F(WaypointSetupTest, AFormationRowOutsideTheTableIsReportedAndChangesNothing) {
    // Covers the first row past the end, a negative row and one far outside.
    for (int32_t row : {5, -1, 25}) {
        SCOPED_TRACE(row);
        // Clears the count for each row, so exactly one report must come from the call below.
        ClearReports();
        team(0)->team_play = row;
        SetFormationWaypoint(guest(), state());
        EXPECT_EQ(Waypoint(), (Triple{-1.0f, -2.0f, -3.0f}));
        EXPECT_EQ(WaypointReachedOf(owner()), 1);
        EXPECT_EQ(ReportCount(), 1u);
    }
}

TEST_F(WaypointSetupTest, TheRandomWaypointDrawsTheDirectionFirstThenTheDistance) {
    Place(0, 5.0f, 3.0f, 0.0f);
    owner()->team_position = 0;  // bounds x 6..12, y 1..7
    // The diagonal counts as a full unit on each axis: at distance 2 the owner goes from (5, 3) to
    // (7, 1), not to (6.4, 1.6).
    fakes().direction[0] = 0.7f;
    fakes().direction[1] = -0.7f;
    fakes().direction[2] = 0.0f;
    // The order shows in the result: with the two draws swapped the distance would be 13 * 0.001 *
    // 2 + 1 = 1.026, and the waypoint would miss (7, 1).
    Queue({13, 500});  // sector 5; distance 0.5 * 2 + 1
    Random();
    EXPECT_EQ(fakes().Count("draw"), 2);
    EXPECT_TRUE(fakes().draws.empty());
    EXPECT_EQ(Waypoint(), (Triple{7.0f, 1.0f, 0.0f}));
    EXPECT_EQ(WaypointReachedOf(owner()), 0);
}

TEST_F(WaypointSetupTest, TheRandomWaypointClampsInOrderAndKeepsOutOfTheLaneBeyondTheDepth) {
    // Each case picks a team place, a start, a direction and an attack sign, and may replace two
    // upper bounds so that they cross the lower ones. In the first case x = 3 is raised to 9, then
    // cut to 8.5.
    struct Case {
        const char* name;
        int32_t place;
        float px, py;
        float dx, dy;
        float d;
        float x_high_other, y_high_pos;
        float ball_x;
        Triple expected;
    };
    // Draws: sector 0, then u = 0 (distance one).
    const Case cases[] = {
        // xl = 9 for place 2, xh = 8.5: the later upper bound wins; beyond the depth
        // y = 2 is pushed out to the lane line.
        {"crossed x bounds", 2, 3.0f, 2.0f, 0.0f, 0.0f, 1.0f, 8.5f, 7.0f, 0.0f, {8.5f, 4.0f, 0.0f}},
        // yl = 1 > yh = 0.5: the upper bound is applied last.
        {"crossed y bounds", 0, 7.0f, 0.25f, 0.0f, 0.0f, 1.0f, 13.0f, 0.5f, 0.0f, {7.0f, 0.5f, 0.0f}},
        // Not beyond the depth: no lane rule.
        {"inside the depth", 0, 5.0f, 2.0f, 1.0f, 0.0f, 1.0f, 13.0f, 7.0f, 20.0f, {6.0f, 2.0f, 0.0f}},
        // On the negative side beyond the depth: y up to the negative lane line.
        {"negative side lane", 3, 10.0f, -2.0f, -1.0f, 0.0f, 1.0f, 13.0f, 7.0f, 0.0f, {9.0f, -4.0f, 0.0f}},
        // Places 0 and 1 stop at the depth when the ball is beyond it.
        {"ball beyond the depth", 1, 10.0f, 3.0f, 1.0f, 1.0f, 1.0f, 13.0f, 7.0f, 9.0f, {8.0f, 4.0f, 0.0f}},
        // Mirrored attack: the whole position enters the frame, only x leaves it.
        {"mirrored", 4, -7.0f, 3.0f, -1.0f, 0.0f, -1.0f, 13.0f, 7.0f, 0.0f, {-6.0f, -3.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fakes() = {};
        // Stored in each case, because the values of the case before remain in guest memory.
        StoreF32(tdata::kXHighOther, c.x_high_other);
        StoreF32(tdata::kYHighPos, c.y_high_pos);
        owner()->team_position = c.place;
        match()->attack_direction = c.d;
        // For places 0 and 1 the ball's x decides whether the depth of 8 is a stop: with the ball
        // at 9, an x of 10 + 1 = 11 is held at 8.
        ball_state()->position[0] = c.ball_x;
        Place(0, c.px, c.py);
        fakes().direction[0] = c.dx;
        fakes().direction[1] = c.dy;
        // The reset above emptied the queue, so both draws must be supplied again; zeros give a
        // distance of exactly one.
        Queue({0, 0});
        Random();
        // In the mirrored case (-7, 3) enters the attack frame as (7, -3), the step makes it (6,
        // -3), and turning back x alone gives (-6, -3).
        EXPECT_EQ(Waypoint(), c.expected);
    }
}

}  // namespace
