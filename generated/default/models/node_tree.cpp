#include "generated/default/models/node_tree.h"

#include <cstring>

#include "generated/default/models/transform_node.h"

namespace title {

namespace {
// The transform-node part: the tree's root node with no children yet.
constexpr uint32_t kTransformNodeOffset = 4;
}  // namespace

uint32_t ConstructNodeTree(Guest&, uint32_t memory) {
    std::memset(GuestToHost(memory), 0, kNodeTreeSize);
    // The view and spare matrices and the three axes start as identities.
    constexpr uint32_t kIdentityMatrices[] = {160, 288};
    for (uint32_t offset : kIdentityMatrices)
        for (uint32_t i = 0; i < 4; ++i) StoreF32(memory + offset + 20 * i, 1.0f);
    for (uint32_t i = 0; i < 3; ++i) StoreF32(memory + 356 + 16 * i, 1.0f);
    Store8(memory + 352, 1);
    Store8(memory + 416, 1);
    return memory;
}
TITLE_FUNCTION(0x82121868, ConstructNodeTree);

void DestroyNodeTree(Guest& g, uint32_t tree) {
    // The root node owns its controller (a camera's ramp object): it goes with
    // the tree, and the rest is left cleared.
    DestroyTransformNode(g, tree + kTransformNodeOffset);
    std::memset(GuestToHost(tree + kTransformNodeOffset), 0, kNodeTreeSize - kTransformNodeOffset);
}
TITLE_FUNCTION(0x82121950, DestroyNodeTree);

}  // namespace title
