/*
 * Pins down the exact behaviour of the matrix routines: multiply, initialise, build a transform,
 * invert and extract a translation. Most expectations are bitwise, because rounding order, fused
 * sums and the sign of zero are part of the tested result; a tolerance appears where two different
 * calculations are compared. Inputs come from seeded random matrices or simple transforms, results
 * are read back from guest memory, and the fixture's report count shows whether a bad mode or a
 * singular matrix was noticed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

#include "generated/default/title_function.h"
#include "tests/core/math_test_util.h"

namespace {

using namespace title;
using test::Near;

class Matrix : public test::MathFixture {
  protected:
    // The generator and the distribution are rebuilt on every call, so a seed gives the same
    // matrix each time and a failing seed can be rerun alone.
    static M Random(uint32_t seed) {
        std::mt19937 rng(seed);
        std::uniform_real_distribution<float> d(-3.0f, 3.0f);
        M m;
        for (float& f : m) f = d(rng);
        return m;
    }
};

TEST_F(Matrix, MultiplyWithOutputAliasingEitherInputIsBitIdentical) {
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        // Seeds 1 to 20 feed a and 101 to 120 feed b, so the two operands never share a seed.
        const M a = Random(seed), b = Random(seed + 100);
        auto separate = Mat({});
        MatrixMultiply(guest(), separate, Mat(a), Mat(b));
        // This product uses three distinct matrices and is the reference for the aliased calls
        // below. It is copied to the host, so reusing `separate` for the square does not disturb
        // it.
        const M expected = Get(separate);

        auto ma = Mat(a);
        EXPECT_EQ(MatrixMultiply(guest(), ma, ma, Mat(b)), ma);
        EXPECT_TRUE(BitEqual(Get(ma), expected)) << "out = a, seed " << seed;

        auto mb = Mat(b);
        MatrixMultiply(guest(), mb, Mat(a), mb);
        EXPECT_TRUE(BitEqual(Get(mb), expected)) << "out = b, seed " << seed;

        auto in_place = Mat(a);
        EXPECT_EQ(MatrixMultiplyInPlace(guest(), in_place, Mat(b)), in_place);
        EXPECT_TRUE(BitEqual(Get(in_place), expected)) << "in place, seed " << seed;

        // The square, with every argument the same matrix.
        auto square = Mat(a);
        // The reference square also reads one matrix through both inputs, but writes elsewhere;
        // the in-place call then overwrites both of its inputs while computing.
        MatrixMultiply(guest(), separate, square, square);
        MatrixMultiplyInPlace(guest(), square, square);
        EXPECT_TRUE(BitEqual(Get(square), Get(separate)));
    }
}

TEST_F(Matrix, MultiplyAppliesTheLeftMatrixFirstAndFusesItsSums) {
    // Scale by 2, then translate: the translation is not scaled.
    M scale = Identity();
    scale[0] = scale[5] = scale[10] = 2;
    auto out = Mat({});
    MatrixMultiply(guest(), out, Mat(scale), Mat(Translation(1, 2, 3)));
    M expected = scale;
    // In the opposite order the translation row would be 2, 4, 6.
    expected[12] = 1;
    expected[13] = 2;
    expected[14] = 3;
    EXPECT_TRUE(BitEqual(Get(out), expected));

    // Element (0,0) is a01·b10 rounded, then a00·b00, a02·b20 and a03·b30 fused
    // into it one by one. 1 + 2^-12 squared loses its last bit when rounded on
    // its own but keeps it inside a fused multiply-add.
    const float e = 1.0f + std::ldexp(1.0f, -12);
    M a{}, b{};
    a[1] = e;
    b[4] = e;  // a01·b10 = 1 + 2^-11 + 2^-24, rounded to 1 + 2^-11
    a[0] = e;
    b[0] = -e;  // fused: 1 + 2^-11 − (1 + 2^-11 + 2^-24) = −2^-24 exactly
    // The other terms of element (0,0) are zero and add nothing. Without fusing, both products
    // would round to 1 + 2^-11 and cancel to 0, so the −2^-24 can only come from the fused step.
    MatrixMultiply(guest(), out, Mat(a), Mat(b));
    EXPECT_EQ(Get(out)[0], -std::ldexp(1.0f, -24));
}

TEST_F(Matrix, RegisteredEntriesTakeTheirArgumentsFromGuestRegisters) {
    auto m = Mat({});
    // These calls go by guest address rather than by C++ name, so they also cover how pointers,
    // the integer mode and the float arguments are passed.
    CallGuest(guest(), 0x820ee898, m, int32_t(MatrixModeTranslate), 4.0f, 5.0f, 6.0f);
    EXPECT_TRUE(BitEqual(Get(m), Translation(4, 5, 6)));

    auto out = Mat({});
    // The same matrix serves as both factors, so the translation doubles from 4, 5, 6 to 8, 10,
    // 12. The returned value is the output's address.
    uint32_t r = CallGuest<uint32_t>(guest(), 0x820eec28, out, m, m);
    EXPECT_EQ(r, out.address());
    EXPECT_TRUE(BitEqual(Get(out), Translation(8, 10, 12)));

    auto inv = Mat({});
    EXPECT_EQ(CallGuest<uint32_t>(guest(), 0x820efe60, inv, m), inv.address());
    EXPECT_TRUE(BitEqual(Get(inv), Translation(-4, -5, -6)));

    CallGuest(guest(), 0x820ee820, out, int32_t(MatrixModeIdentity));
    EXPECT_TRUE(BitEqual(Get(out), Identity()));
}

TEST_F(Matrix, InitFillsIdentityOrReportsABadMode) {
    const M junk = Random(7);
    // Starting from junk rather than zeros shows that the matrix is left untouched, not cleared,
    // when no mode is applied.
    auto m = Mat(junk);
    MatrixInit(guest(), m, MatrixModeNone);
    EXPECT_TRUE(BitEqual(Get(m), junk));
    EXPECT_EQ(ReportCount(), 0u);

    for (int32_t bad : {2, 7, 8, -1}) {
        MatrixInit(guest(), m, bad);
        EXPECT_TRUE(BitEqual(Get(m), junk)) << bad;
    }
    // One report for each of the four bad modes; MatrixModeNone above added none.
    EXPECT_EQ(ReportCount(), 4u);

    MatrixInit(guest(), m, MatrixModeIdentity);
    EXPECT_TRUE(BitEqual(Get(m), Identity()));
}

TEST_F(Matrix, SetTransformBuildsEachMode) {
    const float a = 0.7f;
    // The results are compared bit for bit, so sine and cosine are taken in double and rounded to
    // float once. The float versions could differ in the last bit.
    const float c = float(std::cos(double(a))), s = float(std::sin(double(a)));
    auto m = Mat({});
    // The signs fix the direction of each turn under row vectors: X carries y towards z, Z carries
    // x towards y, and Y carries x towards z. Changing one sign reverses that axis.
    struct Case {
        int32_t mode;
        M expected;
    } cases[] = {
        {MatrixModeScale, {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1}},
        {MatrixModeTranslate, Translation(2, 3, 4)},
        {MatrixModeRotateX, {1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1}},
        {MatrixModeRotateY, {c, 0, s, 0, 0, 1, 0, 0, -s, 0, c, 0, 0, 0, 0, 1}},
        {MatrixModeRotateZ, {c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
    };
    for (const Case& k : cases) {
        // Scale and translate take 2, 3, 4, while the rotations take the angle as x. The test
        // relies on the rotation modes being numbered above MatrixModeTranslate.
        const float x = k.mode <= MatrixModeTranslate ? 2.0f : a;
        MatrixSetTransform(guest(), m, k.mode, x, 3.0f, 4.0f);
        EXPECT_TRUE(BitEqual(Get(m), k.expected)) << "mode " << k.mode;
    }
    // A single-axis rotation ignores y and z.
    auto other = Mat({});
    MatrixSetTransform(guest(), other, MatrixModeRotateX, a, 99.0f, -5.0f);
    MatrixSetTransform(guest(), m, MatrixModeRotateX, a, 0.0f, 0.0f);
    EXPECT_TRUE(BitEqual(Get(m), Get(other)));
    EXPECT_EQ(ReportCount(), 0u);

    const M before = Get(m);
    // Modes 0 and 1 are refused here just like 8 and -3: the matrix keeps its previous contents
    // and each call adds one report.
    for (int32_t bad : {0, 1, 8, -3}) MatrixSetTransform(guest(), m, bad, 1.0f, 1.0f, 1.0f);
    EXPECT_TRUE(BitEqual(Get(m), before));
    EXPECT_EQ(ReportCount(), 4u);
}

TEST_F(Matrix, ThreeAngleRotationMatchesTheSingleAxisRotationsAndTheirProduct) {
    auto m = Mat({});
    MatrixSetTransform(guest(), m, MatrixModeRotateXYZ, 0.0f, -0.0f, 0.0f);
    const M z = Get(m);
    EXPECT_EQ(z, Identity());                               // values equal the identity ...
    // == cannot see the sign of zero, so it is checked separately. A bitwise comparison with
    // Identity() would fail here.
    EXPECT_TRUE(std::signbit(z[4]) && std::signbit(z[9]));  // ... with −0 at 4 and 9

    const float a = 1.1f;
    auto single = Mat({});
    const int32_t modes[] = {MatrixModeRotateX, MatrixModeRotateY, MatrixModeRotateZ};
    // With two angles at zero the combined form must reduce to the single-axis matrix in value,
    // which ties the order of the three angle arguments to x, y, z.
    for (int axis = 0; axis < 3; ++axis) {
        float angles[3] = {0, 0, 0};
        angles[axis] = a;
        MatrixSetTransform(guest(), m, MatrixModeRotateXYZ, angles[0], angles[1], angles[2]);
        MatrixSetTransform(guest(), single, modes[axis], a, 0.0f, 0.0f);
        EXPECT_EQ(Get(m), Get(single)) << "axis " << axis;  // == treats −0 as 0
    }

    auto rx = Mat({}), ry = Mat({}), rz = Mat({}), product = Mat({});
    MatrixSetTransform(guest(), rx, MatrixModeRotateX, 0.3f, 0.0f, 0.0f);
    MatrixSetTransform(guest(), ry, MatrixModeRotateY, -1.2f, 0.0f, 0.0f);
    MatrixSetTransform(guest(), rz, MatrixModeRotateZ, 2.5f, 0.0f, 0.0f);
    MatrixMultiply(guest(), product, rx, ry);
    // The left factor applies first, so the product turns about x, then y, then z. Using `product`
    // as both output and left input relies on the aliasing checked above.
    MatrixMultiply(guest(), product, product, rz);
    MatrixSetTransform(guest(), m, MatrixModeRotateXYZ, 0.3f, -1.2f, 2.5f);
    EXPECT_TRUE(Near(Get(m), Get(product), 1e-6f));
}

TEST_F(Matrix, InverseOfIdentityAndTranslation) {
    auto out = Mat({});
    MatrixInverse(guest(), out, Mat(Identity()));
    EXPECT_EQ(Get(out), Identity());  // the translation comes out as −0
    MatrixInverse(guest(), out, Mat(Translation(1.5f, -2.25f, 1e6f)));
    EXPECT_EQ(Get(out), Translation(-1.5f, 2.25f, -1e6f));
    EXPECT_EQ(ReportCount(), 0u);
}

TEST_F(Matrix, InverseOfAnAffineTransformUndoesIt) {
    auto m = Mat({}), out = Mat({}), check = Mat({});
    MatrixSetTransform(guest(), m, MatrixModeRotateXYZ, 0.4f, 1.0f, -0.3f);
    M affine = Get(m);
    // Elements 0 to 2 are row 0, so x is stretched before the rotation acts. The upper 3x3 is then
    // no longer orthogonal, and a plain transpose would not invert it.
    for (int i = 0; i < 3; ++i) affine[i] *= 2.5f;  // scale the x axis
    affine[12] = 3;
    affine[13] = -7;
    affine[14] = 0.5f;
    MatrixInverse(guest(), out, Mat(affine));
    MatrixMultiply(guest(), check, Mat(affine), out);
    EXPECT_TRUE(Near(Get(check), Identity(), 2e-6f));

    // The input is read whole before the identity goes into out, so they may coincide.
    auto same = Mat(affine);
    MatrixInverse(guest(), same, same);
    EXPECT_TRUE(BitEqual(Get(same), Get(out)));

    // Column 3 of the input is never read.
    M skewed = affine;
    skewed[3] = 5;
    skewed[7] = -1;
    skewed[11] = 2;
    skewed[15] = 9;
    MatrixInverse(guest(), check, Mat(skewed));
    EXPECT_TRUE(BitEqual(Get(check), Get(out)));
}

TEST_F(Matrix, InverseOfASingularMatrixLeavesIdentityAndReports) {
    M flat = Translation(1, 2, 3);
    flat[5] = 0;  // zero scale on y
    // Random starting contents prove that the identity was written by the failing call.
    auto out = Mat(Random(3));
    EXPECT_EQ(MatrixInverse(guest(), out, Mat(flat)), out);
    EXPECT_TRUE(BitEqual(Get(out), Identity()));
    // ASSERT stops the test here if the list is empty, because the next line indexes its first
    // entry.
    ASSERT_EQ(ReportCount(), 1u);
    EXPECT_EQ(reports()[0].kind, ReportKind::AssertMsgValue);

    // A NaN determinant is not reported; it fills the result with NaN.
    ClearReports();
    M nan = Identity();
    // Element 5 lies on the diagonal, so the NaN reaches the determinant. The nine upper 3x3
    // elements become NaN, while element 15 keeps its 1.
    nan[5] = std::nanf("");
    MatrixInverse(guest(), out, Mat(nan));
    EXPECT_EQ(ReportCount(), 0u);
    const M r = Get(out);
    for (int i : {0, 1, 2, 4, 5, 6, 8, 9, 10}) EXPECT_TRUE(std::isnan(r[i])) << i;
    EXPECT_EQ(r[15], 1.0f);
}

TEST_F(Matrix, GetTranslationCopiesTheBitsAndAddsOne) {
    // The nines make an element that was not written show up, including the fourth, which must
    // become 1.
    auto out = Vec({9, 9, 9, 9});
    MatrixGetTranslation(guest(), out, Mat(Identity()));
    EXPECT_EQ(Get4(out), (std::array<float, 4>{0, 0, 0, 1}));
    M t = Translation(-0.0f, 3, 4);
    MatrixGetTranslation(guest(), out, Mat(t));
    // The array comparison below accepts 0 for −0, so only this line proves that the sign bit was
    // copied.
    EXPECT_TRUE(std::signbit(float(out[0])));
    EXPECT_EQ(Get4(out), (std::array<float, 4>{0, 3, 4, 1}));
}

}  // namespace
