/*
 * Chooses a render target and draws one filter pass into it. DrawFullScreenPass first has
 * SelectManagerRenderTarget apply the target, then sets up texture, declaration and effect on the
 * shared graphics device, and draws last. The device's record of what is bound decides which binds
 * can be skipped.
 */
#include "generated/default/render/screen_pass.h"

#include "generated/default/core/assert.h"
#include "generated/default/gfx/draw_state.h"
#include "generated/default/gfx/draws.h"
#include "generated/default/gfx/frame.h"
#include "generated/default/gfx/graphics_device.h"
#include "generated/default/gfx/render_target_switch.h"
#include "generated/default/gfx/textures.h"
#include "generated/default/render/render_manager_data.h"

namespace title {

using namespace render_manager_data;

void SelectManagerRenderTarget(Guest& g, RenderManagerPtr manager, int32_t index) {
    // Index 1 is target 0; indexes 2 to 4 are targets 2 to 4 (target 1 is
    // the layer-one pass's own).
    static constexpr uint32_t kTargetOfIndex[] = {0, 0, 2, 3, 4};
    // The range test must come before the table lookup, which index subscripts directly.
    if (index < 0 || index > 4) {
        AssertMsgValue(g, 0, kScreenTargetMessage, index);
        return;
    }
    // Index 0 passes a null target and never reads the manager; index 1 reads targets[0], index 3
    // reads targets[3].
    const uint32_t target = index == 0 ? 0u : uint32_t(manager->targets[kTargetOfIndex[index]]);
    ApplyScreenRenderState(g, GuestPtr<TextureResource>(target));
}
TITLE_FUNCTION(0x820de2a8, SelectManagerRenderTarget);

void DrawFullScreenPass(Guest& g, uint32_t object, uint32_t declaration, uint32_t texture, int32_t target) {
    // A target index out of range does not stop the pass: the quad is still drawn, with the target
    // left as it was.
    SelectManagerRenderTarget(g, GetRenderManager(g), target);
    GraphicsDevicePtr device = TheGraphicsDevice();
    if (texture != uint32_t(device->stageTextures[0]))
        GfxSetTexture(g, GuestPtr<TextureResource>(texture), 0);
    device->currentDrawDesc = declaration;
    GfxCommitDrawState(g);
    // The effect's address is the word 32 bytes into the object.
    const uint32_t effect = Load32(object + 32);
    if (effect != uint32_t(device->currentEffect)) GfxBindRenderEffect(g, GuestPtr<RenderEffect>(effect));
    GfxDrawTriangles(g, 76, 0, 6);
}
TITLE_FUNCTION(0x820e4550, DrawFullScreenPass);

}  // namespace title
