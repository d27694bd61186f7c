/*
 * Checks the functions for angles, quaternions, transform matrices and blending between rotations
 * against values worked out from their formulas. Quaternions hold the scalar part first; matrices
 * are 16 floats in rows, meant for row vectors, with the translation in the last row. Vec and Mat
 * make guest copies, and Get4 and Get bring results back. Comparisons are exact where the result
 * must match to the bit or is a simple number, and allow a small tolerance where rounding may
 * differ.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "generated/default/title_function.h"
#include "tests/core/math_test_util.h"

namespace {

using namespace title;
using V4 = std::array<float, 4>;
constexpr float kPi = std::numbers::pi_v<float>;

class Rotation : public test::MathFixture {};

TEST_F(Rotation, AngleFromComponentsUsesTheBandAndAddsAHalfTurnForNegativeX) {
    // Within a narrow band around x = 0 the result is a quarter turn whose sign comes from y.
    // Outside it the result is the arctangent of y / x, plus π for negative x: (−1, −1) gives π/4
    // + π = 5π/4.
    struct Case {
        float y, x, expected;
    } cases[] = {
        {1, 0, kPi / 2},   // band, y above the threshold
        {0, 0, -kPi / 2},  // band, y not above a threshold of 0
        {-1, 0, -kPi / 2},
        {0, -1, 0 + kPi},                       // negative x: half a turn added
        {-1, -1, float(std::atan(1.0)) + kPi},  // not the usual −3π/4
        {1, 1, float(std::atan(1.0))},
        {2, 1e-7f, kPi / 2},  // inside the band
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AngleFromComponents(guest(), c.y, c.x), c.expected) << c.y << ", " << c.x;
    }
}

TEST_F(Rotation, DirectionToAnglesOfTheHeightAxisTakesTheBandTwice) {
    auto out = Vec({9, 9, 9, 9});
    // Both planar parts are 0, so their angle falls in the band with y = 0 and gives −π/2. The
    // height 1 over a planar length of 0 falls in the band too, but above the threshold, and gives
    // π/2.
    EXPECT_EQ(DirectionToAngles(guest(), out, Vec({0, 0, 1})), out);
    EXPECT_EQ(Get4(out), (V4{0, kPi / 2, -kPi / 2, 1}));

    DirectionToAngles(guest(), out, Vec({3, 4, 5}));
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_EQ(out[3], 1.0f);
    EXPECT_FLOAT_EQ(out[2], float(std::atan(4.0 / 3.0)));
    EXPECT_FLOAT_EQ(out[1], float(std::atan(1.0)));  // height 5 over a planar length of 5
}

TEST_F(Rotation, QuaternionMatrixIsTheConjugateRotation) {
    auto m = Mat({});
    EXPECT_EQ(QuaternionToMatrix(guest(), Vec({1, 0, 0, 0}), m), m);
    EXPECT_TRUE(BitEqual(Get(m), Identity()));

    // (cos a/2, 0, 0, sin a/2) turns row vectors by −a about z.
    const float a = 0.8f;
    QuaternionToMatrix(guest(), Vec({std::cos(a / 2), 0, 0, std::sin(a / 2)}), m);
    auto rz = Mat({});
    // The expected matrix comes from a separate function with the angle negated; the two round
    // differently, hence the tolerance.
    MatrixSetTransform(guest(), rz, MatrixModeRotateZ, -a, 0.0f, 0.0f);
    EXPECT_TRUE(test::Near(Get(m), Get(rz), 1e-6f));

    // Not normalised first: (2, 0, 0, 0) still gives the identity, (0, 1, 0, 0)
    // a half turn about x.
    QuaternionToMatrix(guest(), Vec({0, 1, 0, 0}), m);
    // The y and z diagonal entries are 1 − 2 · 1 = −1, which floats hold exactly, so no tolerance
    // is needed.
    EXPECT_EQ(Get(m), (M{1, 0, 0, 0, 0, -1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1}));
}

TEST_F(Rotation, ComposeScalesAfterTurningAndSetsTheTranslation) {
    auto q = Vec({std::cos(0.3f), std::sin(0.3f), 0, 0});
    auto t = Vec({1, 2, 3});
    auto plain = Mat({}), unit = Mat({}), scaled = Mat({}), rot = Mat({});
    // A null scale means no scaling and must match a scale of 1, 1, 1 to the bit.
    ComposeTransformMatrix(guest(), plain, FloatPtr(), q, t);
    ComposeTransformMatrix(guest(), unit, Vec({1, 1, 1}), q, t);
    EXPECT_TRUE(BitEqual(Get(plain), Get(unit)));
    EXPECT_EQ(Get(plain)[15], 1.0f);
    EXPECT_EQ(Get(plain)[12], 1.0f);
    EXPECT_EQ(Get(plain)[14], 3.0f);

    ComposeTransformMatrix(guest(), scaled, Vec({2, 3, 4}), q, t);
    QuaternionToMatrix(guest(), q, rot);
    const M r = Get(rot), s = Get(scaled);
    for (int row = 0; row < 3; ++row) {
        // Columns 0, 1 and 2 take the factors 2, 3 and 4. For row vectors a factor per column acts
        // after the rotation.
        for (int col = 0; col < 3; ++col) EXPECT_EQ(s[4 * row + col], r[4 * row + col] * float(col + 2));
    }
}

TEST_F(Rotation, SlerpEndsAndShorterArc) {
    const float h = std::sqrt(0.5f);
    auto a = Vec({1, 0, 0, 0});
    // Since h is both the cosine and the sine of 45 degrees, b is a quarter turn about z, and a is
    // no turn.
    auto b = Vec({h, 0, 0, h});
    auto out = Vec({});
    EXPECT_EQ(BuildAngleRotation(guest(), out, a, b, 0.0f), out);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(out[i], a[i], 1e-6f);
    BuildAngleRotation(guest(), out, a, b, 1.0f);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(out[i], b[i], 1e-6f);
    BuildAngleRotation(guest(), out, a, b, 0.5f);
    // Halfway is a turn of π/4, and a quaternion holds half of that angle, π/8.
    EXPECT_NEAR(out[0], std::cos(kPi / 8), 1e-6f);
    EXPECT_NEAR(out[3], std::sin(kPi / 8), 1e-6f);

    // A negative dot product takes b with the opposite sign.
    auto nb = Vec({-h, 0, 0, -h});
    // The dot product of a and nb is −h. Both b and nb stand for the same rotation, so the end of
    // the blend is b and not nb.
    BuildAngleRotation(guest(), out, a, nb, 1.0f);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(out[i], b[i], 1e-6f);

    // Equal rotations blend linearly.
    auto c = Vec({0.5f, 0.5f, 0.5f, 0.5f});
    // The dot product is 4 · 0.25 = 1, so the angle between the two is 0, and the usual formula
    // would divide by its sine, which is 0.
    BuildAngleRotation(guest(), out, c, c, 0.25f);
    EXPECT_EQ(Get4(out), (V4{0.5f, 0.5f, 0.5f, 0.5f}));
}

}  // namespace
