/*
 * Binds a texture's surfaces or the screen's, and carries one word of guest memory from call to
 * call: the texture selected now is the one the next call resolves.
 */
#include "generated/default/gfx/render_target_switch.h"

#include "generated/default/gfx/gfx_data.h"
#include "generated/default/gfx/graphics_device.h"
#include "generated/default/sdk/gfx/pgl_device.h"

namespace title {
namespace {
constexpr uint32_t kClearAll = 0x1F;  // colour targets, depth and stencil
}  // namespace

void ApplyScreenRenderState(Guest& g, GuestPtr<TextureResource> target) {
    AssertGraphicsLockHeld(g);
    TheGraphicsDevice()->currentRenderTarget = target.address();
    const uint32_t device = ThePlatformDevice();
    // Must come before the new surfaces are bound, because the resolve reads what is bound now.
    // Zeroing the word keeps a second switch to the screen from resolving again.
    if (const uint32_t pending = Load32(gfx_data::kPendingResolveTexture)) {
        pgl::Resolve(g, device, 0, 0, pending, 0, 0, 0, 0, 0.0f, 0, 0);
        Store32(gfx_data::kPendingResolveTexture, 0);
    }
    if (target) {
        pgl::SetRenderTarget(g, device, 0, target->colourSurface);
        pgl::SetDepthStencilSurface(g, device, target->depthSurface);
        pgl::Clear(g, device, 0, 0, kClearAll, 0xFFFFFFFFu, 1.0f, 0);
        Store32(gfx_data::kPendingResolveTexture, target->texture);
    } else {
        pgl::SetRenderTarget(g, device, 0, Load32(gfx_data::kScreenColourSurface));
        pgl::SetDepthStencilSurface(g, device, 0);
        pgl::Clear(g, device, 0, 0, kClearAll, 0, 1.0f, 0);
    }
}
TITLE_FUNCTION(0x8211b5b0, ApplyScreenRenderState);

}  // namespace title
