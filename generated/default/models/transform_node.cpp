#include "generated/default/models/transform_node.h"

#include <cstring>

namespace title {

uint32_t ConstructTransformNode(Guest&, uint32_t node) {
    std::memset(GuestToHost(node), 0, kTransformNodeSize);
    return node;
}
TITLE_FUNCTION(0x821241b8, ConstructTransformNode);

void DestroyTransformNode(Guest& g, uint32_t node) {
    const uint32_t controller = Load32(node + kTransformNodeControllerOffset);
    if (controller != 0) CallVirtual(g, controller, 0, 1u);
    std::memset(GuestToHost(node), 0, kTransformNodeSize);
}
TITLE_FUNCTION(0x82124240, DestroyTransformNode);

}  // namespace title
