#pragma once
// The camera node's fields and operations the render thread uses: the attached
// camera effect, the view matrix it writes and the projection built here.

#include <cstddef>
#include <cstdint>

#include "generated/default/core/math_matrix.h"
#include "generated/default/models/node_tree.h"
#include "generated/default/title_function.h"

namespace title {

struct CameraNode {
    be<uint32_t> effect;  // attached camera effect, 0 when none
    uint8_t root[156];    // TransformNode; its controller word is +12
    Matrix44 view;
    Matrix44 projection;
    Matrix44 spare;
    uint8_t changed;
    uint8_t pad353[3];
    be<float> axes[9];
    be<float> orthoWidth;
    be<float> orthoHeight;
    be<float> xScale;
    be<float> aspect;
    be<float> nearZ;
    be<float> farZ;
    uint8_t perspective;
    uint8_t pad417[3];
};
static_assert(sizeof(CameraNode) == kNodeTreeSize);
static_assert(offsetof(CameraNode, view) == 160);
static_assert(offsetof(CameraNode, projection) == 224);
static_assert(offsetof(CameraNode, xScale) == 400);
static_assert(offsetof(CameraNode, perspective) == 416);

using CameraNodePtr = GuestPtr<CameraNode>;

inline constexpr uint32_t kCameraNodeControllerOffset = 12;

// node +0 = effect; the root's controller = the effect's parameter; the
// effect's node word = node.
void BindCameraController(Guest& g, CameraNodePtr node, uint32_t effect);
// The attached effect writes the view matrix (its slot 1 with the view, 1.0).
void UpdateAttachedController(Guest& g, CameraNodePtr node);
// The perspective projection from the node's parameters.
void BuildViewFrame(Guest& g, CameraNodePtr node);
// An orthographic projection of the given volume.
void SetNodeTreeProjection(Guest& g, CameraNodePtr node, float width, float height, float near_z,
                           float far_z);

}  // namespace title
