// Player prediction, segment scores and the court-area tests.

#include "generated/default/sim/position_geometry.h"

#include <gtest/gtest.h>

#include "generated/default/sim/controller_prediction.h"
#include "generated/default/sim/play_data.h"
#include "tests/support/sim_world.h"

namespace {

using namespace title;
namespace pd = title::play_data;

// The limits are values in guest memory that the tested functions look up, not arguments, so they
// are stored before each test body runs.
class GeometryTest : public test::SimWorld {
  protected:
    GeometryTest() {
        // Far above the squared distances the segment test expects (25 at most), so a score of
        // 1000 can only mean the candidate was judged behind the start.
        StoreF32(pd::kBehindStartScore, 1000.0f);
        StoreF32(pd::kLaneDepth, 8.0f);
        StoreF32(pd::kCourtXMin, -14.0f);
        StoreF32(pd::kCourtXMax, 14.0f);
        StoreF32(pd::kLaneYMin, -2.0f);
        StoreF32(pd::kLaneYMax, 2.0f);
        StoreF32(pd::kCourtEdgeXMin, -14.0f);
        StoreF32(pd::kCourtEdgeXMax, 14.0f);
        // The lower y limit is stored under the stick limit, the upper under the court edge;
        // together they give the 7.5 either way that the court and prediction tests expect.
        StoreF32(pd::kStickLimitYMin, -7.5f);
        StoreF32(pd::kCourtEdgeYMax, 7.5f);
    }
    float Score(GuestPtr<be<float>> s, GuestPtr<be<float>> e, float cx, float cy, uint32_t flag) {
        return ScoreCandidateOnSegment(guest(), 0, s, e, Point(cx, cy, 0.0f), flag);
    }
};

TEST_F(GeometryTest, SegmentScoreIsTheSquaredDistanceToTheNearestPointOfTheSegment) {
    const GuestPtr<be<float>> s = Point(0.0f, 0.0f, 0.0f);
    const GuestPtr<be<float>> e = Point(10.0f, 0.0f, 0.0f);
    struct Case {
        const char* name;
        float x, y;
        uint32_t flag;
        float expected;
    };
    // Beyond the end, (12, 1) is 2 past and 1 beside: 4 + 1 = 5. Behind the start, (-2, 1) also
    // sums to 5, but the flag replaces that with the stored 1000; 0x100 has a zero low byte, so it
    // scores 5 as if not flagged.
    const Case cases[] = {
        {"beside", 5.0f, 2.0f, 1, 4.0f},
        {"beyond the end scores against the end", 12.0f, 1.0f, 1, 5.0f},
        {"behind the start, flagged", -2.0f, 1.0f, 1, 1000.0f},
        {"behind the start, not flagged", -2.0f, 1.0f, 0, 5.0f},
        {"the flag's low byte only", -2.0f, 1.0f, 0x100, 5.0f},
        {"on the start", 0.0f, 0.0f, 1, 0.0f},
    };
    for (const Case& k : cases) EXPECT_EQ(Score(s, e, k.x, k.y, k.flag), k.expected) << k.name;

    // A segment of no length scores the squared distance to its start.
    const GuestPtr<be<float>> p = Point(1.0f, 1.0f, 3.0f);
    // 3 * 3 + 4 * 4 = 25; the 3 units of height between p and the candidate would make it 34, so
    // height does not count, and the flag brings no 1000 here.
    EXPECT_EQ(Score(p, p, 4.0f, 5.0f, 1), 25.0f);
    EXPECT_EQ(Score(p, p, 1.0f, 1.0f, 0), 0.0f);
}

TEST_F(GeometryTest, LaneAreaBoundsAreExclusive) {
    struct Case {
        float x, y;
        uint32_t expected;
    };
    // The lane depth of 8 is measured from x = 0, not from the end line: 9 is inside and 7
    // outside, whereas a lane starting at 14 - 8 = 6 would have let 7 in.
    const Case cases[] = {
        {9.0f, 0.0f, 1},  {-9.0f, 1.9f, 1}, {8.0f, 0.0f, 0}, {-8.0f, 0.0f, 0}, {7.0f, 0.0f, 0},
        {14.0f, 0.0f, 0}, {13.9f, 0.0f, 1}, {9.0f, 2.0f, 0}, {9.0f, -2.0f, 0}, {-14.0f, 0.0f, 0},
    };
    for (const Case& k : cases)
        EXPECT_EQ(IsPointInLaneArea(guest(), 0, Point(k.x, k.y, 0.0f)), k.expected) << k.x << "," << k.y;
}

TEST_F(GeometryTest, PlayerOnAnEdgeIsOutsideTheCourt) {
    struct Case {
        float x, y;
        uint32_t expected;
    };
    const Case cases[] = {
        {0.0f, 0.0f, 0}, {13.9f, 7.4f, 0}, {14.0f, 0.0f, 1}, {-14.0f, 0.0f, 1},
        {0.0f, 7.5f, 1}, {0.0f, -7.5f, 1}, {20.0f, 0.0f, 1},
    };
    for (const Case& k : cases) {
        Pose(3)->position[0] = k.x;
        Pose(3)->position[1] = k.y;
        EXPECT_EQ(IsPlayerOutsideCourt(guest(), SlotPlayer(3)), k.expected) << k.x << "," << k.y;
    }
}

TEST_F(GeometryTest, PredictionIgnoresTheHorizonAndKeepsYOnTheCourt) {
    const GuestPtr<be<float>> out = Point(0.0f, 0.0f, 0.0f);
    struct Case {
        float y;
        float expected_y;
    };
    for (const Case& k : {Case{3.0f, 3.0f}, Case{9.0f, 7.5f}, Case{-9.0f, -7.5f}}) {
        Pose(2)->position[0] = 20.0f;  // x is not clamped
        Pose(2)->position[1] = k.y;
        Pose(2)->position[2] = 1.5f;
        // With a nonzero prediction time this velocity would carry x off 20, so the exact match
        // below shows that no horizon adds movement.
        Pose(2)->velocity[0] = 4.0f;
        Pose(2)->velocity[1] = 4.0f;
        for (int32_t horizon : {0, 30, -5}) {
            PredictPlayerPosition(guest(), out, SlotPlayer(2), horizon);
            // The prediction time is the step time times the origin (0 here).
            EXPECT_EQ(float(out[0]), 20.0f);
            EXPECT_EQ(float(out[1]), k.expected_y);
            EXPECT_EQ(float(out[2]), 1.5f);
        }
    }
}

TEST_F(GeometryTest, PathPositionIsTheControllersPredictedPoint) {
    SlotController(4)->flight_velocity[0] = 3.0f;
    Pose(4)->position[0] = 2.0f;
    const GuestPtr<be<float>> out = Point(0.0f, 0.0f, 0.0f);
    const GuestPtr<be<float>> expected = Point(0.0f, 0.0f, 0.0f);
    EXPECT_EQ(PredictControllerPathPosition(guest(), out, SlotPlayer(4), 12), out.address());
    // The expected point comes from the same slot's controller with the same horizon of 12, so the
    // two results must agree exactly, with no tolerance.
    PredictControllerPoint(guest(), expected, SlotController(4), 12);
    for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(float(out[i]), float(expected[i]));
}

}  // namespace
