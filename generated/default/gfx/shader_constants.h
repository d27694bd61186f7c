#pragma once
// The shader constant registers the title's shaders read (256 vertex, 128
// pixel, four floats each) and the operations that fill them. Every operation
// needs the graphics lock.
//
// Vertex: c0-c3 world, c4-c7 view, c8-c11 projection, c12 x, c16-c19 texture
// matrix, c20 auxiliary vector, c48 lighting, c49-c52 initial, c53-c56 view
// inverse, c57-c60 world inverse, c69-c74 screen scale and taps, c77-c80
// world x view x projection, c120-c247 bone matrices.
// Pixel: c0 colour, c1 scaled colour, c3 second auxiliary, c30 lighting,
// c31-c34 world, c35-c38 world inverse, c42-c46 taps, c49-c53 blur weights.

#include <cstdint>

#include "generated/default/core/math_matrix.h"
#include "generated/default/title_function.h"

namespace title {

constexpr uint32_t kVertexConstantRegisters = 256;
constexpr uint32_t kPixelConstantRegisters = 128;
constexpr uint32_t kRenderFlagModulateColour = 512;

// Bit 63 - g for each group g of four registers the range touches; 0 for a
// start past the file.
uint64_t ConstantDirtyMask(uint32_t start, uint32_t count);

void GfxSetVertexShaderConstants(Guest& g, uint32_t start, uint32_t data, uint32_t count);
void GfxSetPixelShaderConstants(Guest& g, uint32_t start, uint32_t data, uint32_t count);
void GfxSetTransformConstants(Guest& g, MatrixPtr world);
// The texture matrix of `slot` (only 0 exists); null is the identity.
void GfxSetTextureMatrixConstant(Guest& g, MatrixPtr matrix, uint32_t slot);
// Uploads m x view x projection.
void GfxSetObjectMatrix(Guest& g, MatrixPtr m);
void GfxUploadBoneMatrices(Guest& g, GuestPtr<be<uint32_t>> matrices, int32_t count);
// `colour` is alpha, red, green, blue.
void GfxSetColorConstants(Guest& g, FloatPtr colour);
void GfxSetLightingConstants(Guest& g, FloatPtr vector);
// Switches the auxiliary vector of c20 on or off.
void GfxSetVertexConstantMode(Guest& g, uint8_t enable);
void GfxUnprojectScreenPoint(Guest& g, FloatPtr out, FloatPtr point);
void GfxUpdateDerivedConstants(Guest& g);
void GfxClearConstantShadows(Guest& g);

}  // namespace title
