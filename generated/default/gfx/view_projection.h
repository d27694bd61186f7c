#pragma once
// The current projection and view of the graphics device, mirrored into vertex
// c4-c7 (view), c8-c11 (projection) and c53-c56 (view inverse). Every
// operation needs the graphics lock.

#include <cstdint>

#include "generated/default/core/math_matrix.h"
#include "generated/default/models/node_tree.h"
#include "generated/default/title_function.h"

namespace title {

// From the width and height of the view volume at the near plane.
void GfxSetPerspectiveProjection(Guest& g, float width, float height, float near_z, float far_z);
// A width x height orthographic volume.
void GfxSetFrustumProjection(Guest& g, float width, float height, float near_z, float far_z);
void GfxSetProjectionMatrix(Guest& g, MatrixPtr m, uint8_t is_perspective);
// The projection and its kind as the camera node last built them.
void GfxSetProjectionFromCamera(Guest& g, NodeTreePtr camera);
// Null takes the device's default (identity) view.
void GfxSetViewMatrix(Guest& g, MatrixPtr m);
void GfxSetViewTransform(Guest& g, FloatPtr eye, FloatPtr target, FloatPtr up);
// The screen-aligned view for 2D drawing; 0 takes the orthographic size.
void GfxSetDefaultView(Guest& g, int32_t width, int32_t height);

}  // namespace title
