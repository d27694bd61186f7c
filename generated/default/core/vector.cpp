// Vector transforms by a Matrix44, the two-component dot product and the
// four-float presets.

#include "generated/default/core/float_ops.h"
#include "generated/default/core/math_data.h"
#include "generated/default/core/math_matrix.h"
#include "generated/default/title_function.h"

namespace title {

// Treats vp as a row vector: component j is the sum of v[i] * m[4 * i + j]. With an identity upper
// part and m[12] = 5, (1, 2, 3, 1) gives x = 1 + 5 = 6. Matrix and vector are copied first, so out
// may be the same memory as vp.
FloatPtr Vec4Transform(Guest&, FloatPtr out, MatrixPtr mp, FloatPtr vp) {
    const std::array<float, 16> m = LoadMatrix(mp);
    const float v[4] = {vp[0], vp[1], vp[2], vp[3]};
    float o[4];
    o[0] = SumOfProducts(v[2], m[8], v[1], m[4], v[3], m[12], v[0], m[0]);
    // The products go in another order here than for o[0]. Float rounding depends on the order of
    // a sum, so reordering the arguments can change the last bits.
    for (int j = 1; j < 4; ++j)
        o[j] = SumOfProducts(v[1], m[4 + j], v[0], m[j], v[2], m[8 + j], v[3], m[12 + j]);
    for (int j = 0; j < 4; ++j) out[j] = o[j];
    return out;
}

// Leaves out m[12] to m[14], so a translation has no effect on the result.
FloatPtr Vec3TransformNormal(Guest&, FloatPtr out, MatrixPtr mp, FloatPtr vp) {
    const std::array<float, 16> m = LoadMatrix(mp);
    const float v[3] = {vp[0], vp[1], vp[2]};
    const float o0 = SumOfProducts(m[2], v[2], m[1], v[1], m[0], v[0]);
    const float o1 = SumOfProducts(m[5], v[1], m[4], v[0], m[6], v[2]);
    const float o2 = SumOfProducts(m[9], v[1], m[8], v[0], m[10], v[2]);
    out[0] = o0;
    out[1] = o1;
    out[2] = o2;
    return out;
}

// Subtracts the translation, then multiplies by the transposed upper 3×3. This is the inverse only
// if the columns are nonzero and perpendicular to each other. With 2 on the diagonal and m[12] =
// 5, x = 11 gives d = 6, n = 4, t = 1.5 and o = 3; forwards, 3 * 2 + 5 = 11.
FloatPtr Vec3InverseTransform(Guest&, FloatPtr out, MatrixPtr mp, FloatPtr vp) {
    const std::array<float, 16> m = LoadMatrix(mp);
    float t[3];
    for (int j = 0; j < 3; ++j) {
        const float d = float(vp[j]) - m[12 + j];
        // Squared length of column j of the upper 3×3; dividing by it undoes a scale.
        const float n = SumOfProducts(m[4 + j], m[4 + j], m[j], m[j], m[8 + j], m[8 + j]);
        t[j] = d / n;
    }
    float o[3];
    for (int i = 0; i < 3; ++i) o[i] = SumOfProducts(m[4 * i + 1], t[1], m[4 * i + 2], t[2], m[4 * i], t[0]);
    for (int i = 0; i < 3; ++i) out[i] = o[i];
    return out;
}

float Vec2Dot(Guest&, FloatPtr a, FloatPtr b) { return SumOfProducts(a[0], b[0], a[1], b[1]); }
TITLE_FUNCTION(0x820ef690, Vec2Dot);

namespace {
// a to d are guest addresses of stored floats, not the values themselves.
void CopyConstants(FloatPtr v, uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    // Exact copies of the constants' stored bits.
    v[0] = GuestPtr<be<float>>(a)[0];
    v[1] = GuestPtr<be<float>>(b)[0];
    v[2] = GuestPtr<be<float>>(c)[0];
    v[3] = GuestPtr<be<float>>(d)[0];
}
}  // namespace

// A code outside 1 to 4 writes nothing, so v keeps what it held.
FloatPtr Vec4Init(Guest&, FloatPtr v, int32_t code) {
    using namespace data;
    switch (code) {
        case 1:
            CopyConstants(v, kFloatOrigin, kFloatOrigin, kFloatOrigin, kFloatUnit);
            break;
        case 2:
            CopyConstants(v, kFloatOrigin, kFloatOrigin, kFloatOrigin, kFloatOrigin);
            break;
        case 3:
            CopyConstants(v, kColourChannelScale, kColourChannelScale, kColourChannelScale,
                          kColourChannelScale);
            break;
        case 4:
            CopyConstants(v, kFloatUnit, kFloatUnit, kFloatUnit, kFloatUnit);
            break;
        default:
            break;
    }
    return v;
}
TITLE_FUNCTION(0x820ee638, Vec4Init);

// The numbers differ in meaning from those of Vec4Init: 2 stores kFloatUnit four times here, but
// kFloatOrigin four times there. A preset outside 1 to 5 leaves colour unchanged.
FloatPtr Vec4SetAxis(Guest&, FloatPtr colour, int32_t preset) {
    using namespace data;
    constexpr uint32_t Z = kFloatOrigin, U = kFloatUnit;
    switch (preset) {
        case 1:
            CopyConstants(colour, U, Z, Z, Z);
            break;
        case 2:
            CopyConstants(colour, U, U, U, U);
            break;
        case 3:
            CopyConstants(colour, U, U, Z, Z);
            break;
        case 4:
            CopyConstants(colour, U, Z, U, Z);
            break;
        case 5:
            CopyConstants(colour, U, Z, Z, U);
            break;
        default:
            break;
    }
    return colour;
}
TITLE_FUNCTION(0x820ef5b8, Vec4SetAxis);

}  // namespace title
