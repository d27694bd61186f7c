#include "generated/default/models/camera_node.h"

#include "generated/default/gfx/graphics_device.h"

namespace title {

namespace {
constexpr uint32_t kControllerRampWord = 4;
constexpr uint32_t kControllerNodeWord = 8;
constexpr uint32_t kControllerUpdateSlot = 1;

void CameraNodeIdentity(Matrix44& m) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) m.m[r * 4 + c] = r == c ? 1.0f : 0.0f;
}

bool CameraNodeDepthSet() {
    const GraphicsDevicePtr device = TheGraphicsDevice();
    return device && device->leftHanded != 0;
}
}  // namespace

void AttachNodeTreeEffect(Guest&, CameraNodePtr node, uint32_t controller) {
    node->controller = controller;
    if (controller == 0) return;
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

void BuildViewFrame(Guest&, CameraNodePtr node) {
    Matrix44& p = node->projection;
    CameraNodeIdentity(p);
    const float s = node->zoom, a = node->aspect, n = node->near_distance, f = node->far_distance;
    if (n == f) return;
    p.m[0] = s;
    p.m[5] = s * a;
    const bool depth_set = CameraNodeDepthSet();
    const float d = depth_set ? f - n : n - f;
    p.m[11] = depth_set ? 1.0f : -1.0f;
    const float zz = f / d;
    p.m[10] = zz;
    p.m[14] = -(n * zz);
    p.m[15] = 0.0f;
    node->perspective = 1;
}
TITLE_FUNCTION(0x821219a0, BuildViewFrame);

void SetCameraOrthographic(Guest&, CameraNodePtr node, float width, float height, float near_z, float far_z) {
    Matrix44& p = node->projection;
    CameraNodeIdentity(p);
    if (near_z == far_z || width == 0.0f || height == 0.0f) return;
    node->ortho_width = width;
    node->ortho_height = height;
    p.m[0] = 2.0f / width;
    p.m[5] = 2.0f / height;
    const float d = CameraNodeDepthSet() ? far_z - near_z : near_z - far_z;
    p.m[10] = 1.0f / d;
    p.m[14] = -(near_z / d);
    node->perspective = 0;
}
TITLE_FUNCTION(0x82121ab0, SetCameraOrthographic);

}  // namespace title
