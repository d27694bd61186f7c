/*
 * Moves matrices and vectors between host arrays and newly allocated guest memory, so a math test
 * can build operands, call a routine and compare host copies of the result. A matrix is 16 floats
 * with row i, column j at index 4 * i + j, and a translation occupies elements 12 to 14.
 */
#pragma once
// Guest matrices and vectors for the math tests.

#include <array>
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "generated/default/core/math_matrix.h"
#include "tests/support/guest_fixture.h"

namespace test {

class MathFixture : public GuestFixture {
  protected:
    using M = std::array<float, 16>;

    title::MatrixPtr Mat(const M& values) {
        auto m = New<title::Matrix44>();
        title::StoreMatrix(m, values);
        return m;
    }
    // The block is 16 bytes, so four values is the limit; with fewer, the remaining elements stay
    // as Alloc left them.
    title::FloatPtr Vec(std::initializer_list<float> values) {
        title::FloatPtr v(Alloc(16));
        int i = 0;
        for (float f : values) v[i++] = f;
        return v;
    }
    static M Get(title::MatrixPtr m) { return title::LoadMatrix(m); }
    static std::array<float, 4> Get4(title::FloatPtr v) { return {v[0], v[1], v[2], v[3]}; }
    static std::array<float, 3> Get3(title::FloatPtr v) { return {v[0], v[1], v[2]}; }

    static M Identity() { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; }
    static M Translation(float x, float y, float z) {
        M m = Identity();
        m[12] = x;
        m[13] = y;
        m[14] = z;
        return m;
    }
    // Unlike ==, this tells −0 from 0 and lets identical NaNs match.
    static bool BitEqual(const M& a, const M& b) { return std::memcmp(a.data(), b.data(), sizeof(M)) == 0; }
};

// Element-wise closeness of two matrices.
inline ::testing::AssertionResult Near(const std::array<float, 16>& a, const std::array<float, 16>& b,
                                       float tolerance) {
    for (int i = 0; i < 16; ++i) {
        // The negated <= makes a NaN difference fail; a plain > would let it pass.
        if (!(std::fabs(a[i] - b[i]) <= tolerance)) {
            return ::testing::AssertionFailure() << "element " << i << ": " << a[i] << " vs " << b[i];
        }
    }
    return ::testing::AssertionSuccess();
}

}  // namespace test
