/*
 * Checks two pieces of planar geometry: where two lines cross, and where a moving controller will
 * be some steps away. The crossing tests pass point pairs or slope and intercept records and read
 * a result flag with the output point. The prediction tests set a body position and a flight
 * velocity, then compare the point with one worked out from guest constants. Both also look at the
 * report count.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "generated/default/sim/controller_data.h"
#include "generated/default/sim/controller_prediction.h"
#include "generated/default/sim/line_crossing.h"
#include "tests/support/sim_world.h"

namespace {

using namespace title;
namespace cd = title::controller_data;

using LineCrossingTest = test::SimWorld;

// Each pair stands for an endless line, so the crossing may lie outside both pairs. In the last
// case y = x meets y = 100 - x at (50, 50).
TEST_F(LineCrossingTest, CrossingOfTheLinesThroughTwoPairs) {
    struct Case {
        float a[2], b[2], c[2], d[2];
        uint32_t crosses;
        float x, y;
    };
    const Case cases[] = {
        {{1, 0}, {1, 5}, {3, 0}, {3, 5}, 0, 0, 0},         // two verticals
        {{1, 0}, {1, 5}, {1, 0}, {1, 5}, 0, 0, 0},         // the same vertical
        {{0, 0}, {2, 2}, {0, 1}, {1, 2}, 0, 0, 0},         // equal slopes
        {{0, 0}, {2, 2}, {1, 1}, {3, 3}, 0, 0, 0},         // one line twice
        {{2, -4}, {2, 9}, {-1, 3}, {5, 3}, 1, 2, 3},       // vertical x horizontal
        {{-1, 3}, {5, 3}, {2, -4}, {2, 9}, 1, 2, 3},       // horizontal x vertical
        {{0, 0}, {1, 1}, {0, 2}, {1, 1}, 1, 1, 1},         // slopes 1 and -1
        {{0, 0}, {1, 1}, {100, 0}, {101, -1}, 1, 50, 50},  // far outside both pairs
    };
    for (const Case& k : cases) {
        // These marks show what is written: without a crossing all three stay, and with one only x
        // and y change.
        GuestPtr<be<float>> out = Point(-7.0f, -8.0f, -9.0f);
        const uint32_t r = IntersectLines2D(guest(), Point(k.a[0], k.a[1], 4), Point(k.b[0], k.b[1], 4),
                                            Point(k.c[0], k.c[1], 4), Point(k.d[0], k.d[1], 4), out);
        EXPECT_EQ(r, k.crosses) << k.a[0] << "," << k.a[1];
        EXPECT_EQ(float(out[0]), k.crosses ? k.x : -7.0f) << k.a[0] << "," << k.a[1];
        EXPECT_EQ(float(out[1]), k.crosses ? k.y : -8.0f) << k.a[0] << "," << k.a[1];
        EXPECT_EQ(float(out[2]), -9.0f);
    }
    EXPECT_EQ(ReportCount(), 0u);
}

// The records stand for y = x and y = 2 - x, which meet at (1, 1). Each record adds one report,
// yet the result is still computed.
TEST_F(LineCrossingTest, RecordsNotMarkedValidAreReportedAndStillUsed) {
    GuestPtr<LineRecord> first = New<LineRecord>();
    GuestPtr<LineRecord> second = New<LineRecord>();
    first->slope = 1.0f;
    first->intercept = 0.0f;
    second->slope = -1.0f;
    second->intercept = 2.0f;
    GuestPtr<be<float>> out = Point(0, 0, 0);
    // The two results go to separate addresses; the second is 4 bytes on, at out[1].
    EXPECT_EQ(IntersectLineRecords(guest(), first, second, out, GuestPtr<be<float>>(out.address() + 4)), 1u);
    EXPECT_EQ(float(out[0]), 1.0f);
    EXPECT_EQ(float(out[1]), 1.0f);
    EXPECT_EQ(ReportCount(), 2u);
}

class PredictionTest : public test::SimWorld {
  protected:
    GuestPtr<PlayerController> c() { return SlotController(4); }
    void SetUp() override {
        Pose(4)->position[0] = 10.0f;
        Pose(4)->position[1] = -2.0f;
        Pose(4)->position[2] = 3.0f;
    }
    void SetVelocity(float x, float y, float z) {
        c()->flight_velocity[0] = x;
        c()->flight_velocity[1] = y;
        c()->flight_velocity[2] = z;
    }
};

// The point is the body position plus velocity times steps times step time, plus a lead of fixed
// length along the velocity. A negative step count moves the point back, but the lead still
// follows the velocity: with vy = -4 it is -lead. The height comes from constants, and the body's
// own 3 never enters.
TEST_F(PredictionTest, PointAheadBehindAndStanding) {
    const float step = LoadF32(cd::kStepTime);
    const float lead = LoadF32(cd::kPredictLeadDistance);
    const float height = LoadF32(cd::kPredictHeight);
    const float lifted = height + LoadF32(cd::kPredictLiftHeight);
    struct Case {
        float vx, vy, vz;
        int32_t steps;
        float x, y, h;
    };
    const Case cases[] = {
        {0, 0, 0, 30, 10.0f, -2.0f, height},        // standing
        {0, 0, 5, 30, 10.0f, -2.0f, height},        // height-only velocity: not moving, no lead
        {3, 0, 0, 0, 10.0f + lead, -2.0f, lifted},  // n = 0: the body position plus the lead
        {3, 0, 0, 10, 10.0f + 10 * step * 3 + lead, -2.0f, lifted},
        {0, -4, 0, -10, 10.0f, -2.0f + (-10 * step) * -4 + -lead, lifted},  // backwards along the velocity
    };
    for (const Case& k : cases) {
        SetVelocity(k.vx, k.vy, k.vz);
        GuestPtr<be<float>> out = Point(9, 9, 9);
        EXPECT_EQ(PredictControllerPoint(guest(), out, c(), k.steps), out.address());
        EXPECT_FLOAT_EQ(float(out[0]), k.x) << k.vx << "," << k.vy << " n " << k.steps;
        EXPECT_FLOAT_EQ(float(out[1]), k.y) << k.vx << "," << k.vy << " n " << k.steps;
        EXPECT_EQ(float(out[2]), k.h) << k.vx << "," << k.vy << " n " << k.steps;
    }
    EXPECT_EQ(ReportCount(), 0u);
}

// The lead is divided by the planar length, 5 for (3, 4), which gives 0.6 and 0.8. Counting the
// height of 12 would make the length 13 and the lead too short.
TEST_F(PredictionTest, LeadFollowsThePlanarDirection) {
    SetVelocity(3.0f, 4.0f, 12.0f);
    GuestPtr<be<float>> out = Point(9, 9, 9);
    PredictControllerPoint(guest(), out, c(), 0);
    const float lead = LoadF32(cd::kPredictLeadDistance);
    EXPECT_FLOAT_EQ(float(out[0]), 10.0f + lead * 0.6f);
    EXPECT_FLOAT_EQ(float(out[1]), -2.0f + lead * 0.8f);
}

}  // namespace
