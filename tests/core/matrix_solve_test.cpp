/*
 * Checks the general matrix inverse and solve, the point transform and the view-and-projection
 * step against results that can be worked out by hand. Operands are placed in guest memory, the
 * routine writes to an output that may also be an input, and the result is read back for
 * comparison. Rotations are compared with a tolerance, the simpler inputs exactly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "tests/core/math_test_util.h"

namespace {

using namespace title;
using test::Near;
using V3 = std::array<float, 3>;

class MatrixSolveTest : public test::MathFixture {};

TEST_F(MatrixSolveTest, GeneralInverseOfIdentityTranslationAndRotation) {
    auto out = Mat({});
    EXPECT_EQ(ConvertMatrixParams(guest(), out, Mat(Identity())), out);
    EXPECT_EQ(Get(out), Identity());
    ConvertMatrixParams(guest(), out, Mat(Translation(2, -3, 4)));
    EXPECT_EQ(Get(out), Translation(-2, 3, -4));

    auto r = Mat({});
    MatrixSetTransform(guest(), r, MatrixModeRotateXYZ, 0.5f, 0.25f, -0.4f);
    ConvertMatrixParams(guest(), out, r);
    const M rot = Get(r), inv = Get(out);
    M transposed{};
    // A pure rotation's inverse is its transpose, which gives an expected value without a second
    // solver.
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) transposed[4 * i + j] = rot[4 * j + i];
    }
    EXPECT_TRUE(Near(inv, transposed, 1e-6f));
    EXPECT_EQ(ReportCount(), 0u);
}

TEST_F(MatrixSolveTest, OutputMayBeTheInput) {
    M m = Translation(1, 2, 3);
    // The scale and the two off-diagonal terms keep the upper 3x3 from being the identity, so
    // overwriting the input too early could change the result.
    m[0] = 2;
    m[1] = 0.5f;
    m[6] = -1;
    auto separate = Mat({});
    ConvertMatrixParams(guest(), separate, Mat(m));
    auto same = Mat(m);
    ConvertMatrixParams(guest(), same, same);
    EXPECT_TRUE(BitEqual(Get(same), Get(separate)));
}

TEST_F(MatrixSolveTest, ZeroFirstPivotTakesTheSubstituteInsteadOfExchangingRows) {
    // A quarter turn about z: element (0,0) is exactly 0.
    const M quarter{0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    auto out = Mat({});
    ConvertMatrixParams(guest(), out, Mat(quarter));
    const M inv = Get(out);
    M transposed{0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    EXPECT_TRUE(Near(inv, transposed, 1e-3f));  // close ...
    EXPECT_FALSE(BitEqual(inv, transposed));    // ... but off by about the substitute's reciprocal
    EXPECT_EQ(ReportCount(), 0u);
}

TEST_F(MatrixSolveTest, SolveWithIdentityCoefficientsReturnsTheRightHandSide) {
    M rhs;
    // Sixteen distinct values from -2 to about 3.55, so a swapped row or column would show.
    for (int i = 0; i < 16; ++i) rhs[i] = float(i) * 0.37f - 2;
    auto out = Mat({});
    MatrixSolve(guest(), out, Mat(rhs), Mat(Identity()));
    EXPECT_TRUE(BitEqual(Get(out), rhs));
}

TEST_F(MatrixSolveTest, TransformPointAddsRowThree) {
    auto out = Vec({});
    Vec3TransformPoint(guest(), out, Mat(Translation(1, 2, 3)), Vec({4, 5, 6}));
    EXPECT_EQ(Get3(out), (V3{5, 7, 9}));
    M m;
    // Elements count from 1 to 16, so row three starts 13, 14, 15; the zero point picks out just
    // that row.
    for (int i = 0; i < 16; ++i) m[i] = float(i + 1);
    Vec3TransformPoint(guest(), out, Mat(m), Vec({0, 0, 0}));
    EXPECT_EQ(Get3(out), (V3{13, 14, 15}));
    auto v = Vec({1, 1, 1});
    // The expected sums are 28, 32 and 36. If x were stored before y was computed, y would use 28
    // in place of 1.
    Vec3TransformPoint(guest(), v, Mat(m), v);
    EXPECT_EQ(Get3(v), (V3{1 + 5 + 9 + 13, 2 + 6 + 10 + 14, 3 + 7 + 11 + 15}));
}

TEST_F(MatrixSolveTest, ProjectionDividesByTheDepthInFrontOfTheView) {
    M proj{};
    proj[8] = 0.25f;  // proj(2,0)
    proj[12] = 3;     // proj(3,0)
    proj[9] = -0.5f;  // proj(2,1)
    proj[13] = 8;     // proj(3,1)
    proj[0] = 100;    // x and y of the point are 0: not used
    auto out = Vec({});
    const float d = 4;
    // With z = -4, x is (-4 * 0.25 + 3) / 4 = 0.5 and y is (-4 * -0.5 + 8) / 4 = 2.5. The third
    // output is the positive depth, 4, not a projected z.
    SolveVecAgainstMatrices(guest(), out, Vec({0, 0, -d}), Mat(Identity()), Mat(proj));
    EXPECT_EQ(Get3(out), (V3{3 / d - 0.25f, 8 / d + 0.5f, d}));

    // The view moves the point first.
    SolveVecAgainstMatrices(guest(), out, Vec({0, 0, 0}), Mat(Translation(0, 0, -d)), Mat(proj));
    // The view carries the origin to z = -4, so the depth is 4 again.
    EXPECT_EQ(out[2], d);
}

}  // namespace
