/*
 * Draws one frame by sending the manager's numbered layers through three passes. RenderLayers
 * drives it: it updates lights and view, lets RenderScaledViewPass and RenderLayerOnePass fill the
 * manager's targets 0 and 1, then draws the main pass and closes it with target 2. Four more
 * layers follow after that pass has ended. The passes share the device's render flags, view and
 * colour constants, so their order matters and each change holds until something sets it again.
 */
#include "generated/default/render/render_frame.h"

#include "generated/default/core/assert.h"
#include "generated/default/gfx/draws.h"
#include "generated/default/gfx/frame.h"
#include "generated/default/gfx/graphics_device.h"
#include "generated/default/gfx/render_flags.h"
#include "generated/default/gfx/render_stopwatch.h"
#include "generated/default/gfx/render_target_switch.h"
#include "generated/default/gfx/shader_constants.h"
#include "generated/default/gfx/view_projection.h"
#include "generated/default/render/render_data.h"
#include "generated/default/render/render_manager_data.h"
#include "generated/default/render/render_object.h"
#include "generated/default/render/render_services.h"
#include "generated/default/render/render_utils.h"

namespace title {

using namespace render_manager_data;

namespace {

// Handed to DrawRenderLayer to tell the passes apart, since a layer can be drawn more than once
// per frame: layer 2 in the scaled view and main passes, layer 1 in its own pass and the main one.
enum FramePass : uint32_t { kFrameMainPass = 0, kFrameScaledViewPass = 1, kFrameLayerOnePass = 2 };

// Set only when the device does not have it yet.
void EnsureRenderFlag(Guest& g, uint32_t flag) {
    // Can only turn a flag on; callers clear flags through GfxSetRenderFlag.
    if ((uint32_t(TheGraphicsDevice()->renderFlags) & flag) == 0) GfxSetRenderFlag(g, flag, 1);
}

void SetFrameClearColour(Guest& g, float alpha, float red, float green, float blue) {
    GfxSetClearColor(g, alpha, red, green, blue);
}

GuestPtr<TextureResource> ManagerTarget(RenderManagerPtr manager, uint32_t index) {
    return GuestPtr<TextureResource>(manager->targets[index]);
}

}  // namespace

// Compares with the colour the device holds now, so setting the same colour twice reaches the
// device once at most.
void SetColorConstantsIfChanged(Guest& g, FloatPtr colour) {
    GraphicsDevicePtr device = TheGraphicsDevice();
    if (Float4Differs(g, colour, FloatPtr(device.address() + offsetof(GraphicsDevice, modulateColor))))
        GfxSetColorConstants(g, colour);
}
TITLE_FUNCTION_SYNTHETIC(SetColorConstantsIfChanged);

// Draws four layers into target 0 with the frame's view scaled along one axis, then puts the view
// back for the passes that follow.
void RenderScaledViewPass(Guest& g, RenderManagerPtr manager) {
    StackBuffer saved_block(g, sizeof(Matrix44));
    StackBuffer scale_block(g, sizeof(Matrix44));
    StackBuffer scaled_block(g, sizeof(Matrix44));
    MatrixPtr saved = saved_block.As<Matrix44>();
    MatrixPtr scale = scale_block.As<Matrix44>();
    MatrixPtr scaled = scaled_block.As<Matrix44>();
    *saved = TheGraphicsDevice()->view;
    MatrixSetTransform(g, scale, 2, 1.0f, LoadF32(kScaledViewFactor), 1.0f);
    // The product goes to a third matrix so that the saved view stays intact for the restore. The
    // operand order matters, as matrix products do not commute.
    MatrixMultiply(g, scaled, scale, saved);
    ApplyScreenRenderState(g, ManagerTarget(manager, 0));
    GfxSetViewMatrix(g, scaled);
    // Alpha comes first in the argument list, so this is opaque black; RenderLayerOnePass clears
    // with alpha 0 instead.
    SetFrameClearColour(g, 1.0f, 0.0f, 0.0f, 0.0f);
    GfxSetCullMode(g, 1);
    GfxClearRenderTargets(g);
    for (uint32_t layer : {5u, 4u, 2u, 6u}) DrawRenderLayer(g, manager, layer, kFrameScaledViewPass);
    ApplyScreenRenderState(g, GuestPtr<TextureResource>());
    GfxSetViewMatrix(g, saved);
    // Sets 0 whatever the mode was before, unlike the view, which is restored from its copy.
    GfxSetCullMode(g, 0);
}
TITLE_FUNCTION_SYNTHETIC(RenderScaledViewPass);

void RenderLayerOnePass(Guest& g, RenderManagerPtr manager) {
    ApplyScreenRenderState(g, ManagerTarget(manager, 1));
    SetFrameClearColour(g, 0.0f, 0.0f, 0.0f, 0.0f);
    GfxClearRenderTargets(g);
    DrawRenderLayer(g, manager, 1, kFrameLayerOnePass);
    ApplyScreenRenderState(g, GuestPtr<TextureResource>());
}
TITLE_FUNCTION_SYNTHETIC(RenderLayerOnePass);

void RenderLayers(Guest& g, RenderManagerPtr manager) {
    AssertMsg(g, manager->initialised != 0, render_data::kManagerNotInitialisedMessage);
    // The stopwatch is read at the manager's own address, so it has to remain the first thing in
    // the manager.
    CountRenderFrame(g, GuestPtr<RenderStopwatch>(manager.address()));
    if (SceneLightRegistryPtr registry = ExistingSceneLightRegistry())
        render_services::StepSceneLights(g, registry, 1.0f);
    // Precedes RenderScaledViewPass, which takes its starting view from the device.
    UpdateFrameView(g, manager);
    EnsureRenderFlag(g, kRenderFlagDepthWrite);
    GfxSetRenderFlag(g, kRenderFlagDepthAlways, 0);
    RenderScaledViewPass(g, manager);
    RenderLayerOnePass(g, manager);

    BeginRenderPass(g);
    StackBuffer preset_block(g, 16);
    FloatPtr preset = preset_block.As<be<float>>();
    Vec4SetAxis(g, preset, 1);
    SetFrameClearColour(g, preset[0], preset[1], preset[2], preset[3]);
    GfxClearRenderTargets(g);
    GfxSetRenderFlag(g, kRenderFlagNoCull, 0);
    EnsureRenderFlag(g, kRenderFlagAlphaBlend);
    EnsureRenderFlag(g, kRenderFlagBlendAlpha);
    SetColorConstantsIfChanged(g, preset);
    // The first preset serves as clear colour and colour constant; this second one replaces the
    // constant before any layer of the main pass is drawn.
    Vec4SetAxis(g, preset, 2);
    SetColorConstantsIfChanged(g, preset);

    for (uint32_t layer : {0u, 1u, 2u, 3u}) DrawRenderLayer(g, manager, layer, kFrameMainPass);
    // Layers 4 and 5 are drawn without blending. The timed visuals and layer 6 come after them
    // with blending on again, so they blend over those layers.
    GfxSetRenderFlag(g, kRenderFlagAlphaBlend, 0);
    DrawRenderLayer(g, manager, 4, kFrameMainPass);
    DrawRenderLayer(g, manager, 5, kFrameMainPass);
    EnsureRenderFlag(g, kRenderFlagAlphaBlend);
    render_services::DrawTimedObjectVisuals(g);
    DrawRenderLayer(g, manager, 6, kFrameMainPass);
    EndRenderPass(g, ManagerTarget(manager, 2));

    // These layers are drawn after EndRenderPass, outside the main pass, again with the unblended
    // layer first.
    GfxSetRenderFlag(g, kRenderFlagAlphaBlend, 0);
    DrawRenderLayer(g, manager, 10, kFrameMainPass);
    EnsureRenderFlag(g, kRenderFlagAlphaBlend);
    for (uint32_t layer : {7u, 8u, 9u}) DrawRenderLayer(g, manager, layer, kFrameMainPass);
    GfxSetTransformConstants(g, MatrixPtr());
}
TITLE_FUNCTION(0x820dd930, RenderLayers);

}  // namespace title
