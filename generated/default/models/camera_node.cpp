#include "generated/default/models/camera_node.h"

namespace title {

namespace {
constexpr uint32_t kControllerRampWord = 4;
constexpr uint32_t kControllerNodeWord = 8;
constexpr uint32_t kControllerUpdateSlot = 1;
}  // namespace

void AttachNodeTreeEffect(Guest&, CameraNodePtr node, uint32_t controller) {
    node->controller = controller;
    node->root_controller = Load32(controller + kControllerRampWord);
    Store32(controller + kControllerNodeWord, node.address());
}
TITLE_FUNCTION(0x82121958, AttachNodeTreeEffect);

void UpdateAttachedController(Guest& g, CameraNodePtr node) {
    const uint32_t controller = node->controller;
    if (controller == 0) return;
    CallVirtual<uint32_t>(g, controller, kControllerUpdateSlot, node.At(&CameraNode::view), 1.0f);
}
TITLE_FUNCTION(0x82121970, UpdateAttachedController);

}  // namespace title
