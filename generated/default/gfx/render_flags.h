#pragma once
// Render features switched as bits of the device's render-flag word, each bit
// with a fixed recipe of platform render states; the cull mode, the alpha test,
// viewports with a stack of saved ones, the device's default state and the
// forgetting of every cached binding.

#include <cstdint>

#include "generated/default/title_function.h"

namespace title {

enum RenderFlag : uint32_t {
    kRenderFlagNoCull = 1,
    kRenderFlagCull = 2,
    kRenderFlagAlphaBlend = 4,
    kRenderFlagBlendAlpha = 8,  // the three blend recipes exclude each other
    kRenderFlagBlendAdditive = 16,
    kRenderFlagBlendInvert = 32,
    kRenderFlagDepthWrite = 64,
    kRenderFlagDepthLessEqual = 128,
    kRenderFlagDepthAlways = 256,
    // 512 is kRenderFlagModulateColour (shader_constants.h)
    kRenderFlagFill = 1024,
};

// A saved viewport (AllocTracked).
struct ViewportNode {
    be<uint32_t> next;
    be<int32_t> x;
    be<int32_t> y;
    be<int32_t> width;
    be<int32_t> height;
};
static_assert(sizeof(ViewportNode) == 20);

void GfxSetRenderFlag(Guest& g, uint32_t flag, uint8_t on);
// Brings the bits of `mask` to their state in `wanted`, lowest bit first.
void GfxApplyRenderFlags(Guest& g, uint32_t wanted, uint32_t mask);
void GfxSetCullMode(Guest& g, uint32_t reverse);
// 0 turns the alpha test off; any other value is the reference.
void GfxSetAlphaTest(Guest& g, uint8_t reference);
void GfxSetViewport(Guest& g, int32_t x, int32_t y, int32_t width, int32_t height);
void GfxPushViewport(Guest& g, int32_t x, int32_t y, int32_t width, int32_t height);
void GfxPopViewport(Guest& g);
// The device's default state; takes the graphics lock itself.
void GfxResetDeviceState(Guest& g);
// Forgets every binding the layer caches, after foreign code drew with the
// platform device.
void GfxInvalidateStateCache(Guest& g);
void GfxGetDisplaySize(Guest& g, GuestPtr<be<int32_t>> width, GuestPtr<be<int32_t>> height);
void GfxTakeDeviceOwnership(Guest& g);
void GfxReleaseDeviceOwnership(Guest& g);

}  // namespace title
