#pragma once
// The title's 4×4 transform type and the matrix, vector, rotation and solver
// routines built on it. Matrices are row-major with rows as basis vectors and
// the translation in elements 12 to 14; a row vector is multiplied on the left,
// so A × B applies A first. All data lives in big-endian guest memory.

#include <array>
#include <cstdint>

#include "generated/default/keltalvane_pch.h"

namespace title {

struct Matrix44 {
    be<float> m[16];
};
static_assert(sizeof(Matrix44) == 64);

using FloatPtr = GuestPtr<be<float>>;
using MatrixPtr = GuestPtr<Matrix44>;

// Host copies of a guest matrix, for routines that read every element first.
inline std::array<float, 16> LoadMatrix(MatrixPtr m) {
    std::array<float, 16> v;
    for (int i = 0; i < 16; ++i) v[i] = m->m[i];
    return v;
}
inline void StoreMatrix(MatrixPtr m, const std::array<float, 16>& v) {
    for (int i = 0; i < 16; ++i) m->m[i] = v[i];
}

enum MatrixMode : int32_t {
    MatrixModeNone = 0,
    MatrixModeIdentity = 1,
    MatrixModeScale = 2,
    MatrixModeTranslate = 3,
    MatrixModeRotateX = 4,
    MatrixModeRotateY = 5,
    MatrixModeRotateZ = 6,
    MatrixModeRotateXYZ = 7,
};

// Matrix operations.
void MatrixInit(Guest& g, MatrixPtr m, int32_t mode);
void MatrixSetTransform(Guest& g, MatrixPtr m, int32_t mode, float x, float y, float z);
MatrixPtr MatrixMultiply(Guest& g, MatrixPtr out, MatrixPtr a, MatrixPtr b);
MatrixPtr MatrixMultiplyInPlace(Guest& g, MatrixPtr a, MatrixPtr b);
MatrixPtr MatrixInverse(Guest& g, MatrixPtr out, MatrixPtr in);
FloatPtr MatrixGetTranslation(Guest& g, FloatPtr out, MatrixPtr m);

// Vector transforms and four-float presets.
FloatPtr Vec4Transform(Guest& g, FloatPtr out, MatrixPtr m, FloatPtr v);
FloatPtr Vec3TransformNormal(Guest& g, FloatPtr out, MatrixPtr m, FloatPtr v);
FloatPtr Vec3InverseTransform(Guest& g, FloatPtr out, MatrixPtr m, FloatPtr v);
float Vec2Dot(Guest& g, FloatPtr a, FloatPtr b);
FloatPtr Vec4Init(Guest& g, FloatPtr v, int32_t code);
// Fills a colour (alpha, red, green, blue) with preset 1 to 5: opaque black,
// white, red, green, blue.
FloatPtr Vec4SetAxis(Guest& g, FloatPtr colour, int32_t preset);

// Angles and rotations. Quaternions are (s, x, y, z), scalar first.
float AngleFromComponents(Guest& g, float y, float x);
FloatPtr DirectionToAngles(Guest& g, FloatPtr out, FloatPtr d);
MatrixPtr QuaternionToMatrix(Guest& g, FloatPtr q, MatrixPtr out);
void ComposeTransformMatrix(Guest& g, MatrixPtr out, FloatPtr scale, FloatPtr q, FloatPtr t);
// Spherical linear interpolation from a (t = 0) to b (t = 1) on the shorter arc.
FloatPtr BuildAngleRotation(Guest& g, FloatPtr out, FloatPtr a, FloatPtr b, float t);

// Solver, general inverse and projection.
MatrixPtr MatrixSolve(Guest& g, MatrixPtr out, MatrixPtr rhs, MatrixPtr coeff);
MatrixPtr ConvertMatrixParams(Guest& g, MatrixPtr out, MatrixPtr m);
void Vec3TransformPoint(Guest& g, FloatPtr out, MatrixPtr m, FloatPtr v);
void SolveVecAgainstMatrices(Guest& g, FloatPtr out, FloatPtr p, MatrixPtr view, MatrixPtr proj);

}  // namespace title
