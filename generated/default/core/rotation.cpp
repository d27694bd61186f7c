// Angles from directions, quaternion matrices, bone transforms and spherical
// interpolation between rotations.

#include "generated/default/core/float_ops.h"
#include "generated/default/core/math_data.h"
#include "generated/default/core/math_matrix.h"
#include "generated/default/title_function.h"

namespace title {

// Works out angles and rotations from guest floats, with its constants loaded from guest data on
// each call and no state kept between calls. AngleFromComponents handles one pair of components,
// and DirectionToAngles uses it twice, for the flat direction and for the height over it.
// QuaternionToMatrix takes the scalar part first and supplies the rotation that
// ComposeTransformMatrix scales and then moves. BuildAngleRotation stays with quaternions and
// blends two of them by t.
float AngleFromComponents(Guest&, float y, float x) {
    using namespace data;
    // Inside the band no quotient is formed, and y alone picks one of two fixed results. A NaN x
    // fails both tests and lands there too.
    if (double(x) > LoadF64(kAngleBandUpper) || double(x) < LoadF64(kAngleBandLower)) {
        const float q = float(double(y) / double(x));
        float r = float(crt::Atan(double(q)));
        // Negative x lands half a turn beyond the arctangent's range.
        if (x < LoadF32(kFloatOrigin)) r = r + LoadF32(kAngleHalfTurn);
        return r;
    }
    return y > LoadF32(kAngleBandThreshold) ? LoadF32(kAngleBandAbove) : LoadF32(kAngleBandOther);
}

FloatPtr DirectionToAngles(Guest& g, FloatPtr out, FloatPtr d) {
    out[3] = GuestPtr<be<float>>(data::kFloatUnit)[0];
    out[2] = AngleFromComponents(g, d[1], d[0]);
    // The flat length: for d = (3, 4, z) it is 5. Since out[2] is already written while d[2] is
    // still to be read, out must not overlap d.
    const float h = crt::Sqrtf(SumOfProducts(d[0], d[0], d[1], d[1]));
    out[1] = AngleFromComponents(g, d[2], h);
    out[0] = GuestPtr<be<float>>(data::kFloatOrigin)[0];
    return out;
}

MatrixPtr QuaternionToMatrix(Guest&, FloatPtr qp, MatrixPtr out) {
    const float k = LoadF32(data::kQuaternionScale);
    const float one = LoadF32(data::kFloatUnit);
    const float zero = LoadF32(data::kFloatOrigin);
    const float s = qp[0], x = qp[1], y = qp[2], z = qp[3];
    // Each K(a·b ± c·d) is formed as (K·a)·b ± (K·c)·d.
    const float ks = k * s, kx = k * x, ky = k * y, kz = k * z;
    std::array<float, 16> e;
    e[0] = one - SumOfProducts(ky, y, kz, z);
    e[1] = MulSubProduct(kx, y, ks, z);
    e[2] = SumOfProducts(kx, z, ks, y);
    e[4] = SumOfProducts(kx, y, ks, z);
    e[5] = one - SumOfProducts(kx, x, kz, z);
    e[6] = MulSubProduct(ky, z, ks, x);
    e[8] = MulSubProduct(kx, z, ks, y);
    e[9] = SumOfProducts(ky, z, ks, x);
    e[10] = one - SumOfProducts(kx, x, ky, y);
    e[3] = e[7] = e[11] = e[12] = e[13] = e[14] = zero;
    e[15] = one;
    StoreMatrix(out, e);
    return out;
}
TITLE_FUNCTION(0x820ef718, QuaternionToMatrix);

void ComposeTransformMatrix(Guest& g, MatrixPtr out, FloatPtr scale, FloatPtr q, FloatPtr t) {
    QuaternionToMatrix(g, q, out);
    if (scale) {
        StackBuffer frame(g, 2 * sizeof(Matrix44));
        auto s = frame.As<Matrix44>();
        auto product = s + 1;
        MatrixInit(g, s, MatrixModeIdentity);
        s->m[0] = scale[0];
        s->m[5] = scale[1];
        s->m[10] = scale[2];
        // The product goes to a matrix of its own because out is also an input. The translation is
        // written afterwards, so the scale does not affect it.
        MatrixMultiply(g, product, out, s);
        *out = *product;
    }
    out->m[12] = t[0];
    out->m[13] = t[1];
    out->m[14] = t[2];
}
TITLE_FUNCTION(0x820efce0, ComposeTransformMatrix);

FloatPtr BuildAngleRotation(Guest&, FloatPtr out, FloatPtr ap, FloatPtr bp, float t) {
    using namespace data;
    // Both inputs are copied first, so out may be the same quaternion as either.
    const float a[4] = {ap[0], ap[1], ap[2], ap[3]};
    const float b[4] = {bp[0], bp[1], bp[2], bp[3]};
    const float one = LoadF32(kFloatUnit);
    float c = SumOfProducts(a[1], b[1], a[2], b[2], a[3], b[3], a[0], b[0]);
    float sign = one;
    // A quaternion and its negative are the same rotation, so a negative dot product is flipped
    // and the sign carried into w1 to take the shorter way.
    if (c < LoadF32(kFloatOrigin)) {
        c = -c;
        sign = LoadF32(kSlerpSignFactor);
    }
    float w0, w1;
    // For nearly equal rotations the sine of the angle nears zero and its reciprocal would blow
    // up, so the weights become linear: t = 0.25 gives 0.75 and 0.25.
    if (LoadF32(kSlerpEpsilon) > one - c) {
        w0 = one - t;
        w1 = t;
    } else {
        const float theta = float(crt::Acos(double(c)));
        const float r = one / float(crt::Sin(double(theta)));
        w0 = float(crt::Sin(double((one - t) * theta))) * r;
        w1 = float(crt::Sin(double(t * theta))) * r;
    }
    w1 = w1 * sign;
    for (int i = 0; i < 4; ++i) out[i] = SumOfProducts(a[i], w0, b[i], w1);
    return out;
}
TITLE_FUNCTION(0x820ef800, BuildAngleRotation);

}  // namespace title
