// Gauss-Jordan solve in double precision, the general inverse built on it, the
// point transform and the projection of a point to the screen.

#include <cmath>

#include "generated/default/core/assert.h"
#include "generated/default/core/float_ops.h"
#include "generated/default/core/math_data.h"
#include "generated/default/core/math_matrix.h"
#include "generated/default/title_function.h"

namespace title {

// Reduces coeff to the identity by row steps and applies the same steps to rhs, which turns rhs
// into the X of coeff × X = rhs. Both inputs are copied into local doubles before out is written,
// so out may be the same matrix as either of them.
MatrixPtr MatrixSolve(Guest& g, MatrixPtr out, MatrixPtr rhs, MatrixPtr coeff) {
    using namespace data;
    double c[4][4], r[4][4];
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            c[i][j] = double(float(coeff->m[4 * i + j]));
            r[i][j] = double(float(rhs->m[4 * i + j]));
        }
    }
    const double lower = LoadF64(kPivotBandLower);
    const double upper = LoadF64(kPivotBandUpper);
    for (int k = 0; k < 4; ++k) {
        // No row exchange: a pivot near zero takes a fixed reciprocal instead.
        const double p = c[k][k];
        double inv;
        // Values equal to lower or upper count as inside the band. There the sign of p picks the
        // substitute, and -0.0 takes the positive one because -0.0 >= 0.0 holds.
        if (p < lower || p > upper) {
            inv = LoadF64(kPivotNumerator) / p;
        } else {
            inv = p >= 0.0 ? LoadF64(kPivotSubstitutePositive) : LoadF64(kPivotSubstituteNegative);
        }
        for (int j = 0; j < 4; ++j) {
            c[k][j] *= inv;
            r[k][j] *= inv;
        }
        AssertMsg(g, inv == inv, kPivotNotNumberMessage);
        for (int j = 0; j < 4; ++j) {
            if (j == k) continue;
            // f has to be saved first: the inner loop overwrites c[j][k] when col reaches k. With
            // a scaled pivot row (1, 2 | 3) and f = 3, the row (3, 7 | 10) becomes (0, 1 | 1).
            const double f = c[j][k];
            for (int col = 0; col < 4; ++col) {
                c[j][col] = std::fma(-f, c[k][col], c[j][col]);
                r[j][col] = std::fma(-f, r[k][col], r[j][col]);
            }
        }
    }
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) out->m[4 * i + j] = float(r[i][j]);
    }
    return out;
}

MatrixPtr ConvertMatrixParams(Guest& g, MatrixPtr out, MatrixPtr m) {
    StackBuffer frame(g, sizeof(Matrix44));
    auto identity = frame.As<Matrix44>();
    const float zero = LoadF32(data::kFloatOrigin);
    const float one = LoadF32(data::kFloatUnit);
    // Indices 0, 5, 10 and 15 are the diagonal of a row-major 4 × 4 matrix.
    for (int i = 0; i < 16; ++i) identity->m[i] = (i % 5 == 0) ? one : zero;
    return MatrixSolve(g, out, identity, m);
}

namespace {
// (x, y, z, 1) × m, columns 0 to 2.
void TransformPoint(const std::array<float, 16>& m, float x, float y, float z, float out[3]) {
    for (int c = 0; c < 3; ++c) out[c] = SumOfProducts(x, m[c], y, m[4 + c], z, m[8 + c]) + m[12 + c];
}
}  // namespace

void Vec3TransformPoint(Guest&, FloatPtr out, MatrixPtr m, FloatPtr v) {
    // The result is built in a local array, so out may overlap v or m.
    float o[3];
    TransformPoint(LoadMatrix(m), v[0], v[1], v[2], o);
    for (int c = 0; c < 3; ++c) out[c] = o[c];
}

void SolveVecAgainstMatrices(Guest&, FloatPtr out, FloatPtr p, MatrixPtr view, MatrixPtr proj) {
    float e[3];
    TransformPoint(LoadMatrix(view), p[0], p[1], p[2], e);
    const float x = e[0], y = e[1], z = e[2];
    const std::array<float, 16> q = LoadMatrix(proj);
    // The homogeneous divisor is −Z: the projection's last column is (0, 0, −1, 0).
    const float r = LoadF32(data::kFloatUnit) / -z;
    // z must not be 0, since r divides by it. The third output is the distance along −Z and not a
    // projected depth: z = −4 gives 4.
    out[0] = r * (SumOfProducts(x, q[0], y, q[4], z, q[8]) + q[12]);
    out[1] = r * (SumOfProducts(x, q[1], y, q[5], z, q[9]) + q[13]);
    out[2] = -z;
}

}  // namespace title
