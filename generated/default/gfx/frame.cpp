/*
 * Opens and closes a frame, presents it, and runs the render passes inside it. GfxBeginFrame takes
 * the two locks and resets per-frame device state; GfxEndFrame presents, advances the frame stamp
 * and gives the locks back in reverse order, so the two must be paired. BeginRenderPass and
 * EndRenderPass pair up as well, and both ask Tiled how the pass is drawn, so the display mode
 * must stay the same between them.
 */
#include "generated/default/gfx/frame.h"

#include "generated/default/core/assert.h"
#include "generated/default/gfx/draws.h"
#include "generated/default/gfx/gfx_data.h"
#include "generated/default/gfx/graphics_device.h"
#include "generated/default/gfx/platform_device.h"
#include "generated/default/gfx/textures.h"
#include "generated/default/gfx/vertex_format.h"
#include "generated/default/sdk/gfx/pgl_device.h"
#include "generated/default/sdk/gfx/pgl_present.h"

namespace title {
namespace {

constexpr uint32_t kResolveFlags = 0x100;
constexpr uint32_t kTilingEndFlags = 0x300;

void UnbindStageTextures(Guest& g, GraphicsDevicePtr d) {
    for (uint32_t stage = 0; stage < kSamplerStages; ++stage) {
        if (uint32_t(d->stageTextures[stage]) != 0) GfxSetTexture(g, GuestPtr<TextureResource>(), stage);
    }
}

GuestPtr<DisplayModeEntry> CurrentMode() {
    return GuestPtr<DisplayModeEntry>(Load32(gfx_data::kCurrentDisplayMode));
}

// Below two tiles (or without a mode) the frame is drawn in one pass.
bool Tiled() {
    GuestPtr<DisplayModeEntry> mode = CurrentMode();
    return mode && int32_t(mode->tileCount) >= 2;
}

// passCount and frameStamp stay out of this: the first belongs to the state last committed, and
// the second has to keep advancing for the stamp comparisons.
void ResetStateCounters(GraphicsDevicePtr d) {
    d->shaderChanges = 0u;
    d->primitives = 0u;
    d->drawCalls = 0u;
    d->passPrimitives = 0u;
    d->effectBinds = 0u;
    d->drawStateChanges = 0u;
    d->textureBinds = 0u;
}

}  // namespace

void GfxBeginFrame(Guest& g) {
    SetResourceLock(g, true);
    GfxAcquireDevice(g);
    GraphicsDevicePtr d = TheGraphicsDevice();
    ResetStateCounters(d);
    // Written directly instead of through GfxBindRenderEffect, so it does not add to the effect
    // count just reset.
    d->currentEffect = 0u;
    for (auto& m : d->boneMatrices) m = 0u;
    // This is the device's own applied record, the one later commits compare the pending record
    // with.
    ResetLightingState(g, GuestPtr<LightingState>(d.address() + offsetof(GraphicsDevice, appliedDrawState)));
    UnbindStageTextures(g, d);
}
TITLE_FUNCTION_SYNTHETIC(GfxBeginFrame);

void GfxEndFrame(Guest& g, uint8_t resolve) {
    AssertGraphicsLockHeld(g);
    GraphicsDevicePtr d = TheGraphicsDevice();
    UnbindStageTextures(g, d);
    GfxPresentFrame(g, resolve);
    GfxUnbindAll(g);
    // Advanced after the present and while the device is still held. From here on, descriptions
    // drawn with in the finished frame no longer match the stamp and can be detached.
    d->frameStamp = uint32_t(d->frameStamp) + 1;
    GfxReleaseDevice(g);
    SetResourceLock(g, false);
}
TITLE_FUNCTION_SYNTHETIC(GfxEndFrame);

void GfxPresentFrame(Guest& g, uint8_t resolve) {
    const uint32_t device = ThePlatformDevice();
    {
        StackBuffer usage(g, 8);
        pgl::GetCommandBufferUsage(g, device, usage.address());
        const uint32_t used = Load32(usage.address());
        // Keeps the maximum: after uses of 100, 300 and 200 the stored value is 300.
        if (used > Load32(gfx_data::kCommandBufferHighWater))
            Store32(gfx_data::kCommandBufferHighWater, used);
    }
    pgl::KickOff(g, device, 0);
    const uint32_t front = Load32(gfx_data::kFrontBufferTexture);
    // Without the resolve, the front buffer is presented with what it already holds.
    if (resolve) pgl::Resolve(g, device, kResolveFlags, 0, front, 0, 0, 0, 0, 0.0f, 0, 0);
    // Through the function table: the host's Present hook paces the frame there.
    pgl::CallPresent(g, device, front, 0);
}
TITLE_FUNCTION_SYNTHETIC(GfxPresentFrame);

void GfxUnbindAll(Guest& g) { pgl::UnbindAll(g, ThePlatformDevice()); }
TITLE_FUNCTION_SYNTHETIC(GfxUnbindAll);

void GfxReportStateCounters(Guest& g) {
    GraphicsDevicePtr d = TheGraphicsDevice();
    // Before the device exists, and after it is gone, there is nothing counted.
    if (!d) return;
    // The arguments must keep the order of the placeholders in the trace text: shaders, draws,
    // primitives, pass primitives, effects, states, textures.
    DebugPrintf(g, gfx_data::kStateCountersTrace, uint32_t(d->shaderChanges), uint32_t(d->drawCalls),
                uint32_t(d->primitives), uint32_t(d->passPrimitives), uint32_t(d->effectBinds),
                uint32_t(d->drawStateChanges), uint32_t(d->textureBinds));
    ResetStateCounters(d);
}
TITLE_FUNCTION_SYNTHETIC(GfxReportStateCounters);

void BeginRenderPass(Guest& g) {
    const uint32_t device = ThePlatformDevice();
    // The surfaces are selected first because the depth clear and the tiling below work on the
    // current targets.
    pgl::SetRenderTarget(g, device, 0, Load32(gfx_data::kTileColourSurface));
    pgl::SetDepthStencilSurface(g, device, Load32(gfx_data::kTileDepthSurface));
    if (!Tiled()) {
        GfxClearDepthTarget(g);
        return;
    }
    GuestPtr<DisplayModeEntry> mode = CurrentMode();
    // Reached only when Tiled found a mode with at least two tiles, so `mode` is not null here.
    pgl::BeginTiling(g, device, 0, uint32_t(int32_t(mode->tileCount)),
                     mode.address() + offsetof(DisplayModeEntry, tileRects), gfx_data::kPassClearValues, 1.0f,
                     0);
}
TITLE_FUNCTION_SYNTHETIC(BeginRenderPass);

void EndRenderPass(Guest& g, GuestPtr<TextureResource> target) {
    const uint32_t device = ThePlatformDevice();
    const uint32_t destination = target ? uint32_t(target->texture) : Load32(gfx_data::kFrontBufferTexture);
    if (!Tiled()) {
        pgl::Resolve(g, device, kResolveFlags, 0, destination, 0, 0, 0, gfx_data::kPassClearValues, 1.0f, 0,
                     0);
        return;
    }
    const uint32_t result =
        pgl::EndTiling(g, device, kTilingEndFlags, 0, destination, gfx_data::kPassClearValues, 1.0f, 0, 0);
    if (result != 0) AssertMsg(g, 0, gfx_data::kTilingEndMessage, result);
}
TITLE_FUNCTION_SYNTHETIC(EndRenderPass);

}  // namespace title
