#include "generated/default/models/node_tree.h"

#include <cstring>

namespace title {

namespace {
// The transform-node part: the tree's root node with no children yet.
constexpr uint32_t kTransformNodeOffset = 4;
}  // namespace

uint32_t ConstructNodeTree(Guest&, uint32_t memory) {
    std::memset(GuestToHost(memory), 0, kNodeTreeSize);
    return memory;
}
TITLE_FUNCTION(0x82121868, ConstructNodeTree);

void DestroyNodeTree(Guest&, uint32_t tree) {
    // The root node owns nothing until children are attached; leave it cleared.
    std::memset(GuestToHost(tree + kTransformNodeOffset), 0, kNodeTreeSize - kTransformNodeOffset);
}
TITLE_FUNCTION(0x82121950, DestroyNodeTree);

}  // namespace title
