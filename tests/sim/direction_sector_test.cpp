/*
 * Checks how vectors and angles map to eight direction sectors, how a sector maps back to a
 * vector, and how a point near a centre is pushed out to unit distance. Sectors run from 0 at +y
 * through 2 at +x, 4 at -y and 6 at -x, with the diagonals on the odd numbers. Bounds and table
 * are read from guest memory, so the expectations follow the loaded data.
 */
#include "generated/default/sim/direction_sector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "generated/default/sim/controller_data.h"
#include "tests/support/sim_world.h"

namespace {

using namespace title;
namespace cd = title::controller_data;

using DirectionSectorTest = test::SimWorld;

TEST_F(DirectionSectorTest, VectorsFallIntoTheirSectors) {
    const float a = LoadF32(cd::kConst1614);
    const float b = LoadF32(cd::kConstB528);
    const float c = LoadF32(cd::kAdjacentBlockSpeed);
    const float d = LoadF32(cd::kSectorRatioLow);
    // The cases below rely on this order of the bounds.
    ASSERT_TRUE(d < a && a < 0.0f && 0.0f < b && b < 1.0f && 1.0f < c);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float x, y;
        int32_t sector;
    };
    // Rows whose x / y equals a bound, or is NaN, come out by the sign of x: 2 when x is above
    // zero, otherwise 6. So (b, 1) gives 2 and (-b, -1) gives 6 although both ratios are b, and
    // (0, 0) gives 6.
    const Case cases[] = {
        {0, 1, 0},   {1, 1, 1},  {1, 0, 2}, {1, -1, 3},  {0, -1, 4},  {-1, -1, 5},
        {-1, 0, 6},  {-1, 1, 7}, {0, 0, 6}, {nan, 1, 6}, {1, nan, 2}, {b, 1, 2},
        {-b, -1, 6}, {a, 1, 6},  {c, 1, 2}, {d, 1, 6},   {-a, -1, 2},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(GetDirectionSector(guest(), Point(k.x, k.y, 5.0f)), k.sector) << k.x << ", " << k.y;
    }
}

TEST_F(DirectionSectorTest, AnglesFallIntoTheSectorOfTheirDirection) {
    GuestPtr<be<float>> angle = Point(0, 0, 0);
    EXPECT_EQ(GetAngleSector(guest(), angle), 0);
    // Angles count from +y towards +x, so a quarter turn lands in the sector of (1, 0).
    angle[0] = float(M_PI / 2);
    EXPECT_EQ(GetAngleSector(guest(), angle), 2);
    angle[0] = float(M_PI);
    EXPECT_EQ(GetAngleSector(guest(), angle), 4);
}

TEST_F(DirectionSectorTest, SectorVectorsCopyTheTableAndOutOfRangeGivesZerosWithOneReport) {
    for (int32_t sector = 0; sector < 8; ++sector) {
        // The nines reveal a component that was never written.
        GuestPtr<be<float>> out = Point(9, 9, 9);
        EXPECT_EQ(SelectControllerEntry(guest(), out, sector), out.address());
        for (uint32_t i = 0; i < 3; ++i)
            EXPECT_EQ(Load32(out.address() + 4 * i), Load32(cd::kSectorVectorTable + 12 * sector + 4 * i));
        // The table's vector lies in its own sector.
        EXPECT_EQ(GetDirectionSector(guest(), out), sector);
    }
    EXPECT_EQ(ReportCount(), 0u);
    // The nearest values on either side of the valid range 0 to 7.
    for (int32_t sector : {8, -1}) {
        ClearReports();
        GuestPtr<be<float>> out = Point(9, 9, 9);
        SelectControllerEntry(guest(), out, sector);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(float(out[i]), LoadF32(cd::kFloatOrigin));
        EXPECT_EQ(ReportCount(), 1u) << sector;
    }
}

TEST_F(DirectionSectorTest, PushMovesOnlyPointsWithinTheUnitCircle) {
    struct Case {
        float ax, ay, az;
        float ex, ey, ez;
    };
    // The centre is (2, 3). For (2.5, 3) the offset (0.5, 0) is stretched to length 1, giving (3,
    // 3). A point on the centre has no direction to go in and stays.
    const Case cases[] = {
        {2.0f, 3.0f, 0.0f, 2.0f, 3.0f, 0.0f},  // on the centre
        {4.0f, 3.0f, 1.0f, 4.0f, 3.0f, 1.0f},  // beyond the unit radius
        {2.5f, 3.0f, 0.0f, 3.0f, 3.0f, 0.0f},  // half way: pushed to unit distance
        {2.0f, 2.4f, 0.0f, 2.0f, 2.0f, 0.0f},
    };
    for (const Case& k : cases) {
        GuestPtr<be<float>> out = Point(9, 9, 9);
        EXPECT_EQ(PushPointToUnitDistance(guest(), out, 0, Point(k.ax, k.ay, k.az), Point(2.0f, 3.0f, 0.0f)),
                  out.address());
        EXPECT_FLOAT_EQ(float(out[0]), k.ex) << k.ax << ", " << k.ay;
        EXPECT_FLOAT_EQ(float(out[1]), k.ey) << k.ax << ", " << k.ay;
        EXPECT_FLOAT_EQ(float(out[2]), k.ez) << k.ax << ", " << k.ay;
    }
}

}  // namespace
