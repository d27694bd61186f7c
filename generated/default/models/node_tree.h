#pragma once
// The camera node: what the render thread needs to set up a view. An attached
// camera effect writes the view matrix every frame; the projection is built
// here from the node's parameters. The node embeds a transform tree's root,
// whose controller is the attached effect's parameter. Nodes are created and
// destroyed in the core's node-tree table, in 420-byte blocks it owns.

#include <cstddef>
#include <cstdint>

#include "generated/default/core/math_matrix.h"
#include "generated/default/models/transform_node.h"
#include "generated/default/title_function.h"

namespace title {

struct NodeTree {
    be<uint32_t> controller;  // the attached camera effect, 0 when none
    TransformNode root;       // its controller word is the effect's parameter
    Matrix44 view;
    Matrix44 projection;
    Matrix44 spare;
    uint8_t changed;  // kept by the camera effect
    uint8_t pad[3];
    be<float> axes[9];  // right, up, forward; kept by the camera effect
    be<float> ortho_width;
    be<float> ortho_height;
    be<float> zoom;    // the perspective x scale
    be<float> aspect;  // y scale = x scale x this
    be<float> near_distance;
    be<float> far_distance;
    uint8_t perspective;  // projection kind: 1 perspective, 0 orthographic
    uint8_t tail[3];
};
static_assert(sizeof(NodeTree) == 420);
static_assert(offsetof(NodeTree, root) + offsetof(TransformNode, controller) == 12);
static_assert(offsetof(NodeTree, view) == 160);
static_assert(offsetof(NodeTree, projection) == 224);
static_assert(offsetof(NodeTree, spare) == 288);
static_assert(offsetof(NodeTree, changed) == 352);
static_assert(offsetof(NodeTree, axes) == 356);
static_assert(offsetof(NodeTree, ortho_width) == 392);
static_assert(offsetof(NodeTree, zoom) == 400);
static_assert(offsetof(NodeTree, far_distance) == 412);
static_assert(offsetof(NodeTree, perspective) == 416);

constexpr uint32_t kNodeTreeSize = sizeof(NodeTree);

using NodeTreePtr = GuestPtr<NodeTree>;

// A perspective camera with identity view, no effect, and the image's
// projection parameters.
NodeTreePtr ConstructNodeTree(Guest& g, NodeTreePtr node);
// Destroys the root; the caller frees the block. An attached effect's
// parameter is the effect side's: it is left alone.
void DestroyNodeTree(Guest& g, NodeTreePtr node);

}  // namespace title
