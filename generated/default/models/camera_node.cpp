#include "generated/default/models/camera_node.h"

#include "generated/default/gfx/graphics_device.h"

namespace title {

namespace {

void CameraNodeIdentity(Matrix44& m) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) m.m[r * 4 + c] = r == c ? 1.0f : 0.0f;
}

bool CameraNodeDepthSet() {
    const GraphicsDevicePtr device = TheGraphicsDevice();
    return device && device->leftHanded != 0;
}

}  // namespace

void BindCameraController(Guest&, CameraNodePtr node, uint32_t effect) {
    node->effect = effect;
    if (effect == 0) return;
    Store32(node.address() + 4 + 8, Load32(effect + 4));
    Store32(effect + 8, node.address());
}
TITLE_FUNCTION(0x82121958, BindCameraController);

void UpdateAttachedController(Guest& g, CameraNodePtr node) {
    const uint32_t effect = node->effect;
    if (effect == 0) return;
    CallVirtual(g, effect, 1, node.At(&CameraNode::view).address(), 1.0f);
}
TITLE_FUNCTION(0x82121970, UpdateAttachedController);

void BuildViewFrame(Guest&, CameraNodePtr node) {
    Matrix44& p = node->projection;
    CameraNodeIdentity(p);
    const float s = node->xScale, a = node->aspect, n = node->nearZ, f = node->farZ;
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

void SetNodeTreeProjection(Guest&, CameraNodePtr node, float width, float height, float near_z, float far_z) {
    Matrix44& p = node->projection;
    CameraNodeIdentity(p);
    if (near_z == far_z || width == 0.0f || height == 0.0f) return;
    node->orthoWidth = width;
    node->orthoHeight = height;
    p.m[0] = 2.0f / width;
    p.m[5] = 2.0f / height;
    const float d = CameraNodeDepthSet() ? far_z - near_z : near_z - far_z;
    p.m[10] = 1.0f / d;
    p.m[14] = -(near_z / d);
    node->perspective = 0;
}
TITLE_FUNCTION(0x82121ab0, SetNodeTreeProjection);

}  // namespace title
