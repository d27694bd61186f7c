// Matrix44 construction, composition, affine inverse and translation read-out.

#include <cstring>

#include "generated/default/core/assert.h"
#include "generated/default/core/float_ops.h"
#include "generated/default/core/math_data.h"
#include "generated/default/core/math_matrix.h"
#include "generated/default/title_function.h"

namespace title {

namespace {

// Builds 4×4 transforms from a mode and up to three numbers, multiplies them, inverts affine ones
// and reads out their translation. Products and inverses first copy their inputs to host arrays
// and compute there, which lets output and input share storage. Zero and one are loaded from the
// guest addresses in math_data.h, so that data has to be in place before the first matrix is
// built. WriteIdentity serves both MatrixInit and MatrixInverse, which starts from an identity and
// overwrites twelve of its elements.
void WriteIdentity(MatrixPtr m) {
    float zero = LoadF32(data::kFloatOrigin);
    float one = LoadF32(data::kFloatUnit);
    // The diagonal of a row-major 4×4 array sits at 0, 5, 10 and 15, the multiples of 5 below 16.
    for (int i = 0; i < 16; ++i) m->m[i] = (i % 5 == 0) ? one : zero;
}

// The cosine and sine of an angle for the three-angle rotation: an angle equal
// to zero skips the calls and gives (1, 0).
void CosSinUnlessZero(float angle, float zero, float one, float& c, float& s) {
    if (angle == zero) {
        c = one;
        s = zero;
    } else {
        c = CrtCos(angle);
        s = CrtSin(angle);
    }
}

// A rotation by `angle` that turns axis a towards axis b; the third axis and
// element 15 keep 1.
void PlaneRotation(std::array<float, 16>& e, int a, int b, float angle, float one) {
    const float c = CrtCos(angle), s = CrtSin(angle);
    // The axis indices 0, 1 and 2 sum to 3, so this yields the one not passed in. For a = 0 and b
    // = 2 it is 1: e[5] and e[15] get one, e[2] gets s and e[8] gets -s. Elements not written here
    // keep the caller's zero fill.
    const int fixed = 3 - a - b;
    e[5 * fixed] = e[15] = one;
    e[5 * a] = c;
    e[4 * a + b] = s;
    e[4 * b + a] = -s;
    e[5 * b] = c;
}

}  // namespace

void MatrixInit(Guest& g, MatrixPtr m, int32_t mode) {
    switch (mode) {
        case MatrixModeNone:
            return;
        case MatrixModeIdentity:
            WriteIdentity(m);
            return;
        default:
            // Modes 2 to 7 also end here, since they need the numbers that MatrixSetTransform
            // takes; m is left unwritten.
            AssertMsg(g, false, data::kBadMatrixModeMessage);
            return;
    }
}
TITLE_FUNCTION(0x820ee820, MatrixInit);

void MatrixSetTransform(Guest& g, MatrixPtr m, int32_t mode, float x, float y, float z) {
    if (mode < MatrixModeScale || mode > MatrixModeRotateXYZ) {
        AssertMsg(g, false, data::kBadMatrixModeMessage);
        return;
    }
    const float zero = LoadF32(data::kFloatOrigin);
    const float one = LoadF32(data::kFloatUnit);
    std::array<float, 16> e;
    e.fill(zero);
    switch (mode) {
        case MatrixModeScale:
            e[0] = x;
            e[5] = y;
            e[10] = z;
            e[15] = one;
            break;
        case MatrixModeTranslate:
            e[0] = e[5] = e[10] = e[15] = one;
            e[12] = x;
            e[13] = y;
            e[14] = z;
            break;
        case MatrixModeRotateX:
            PlaneRotation(e, 1, 2, x, one);  // y turns towards +z
            break;
        case MatrixModeRotateY:
            PlaneRotation(e, 0, 2, x, one);  // x turns towards +z
            break;
        case MatrixModeRotateZ:
            PlaneRotation(e, 0, 1, x, one);  // x turns towards +y
            break;
        case MatrixModeRotateXYZ: {
            float cx, sx, cy, sy, cz, sz;
            CosSinUnlessZero(x, zero, one, cx, sx);
            CosSinUnlessZero(y, zero, one, cy, sy);
            CosSinUnlessZero(z, zero, one, cz, sz);
            // These products equal the X rotation times the Y rotation times the Z rotation, so
            // with row vectors the turn about x applies first and the one about z last.
            e[0] = cz * cy;
            e[1] = sz * cy;
            e[2] = sy;
            e[6] = sx * cy;
            e[10] = cy * cx;
            float p = cz * sy;
            float q = sy * sz;
            e[4] = -SumOfProducts(sz, cx, p, sx);
            e[5] = MulSubProduct(cz, cx, q, sx);
            e[8] = MulSubProduct(sz, sx, p, cx);
            e[9] = -SumOfProducts(cz, sx, q, cx);
            e[15] = one;
            break;
        }
    }
    StoreMatrix(m, e);
}
TITLE_FUNCTION(0x820ee898, MatrixSetTransform);

namespace {
std::array<float, 16> Product(const std::array<float, 16>& a, const std::array<float, 16>& b) {
    std::array<float, 16> out;
    for (int i = 0; i < 4; ++i) {
        const float* r = &a[4 * i];
        for (int j = 0; j < 4; ++j) {
            // Row i of a times column j of b. For translations of x by 2 and by 3, out[12] is 0*0
            // + 2*1 + 0*0 + 1*3 = 5.
            out[4 * i + j] = SumOfProducts(r[1], b[4 + j], r[0], b[j], r[2], b[8 + j], r[3], b[12 + j]);
        }
    }
    return out;
}
}  // namespace

MatrixPtr MatrixMultiply(Guest&, MatrixPtr out, MatrixPtr a, MatrixPtr b) {
    // Both inputs are read whole before the first element is written, so out
    // may be a or b.
    StoreMatrix(out, Product(LoadMatrix(a), LoadMatrix(b)));
    return out;
}
TITLE_FUNCTION(0x820eec28, MatrixMultiply);

MatrixPtr MatrixMultiplyInPlace(Guest&, MatrixPtr a, MatrixPtr b) {
    StoreMatrix(a, Product(LoadMatrix(a), LoadMatrix(b)));
    return a;
}

MatrixPtr MatrixInverse(Guest& g, MatrixPtr out, MatrixPtr in) {
    const std::array<float, 16> m = LoadMatrix(in);
    // Must come after the copy above, because out may be the same matrix as in. It also decides
    // what a singular input leaves in out: the identity.
    WriteIdentity(out);

    // Cofactors of m[0], m[1] and m[2]. They give the determinant here and, scaled by r, the first
    // column of the inverse.
    const float c0 = MulSubProduct(m[5], m[10], m[6], m[9]);
    const float c1 = MulSubProduct(m[8], m[6], m[4], m[10]);
    const float c2 = MulSubProduct(m[9], m[4], m[5], m[8]);
    const float det = SumOfProducts(m[1], c1, m[2], c2, m[0], c0);
    if (det == LoadF32(data::kFloatOrigin)) {
        AssertMsgValue(g, 0, data::kSingularMatrixMessage);
        return out;
    }
    const float r = LoadF32(data::kFloatUnit) / det;

    float o[16];
    o[0] = c0 * r;
    o[1] = MulSubProduct(m[9], m[2], m[10], m[1]) * r;
    o[2] = MulSubProduct(m[1], m[6], m[2], m[5]) * r;
    o[4] = c1 * r;
    o[5] = MulSubProduct(m[0], m[10], m[8], m[2]) * r;
    o[6] = MulSubProduct(m[4], m[2], m[0], m[6]) * r;
    o[8] = c2 * r;
    o[9] = MulSubProduct(m[1], m[8], m[9], m[0]) * r;
    o[10] = MulSubProduct(m[5], m[0], m[1], m[4]) * r;
    // The inverse translation is the negated old one times the inverted 3×3 part, so o[0] to o[10]
    // must be ready. With a uniform scale of 2 and x translation 6, o[0] is 0.5 and o[12] is -3.
    o[12] = -SumOfProducts(m[14], o[8], m[13], o[4], m[12], o[0]);
    o[13] = -SumOfProducts(o[5], m[13], m[12], o[1], m[14], o[9]);
    o[14] = -SumOfProducts(o[6], m[13], m[12], o[2], m[14], o[10]);
    // o[3], o[7], o[11] and o[15] are never set, so the list skips them and out keeps 0, 0, 0, 1
    // from WriteIdentity.
    for (int i : {0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14}) out->m[i] = o[i];
    return out;
}
TITLE_FUNCTION(0x820efe60, MatrixInverse);

FloatPtr MatrixGetTranslation(Guest&, FloatPtr out, MatrixPtr m) {
    // Bit-exact copies of the stored elements.
    out[0] = m->m[12];
    out[1] = m->m[13];
    out[2] = m->m[14];
    // The fourth component is one, as for a point, so out needs room for four floats.
    out[3] = GuestPtr<be<float>>(data::kFloatUnit)[0];
    return out;
}

}  // namespace title
