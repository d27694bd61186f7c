/*
 * Checks the vector functions on guest memory: transforms by a matrix, the inverse transform, a
 * dot product and preset fills. Vectors are rows multiplied from the left, so a matrix keeps its
 * translation in elements 12 to 14. Most results are compared exactly, which also fixes the
 * rounding; only the round trip through a rotation has a tolerance.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "generated/default/core/math_data.h"
#include "generated/default/title_function.h"
#include "tests/core/math_test_util.h"

namespace {

using namespace title;
using V4 = std::array<float, 4>;
using V3 = std::array<float, 3>;

class Vector : public test::MathFixture {};

TEST_F(Vector, Vec4TransformAddsTranslationOnlyForW1AndMayWorkInPlace) {
    auto out = Vec({});
    Vec4Transform(guest(), out, Mat(Identity()), Vec({1, 2, 3, 4}));
    EXPECT_EQ(Get4(out), (V4{1, 2, 3, 4}));

    auto t = Mat(Translation(10, 20, 30));
    // The function returns its output pointer.
    EXPECT_EQ(Vec4Transform(guest(), out, t, Vec({1, 2, 3, 1})), out);
    EXPECT_EQ(Get4(out), (V4{11, 22, 33, 1}));
    Vec4Transform(guest(), out, t, Vec({1, 2, 3, 0}));
    EXPECT_EQ(Get4(out), (V4{1, 2, 3, 0}));

    // Source and destination are the same vector, so the inputs must be read before the results
    // overwrite them.
    auto v = Vec({1, 2, 3, 1});
    Vec4Transform(guest(), v, t, v);
    EXPECT_EQ(Get4(v), (V4{11, 22, 33, 1}));

    // Column 3 takes part: w is row-vector × column 3.
    M m = Identity();
    m[3] = 2;
    m[15] = 5;
    // w = 1 × m[3] + 1 × m[15] = 2 + 5 = 7.
    Vec4Transform(guest(), out, Mat(m), Vec({1, 0, 0, 1}));
    EXPECT_EQ(Get4(out)[3], 7.0f);
}

TEST_F(Vector, TransformNormalTurnsTheOppositeWay) {
    const float a = 0.6f;
    auto rz = Mat({});
    MatrixSetTransform(guest(), rz, MatrixModeRotateZ, a, 0.0f, 0.0f);
    auto out = Vec({});
    Vec3TransformNormal(guest(), out, rz, Vec({1, 0, 0}));
    // The expected values are computed in double and then narrowed to float, because the
    // comparison is exact.
    EXPECT_EQ(Get3(out), (V3{float(std::cos(double(a))), -float(std::sin(double(a))), 0}));

    M m = Translation(5, 5, 5);
    m[0] = 2;
    Vec3TransformNormal(guest(), out, Mat(m), Vec({1, 1, 1}));
    EXPECT_EQ(Get3(out), (V3{2, 1, 1}));  // no translation, no normalisation
}

TEST_F(Vector, InverseTransformUndoesTranslationAndUniformScale) {
    auto out = Vec({});
    Vec3InverseTransform(guest(), out, Mat(Translation(1, 2, 3)), Vec({4, 4, 4}));
    EXPECT_EQ(Get3(out), (V3{3, 2, 1}));

    M m = Translation(1, 2, 3);
    // The translation comes off first, then the scale: (9 - 1) / 4 = 2, and likewise for y and z.
    m[0] = m[5] = m[10] = 4;
    Vec3InverseTransform(guest(), out, Mat(m), Vec({9, 10, 11}));
    EXPECT_EQ(Get3(out), (V3{2, 2, 2}));

    // With a rotation and a scale: (p, 1) × m comes back as p.
    auto r = Mat({});
    MatrixSetTransform(guest(), r, MatrixModeRotateXYZ, 0.3f, 0.2f, 0.1f);
    M rs = Get(r);
    // Scales the three axis rows and leaves the translation row alone.
    for (int i = 0; i < 12; ++i) rs[i] *= 3;
    rs[12] = 1;
    auto rsm = Mat(rs);
    // w is 1 so that the translation takes part on the way out; the inverse then has something to
    // remove.
    auto p = Vec({0.5f, -2, 7, 1});
    auto world = Vec({});
    Vec4Transform(guest(), world, rsm, p);
    Vec3InverseTransform(guest(), out, rsm, world);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(out[i], p[i], 1e-5f);

    // A zero axis divides by zero.
    m[5] = 0;
    Vec3InverseTransform(guest(), out, Mat(m), Vec({9, 10, 11}));
    EXPECT_FALSE(std::isfinite(float(out[1])));
}

TEST_F(Vector, Vec2DotFusesTheSecondProduct) {
    EXPECT_EQ(Vec2Dot(guest(), Vec({1, 2}), Vec({3, 4})), 11.0f);
    EXPECT_EQ(CallGuest<float>(guest(), 0x820ef690, Vec({1, 2}), Vec({3, 4})), 11.0f);
    const float e = 1.0f + std::ldexp(1.0f, -12);
    // e × e is exactly 1 + 2^-11 + 2^-24. The first product is rounded to float and loses the
    // 2^-24; the fused second one keeps it, so that is what the sum leaves. Rounding both products
    // would give 0.
    EXPECT_EQ(Vec2Dot(guest(), Vec({-e, e}), Vec({e, e})), std::ldexp(1.0f, -24));
}

TEST_F(Vector, PresetsFillFromTheTitleConstantsOrLeaveTheRecord) {
    // Read from guest memory, so the test follows the title's constant instead of repeating it.
    const float k = LoadF32(data::kColourChannelScale);
    struct Case {
        int32_t code;
        V4 expected;
    };
    // The vector starts as all sevens, a value no preset writes, so codes outside 1 to 4 show that
    // they left it alone.
    const Case inits[] = {{1, {0, 0, 0, 1}}, {2, {0, 0, 0, 0}}, {3, {k, k, k, k}}, {4, {1, 1, 1, 1}},
                          {0, {7, 7, 7, 7}}, {5, {7, 7, 7, 7}}, {-1, {7, 7, 7, 7}}};
    for (const Case& c : inits) {
        auto v = Vec({7, 7, 7, 7});
        EXPECT_EQ(Vec4Init(guest(), v, c.code), v);
        EXPECT_EQ(Get4(v), c.expected) << "code " << c.code;
    }
    const Case colours[] = {{1, {1, 0, 0, 0}}, {2, {1, 1, 1, 1}}, {3, {1, 1, 0, 0}}, {4, {1, 0, 1, 0}},
                            {5, {1, 0, 0, 1}}, {0, {7, 7, 7, 7}}, {6, {7, 7, 7, 7}}};
    for (const Case& c : colours) {
        auto v = Vec({7, 7, 7, 7});
        // Called by guest address, and returns the address of the vector it was given.
        EXPECT_EQ(CallGuest<uint32_t>(guest(), 0x820ef5b8, v, c.code), v.address());
        EXPECT_EQ(Get4(v), c.expected) << "preset " << c.code;
    }
    // Unknown codes are passed over without a report.
    EXPECT_EQ(ReportCount(), 0u);
}

}  // namespace
