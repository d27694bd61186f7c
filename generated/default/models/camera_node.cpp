/*
 * Fills a node's projection matrix, either in perspective from its zoom, aspect and distances or
 * orthographically from a given size, and connects the node with an effect. Both builders follow
 * the graphics device's depth convention at the moment of the call, so a matrix built earlier does
 * not follow a later change. Each records its type in the node's perspective flag. Input that
 * would divide by zero yields an identity matrix and an assertion message instead.
 */
#include "generated/default/models/camera_node.h"

#include "generated/default/core/assert.h"
#include "generated/default/gfx/graphics_device.h"
#include "generated/default/models/models_data.h"
#include "generated/default/title_data.h"

namespace title {

using namespace models_data;

namespace {

// Byte offsets in the effect: the word copied into the root's controller, and the word that
// receives the node's address.
constexpr uint32_t kEffectParameterWord = 4;
constexpr uint32_t kEffectNodeWord = 8;
constexpr uint32_t kEffectUpdateSlot = 1;

// Element (row, column) of a row-major matrix, translation in row 3.
be<float>& Element(Matrix44& m, int row, int column) { return m.m[4 * row + column]; }

void SetProjectionIdentity(Matrix44& m) {
    const float zero = LoadF32(kFloatZero), one = LoadF32(kFloatOne);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) Element(m, r, c) = r == c ? one : zero;
}

// The graphics device's depth-convention byte; without a device, clear.
bool DepthConventionSet() {
    const GraphicsDevicePtr device = TheGraphicsDevice();
    return device && device->leftHanded != 0;
}

// Writes the identity before reporting, so the matrix is defined if execution continues. The
// perspective flag and stored sizes keep their earlier values.
void RefuseProjection(Guest& g, NodeTreePtr node) {
    SetProjectionIdentity(node->projection);
    AssertMsgValue(g, 0, kDegenerateProjectionFormat);
}

}  // namespace

void AttachNodeTreeEffect(Guest&, NodeTreePtr node, uint32_t effect) {
    // Detaching leaves the root nothing of the old effect's, which the effect
    // side releases.
    if (effect == 0) {
        // The root's controller is cleared only if an effect was attached; otherwise its value did
        // not come from here and stays.
        if (node->controller != 0u) node->root.controller = 0u;
        node->controller = 0u;
        return;
    }
    // Links both directions: the node and its root point to the effect's side, and the effect gets
    // the node's address.
    node->controller = effect;
    node->root.controller = Load32(effect + kEffectParameterWord);
    Store32(effect + kEffectNodeWord, node.address());
}
TITLE_FUNCTION(0x82121958, AttachNodeTreeEffect);

void UpdateAttachedController(Guest& g, NodeTreePtr node) {
    const uint32_t effect = node->controller;
    if (effect == 0) return;
    CallVirtual<uint32_t>(g, effect, kEffectUpdateSlot, node.At(&NodeTree::view), LoadF32(kFloatOne));
}
TITLE_FUNCTION(0x82121970, UpdateAttachedController);

void BuildViewFrame(Guest& g, NodeTreePtr node) {
    const float s = node->zoom, a = node->aspect, n = node->near_distance, f = node->far_distance;
    // Equal distances would make the divisor d zero.
    if (n == f) {
        RefuseProjection(g, node);
        return;
    }
    Matrix44& p = node->projection;
    SetProjectionIdentity(p);
    Element(p, 0, 0) = s;
    // With zoom 1 and an aspect of 1.778 the scales are 1 in x and 1.778 in y.
    Element(p, 1, 1) = s * a;
    float d;
    if (DepthConventionSet()) {
        // Near 0.5 and far 1000 give zz = 1000 / 999.5, about 1.0005, and an offset of about
        // -0.50025. Depth 0.5 then maps to 0, and depth 1000 to 1000, which the divide by w = 1000
        // turns into 1.
        d = f - n;
        Element(p, 2, 3) = LoadF32(kFloatOne);
    } else {
        d = n - f;
        Element(p, 2, 3) = LoadF32(kReversedDepthSign);
    }
    const float zz = f / d;
    Element(p, 2, 2) = zz;
    Element(p, 3, 2) = -(n * zz);
    // The identity left a one here; with zero, w depends on depth alone.
    Element(p, 3, 3) = LoadF32(kFloatZero);
    node->perspective = 1;
}
TITLE_FUNCTION(0x821219a0, BuildViewFrame);

void SetCameraOrthographic(Guest& g, NodeTreePtr node, float width, float height, float near_z, float far_z) {
    const float zero = LoadF32(kFloatZero), one = LoadF32(kFloatOne);
    if (near_z == far_z || width == zero || height == zero) {
        RefuseProjection(g, node);
        return;
    }
    // Stored only after the refusal test, so a refused call keeps the previous size.
    node->ortho_width = width;
    node->ortho_height = height;
    Matrix44& p = node->projection;
    for (auto& e : p.m) e = zero;
    const float k = LoadF32(kOrthographicScale);
    // With the scale 2, a width of 1280 gives 2 / 1280, so x = 640 lands on 1, the edge of the
    // view.
    Element(p, 0, 0) = k / width;
    Element(p, 1, 1) = k / height;
    Element(p, 3, 3) = one;
    if (DepthConventionSet()) {
        const float d = far_z - near_z;
        Element(p, 2, 2) = one / d;
        Element(p, 3, 2) = -(near_z / d);
    } else {
        // Here visible depths are negative: near 1 and far 101 give d = -100, so z = -1 maps to
        // 0.01 - 0.01 = 0 and z = -101 to 1.01 - 0.01 = 1.
        const float d = near_z - far_z;
        Element(p, 2, 2) = one / d;
        Element(p, 3, 2) = near_z / d;
    }
    node->perspective = 0;
}
TITLE_FUNCTION(0x82121ab0, SetCameraOrthographic);

namespace {
using data_origin::C;
// The near distance's float is also the light upload's rounding bias, and
// the far distance's is the cue files' milliseconds per second (listed with
// them, 1000).
const TitleDatum kCameraNodeData[] = {
    DatumF32("camera node: perspective x scale", kCameraXScale, 1.0f, C),
    DatumF32("camera node: near distance", kCameraNear, 0.5f, C),
    DatumF32("camera node: aspect factor", kCameraAspect, 1.77777779f, C),
    DatumF32("camera node: orthographic scale", kOrthographicScale, 2.0f, C),
    DatumText("camera node: degenerate projection", kDegenerateProjectionFormat,
              "Camera projection refused: zero depth range or size", C),
};
TITLE_DATA_TABLE(kCameraNodeData);
}  // namespace

}  // namespace title
