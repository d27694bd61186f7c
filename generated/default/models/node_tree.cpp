#include "generated/default/models/node_tree.h"

#include <cstring>

#include "generated/default/models/models_data.h"

namespace title {

using namespace models_data;

NodeTreePtr ConstructNodeTree(Guest& g, NodeTreePtr node) {
    // The projection, the orthographic size and the padding are not set
    // below: cleared first, they read the same on every run.
    std::memset(node.get(), 0, sizeof(NodeTree));
    node->controller = 0u;
    ConstructTransformNode(g, node.At(&NodeTree::root));
    node->changed = 1;
    node->perspective = 1;
    node->zoom = LoadF32(kCameraXScale);
    node->aspect = LoadF32(kCameraAspect);
    node->near_distance = LoadF32(kCameraNear);
    node->far_distance = LoadF32(kCameraFar);
    {
        StackBuffer local(g, sizeof(Matrix44));
        MatrixPtr identity = local.As<Matrix44>();
        MatrixInit(g, identity, MatrixModeIdentity);
        node->view = *identity;
        node->spare = *identity;
    }
    for (uint32_t r = 0; r < 3; ++r)
        for (uint32_t c = 0; c < 3; ++c) node->axes[3 * r + c] = LoadF32(r == c ? kFloatOne : kFloatZero);
    return node;
}
TITLE_FUNCTION(0x82121868, ConstructNodeTree);

void DestroyNodeTree(Guest& g, NodeTreePtr node) {
    // With an effect attached the root's controller is the effect's
    // parameter, which the effect side releases: deleting it here as well
    // would free it twice.
    if (node->controller != 0u) node->root.controller = 0u;
    DestroyTransformNode(g, node.At(&NodeTree::root));
}
TITLE_FUNCTION(0x82121950, DestroyNodeTree);

}  // namespace title
