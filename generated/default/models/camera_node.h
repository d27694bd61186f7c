#pragma once
// The camera side of a node tree: the view matrix a bound camera controller
// writes every frame, the axes it keeps, the projection parameters, and the
// binding of the controller itself.

#include <cstddef>
#include <cstdint>

#include "generated/default/core/math_matrix.h"
#include "generated/default/title_function.h"

namespace title {

struct CameraNode {
    be<uint32_t> controller;  // the bound camera controller, 0 when none
    be<uint32_t> root[2];
    be<uint32_t> root_controller;  // the controller's ramp object, owned by the root
    uint8_t root_rest[156 - 12];
    Matrix44 view;
    Matrix44 projection;
    Matrix44 spare;
    uint8_t changed;
    uint8_t pad[3];
    be<float> axes[9];  // right, up, forward
    be<float> ortho_width;
    be<float> ortho_height;
    be<float> zoom;  // the perspective x scale
    be<float> aspect;
    be<float> near_distance;
    be<float> far_distance;
    uint8_t perspective;
    uint8_t tail[3];
};
static_assert(sizeof(CameraNode) == 420);
static_assert(offsetof(CameraNode, root_controller) == 12);
static_assert(offsetof(CameraNode, view) == 160);
static_assert(offsetof(CameraNode, changed) == 352);
static_assert(offsetof(CameraNode, axes) == 356);
static_assert(offsetof(CameraNode, zoom) == 400);

using CameraNodePtr = GuestPtr<CameraNode>;

// Binds both ways: the node keeps the controller and its ramp object (as it is
// now), the controller's node word (+8) becomes the node. A null controller
// only clears the node's.
void AttachNodeTreeEffect(Guest& g, CameraNodePtr node, uint32_t controller);
// Lets the bound controller (if any) rewrite the node's view matrix.
void UpdateAttachedController(Guest& g, CameraNodePtr node);
// The perspective projection from the node's parameters.
void BuildViewFrame(Guest& g, CameraNodePtr node);
// An orthographic projection of the given volume.
void SetCameraOrthographic(Guest& g, CameraNodePtr node, float width, float height, float near_z,
                           float far_z);

}  // namespace title
