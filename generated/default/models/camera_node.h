#pragma once
// The camera side of a node tree: attaching a camera effect, letting it write
// the view matrix, and building the perspective or orthographic projection in
// the graphics device's depth convention.

#include <cstdint>

#include "generated/default/models/node_tree.h"
#include "generated/default/title_function.h"

namespace title {

// node +0 = effect; the root's controller = the effect's parameter (+4); the
// effect's node word (+8) = node. A null effect detaches the one attached.
void AttachNodeTreeEffect(Guest& g, NodeTreePtr node, uint32_t effect);
// Lets the attached effect (if any) rewrite the node's view matrix.
void UpdateAttachedController(Guest& g, NodeTreePtr node);
// The perspective projection from the node's parameters; equal near and far
// distances give the identity and a report and change nothing else.
void BuildViewFrame(Guest& g, NodeTreePtr node);
// An orthographic projection of the given volume; equal near and far
// distances or a width or height of 0 are refused the same way.
void SetCameraOrthographic(Guest& g, NodeTreePtr node, float width, float height, float near_z, float far_z);

}  // namespace title
