/*
 * Creates, binds and releases the textures and render targets that the title draws with. Creation
 * and release run between acquiring and releasing the device, while binding expects the caller to
 * hold the graphics lock already. Binding stamps a texture with the device's frame stamp, and the
 * idle test compares against that stamp to tell whether the texture was bound in the current
 * frame. A render target is a texture resource with a colour and a depth surface, placed one after
 * the other in EDRAM.
 */
#include "generated/default/gfx/textures.h"

#include <cstring>

#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/gfx/gfx_data.h"
#include "generated/default/gfx/graphics_device.h"
#include "generated/default/sdk/gfx/pgl_device.h"
#include "generated/default/sdk/gfx/pgl_helper.h"
#include "generated/default/users/resource_registry.h"

namespace title {
namespace {

// Returns 0 for a type without a counterpart, which the caller reports.
uint32_t FormatOfImageType(uint32_t type) {
    switch (type) {
        case kImageArgb32:
            return pgl::kFormatA8R8G8B8;
        case kImageRgb565:
            return pgl::kFormatR5G6B5;
        case kImageArgb1555:
            return pgl::kFormatA1R5G5B5;
        case kImageLuminance8:
            return pgl::kFormatL8;
        default:
            return 0;
    }
}

// The helper's resampling filters for file images: triangle with dithering, box mips.
constexpr uint32_t kFileImageFilter = 0x80004;
constexpr uint32_t kFileImageMipFilter = 5;

// Sample codes of render-target surfaces.
uint32_t SampleCode(uint32_t multisample) {
    if (multisample == 1) return 1;
    if (multisample == 2) return 2;
    return 0;
}

// `base` is the surface's first EDRAM tile, handed over through a parameter block in guest stack
// memory.
uint32_t CreateRenderTargetSurface(Guest& g, uint32_t width, uint32_t height, uint32_t format,
                                   uint32_t samples, uint32_t base) {
    StackBuffer parameters(g, sizeof(pgl::SurfaceParameters));
    GuestPtr<pgl::SurfaceParameters> p(parameters.address());
    p->surface_base = base;
    return pgl::CreateSurface(g, width, height, format, samples, p);
}

constexpr uint32_t kClampToEdge = 2;
constexpr uint32_t kRepeat = 0;
constexpr uint32_t kFilterLinear = 1;
constexpr uint32_t kFilterAnisotropic = 4;
constexpr uint32_t kMaxAnisotropy = 8;

}  // namespace

// Without file data an empty texture is made in the image's own format; with data the helper
// decodes the file and is left to pick the format. Both take the size from the image record.
// Returns 0 on failure, after reporting it.
uint32_t GfxCreateTextureFromImage(Guest& g, GuestPtr<TextureResource> image, uint32_t data, uint32_t size,
                                   uint32_t mip_count) {
    GfxAcquireDevice(g);
    const uint32_t device = ThePlatformDevice();
    const uint32_t width = image->width;
    const uint32_t height = image->height;
    // mip_count leaves out the base level: 0 gives one level, 3 gives four.
    const uint32_t levels = mip_count + 1;
    StackBuffer out(g, 4);
    uint32_t result;
    if (data == 0) {
        uint32_t format = FormatOfImageType(image->image_type);
        if (format == 0) {
            AssertMsgValue(g, 0, gfx_data::kUnsupportedImageTypeMessage, uint32_t(image->image_type));
            format = pgl::kFormatUnknown;
        }
        result = pgl::helper::CreateTexture(g, device, width, height, levels, 0, format, 0, out.address());
    } else {
        result = pgl::helper::CreateTextureFromFileInMemory(g, device, data, size, width, height, levels, 0,
                                                            pgl::kFormatUnknown, 0, kFileImageFilter,
                                                            kFileImageMipFilter, 0, 0, 0, out.address());
    }
    // The out slot is read only on success, since a failed call may not have written it.
    const uint32_t texture = result == pgl::kOk ? Load32(out.address()) : 0;
    AssertMsg(g, texture != 0, gfx_data::kTextureCreateFailedMessage, width, height);
    GfxReleaseDevice(g);
    return texture;
}
TITLE_FUNCTION_SYNTHETIC(GfxCreateTextureFromImage);

void GfxReleaseTexture(Guest& g, uint32_t texture) {
    GfxAcquireDevice(g);
    if (texture) pgl::Release(g, texture);
    GfxReleaseDevice(g);
}
TITLE_FUNCTION_SYNTHETIC(GfxReleaseTexture);

// Returns 1 when the texture's last bind carries another stamp than the current frame, 0 when it
// was bound in this one. Without a device the current stamp counts as 0.
uint32_t GfxIsTextureIdle(Guest&, GuestPtr<TextureResource> texture) {
    GraphicsDevicePtr d = TheGraphicsDevice();
    const uint32_t stamp = d ? uint32_t(d->frameStamp) : 0;
    return stamp - uint32_t(texture->lastBoundFrame) != 0 ? 1 : 0;
}
TITLE_FUNCTION_SYNTHETIC(GfxIsTextureIdle);

// Returns null when either the record or its surfaces cannot be made. The fourth parameter is not
// used. The record is zeroed first, so fields not set here start at 0.
GuestPtr<TextureResource> GfxCreateRenderTarget(Guest& g, uint32_t width, uint32_t height, uint32_t,
                                                uint32_t multisample) {
    GfxAcquireDevice(g);
    GuestPtr<TextureResource> target(AllocTracked(g, sizeof(TextureResource)));
    if (target) {
        std::memset(GuestToHost(target.address()), 0, sizeof(TextureResource));
        target->vtable = kRenderTargetVtable;
        const uint32_t serial = Load32(gfx_data::kTextureSerialCounter);
        target->serial = serial;
        Store32(gfx_data::kTextureSerialCounter, serial + 1);
        target->texture = InitRenderTarget(g, width, height, target, multisample);
        if (!target->texture) {
            // A target without its texture would be drawn into and sampled as
            // if it worked; the manager copes with a missing target instead.
            FreeTracked(g, target.address());
            target = GuestPtr<TextureResource>();
        }
    }
    GfxReleaseDevice(g);
    return target;
}
TITLE_FUNCTION_SYNTHETIC(GfxCreateRenderTarget);

// Makes the texture, then the colour surface, then the depth surface, each only if the one before
// succeeded; a missing depth surface therefore stands for any failure. The target's fields are
// written only once all three exist.
uint32_t InitRenderTarget(Guest& g, uint32_t width, uint32_t height, GuestPtr<TextureResource> target,
                          uint32_t multisample) {
    const uint32_t samples = SampleCode(multisample);
    const uint32_t texture = pgl::CreateTexture(g, width, height, 1, 1, 0, kRenderTargetColourFormat, 0, 3);
    uint32_t colour = 0;
    uint32_t depth = 0;
    if (texture) colour = CreateRenderTargetSurface(g, width, height, kRenderTargetColourFormat, samples, 0);
    if (colour) {
        // Colour starts at tile 0 and depth at the first tile after it; a smaller base would make
        // the two overlap.
        const uint32_t tiles = GfxCalcEdramTileCount(g, width, height, kRenderTargetColourFormat, samples);
        depth = CreateRenderTargetSurface(g, width, height, kRenderTargetDepthFormat, samples, tiles);
    }
    if (!depth) {
        AssertMsg(g, 0, gfx_data::kRenderTargetMessage, pgl::kErrorOutOfMemory);
        // Nothing half-made stays behind: the surfaces are only kept together.
        if (colour) pgl::Release(g, colour);
        if (texture) pgl::Release(g, texture);
        return 0;
    }
    target->colourSurface = colour;
    target->depthSurface = depth;
    return texture;
}
TITLE_FUNCTION_SYNTHETIC(InitRenderTarget);

// Rounds the size up to whole tiles of 80 by 16 samples. 1000 x 600 with 4 bytes per pixel and no
// multisampling gives 13 columns (1040) and 608 rows, so 1040 * 608 * 4 = 2529280 bytes, divided
// by the tile size.
uint32_t GfxCalcEdramTileCount(Guest&, uint32_t width, uint32_t height, uint32_t format,
                               uint32_t multisample) {
    // Takes the codes from SampleCode, not sample counts: 1 doubles the height, 2 doubles the
    // height and the width.
    if (int32_t(multisample) > 0) height *= 2;
    if (multisample == 2) width *= 2;
    const uint32_t columns = (width + 79) / 80;
    const uint32_t rows = (height + 15) & ~15u;
    const uint32_t low = format & 63;
    const uint32_t bytes = (low == 21 || low == 32 || low == 37) ? 8 : 4;
    return columns * 80 * rows * bytes / pgl::kSurfaceTileBytes;
}
TITLE_FUNCTION_SYNTHETIC(GfxCalcEdramTileCount);

void GfxSetTexture(Guest& g, GuestPtr<TextureResource> texture, uint32_t stage) {
    AssertGraphicsLockHeld(g);
    // Tested before anything is written, as the stage indexes stageTextures.
    if (stage >= kSamplerStages) {
        AssertMsg(g, 0, gfx_data::kTextureStageMessage, stage);
        return;
    }
    GraphicsDevicePtr d = TheGraphicsDevice();
    const uint32_t device = ThePlatformDevice();
    // Recorded for null as well, so the device's record shows the stage as empty after an unbind.
    d->stageTextures[stage] = texture.address();
    if (!texture) {
        pgl::SetTexture(g, device, stage, 0);
        return;
    }
    d->textureBinds = uint32_t(d->textureBinds) + 1;
    // Marks the texture as in use for this frame, which makes GfxIsTextureIdle return 0 until the
    // stamp changes.
    texture->lastBoundFrame = uint32_t(d->frameStamp);
    pgl::SetTexture(g, device, stage, texture->texture);
    using pgl::FetchField;
    // Addressing and filtering belong to the stage, so they are set from the texture at each bind;
    // otherwise the previous texture's settings would remain.
    pgl::EditFetchField(g, device, stage, FetchField::kClampU, texture->clampU ? kClampToEdge : kRepeat);
    pgl::EditFetchField(g, device, stage, FetchField::kClampV, texture->clampV ? kClampToEdge : kRepeat);
    pgl::EditFetchField(g, device, stage, FetchField::kClampW, kClampToEdge);
    if (texture->anisotropic) {
        pgl::EditFetchField(g, device, stage, FetchField::kMagFilter, kFilterAnisotropic);
        pgl::EditFetchField(g, device, stage, FetchField::kMinFilter, kFilterAnisotropic);
        pgl::EditFetchField(g, device, stage, FetchField::kMaxAnisotropy, kMaxAnisotropy);
    } else {
        pgl::EditFetchField(g, device, stage, FetchField::kMagFilter, kFilterLinear);
        pgl::EditFetchField(g, device, stage, FetchField::kMinFilter, kFilterLinear);
        pgl::EditFetchField(g, device, stage, FetchField::kMipFilter, kFilterLinear);
    }
}
TITLE_FUNCTION(0x821100a8, GfxSetTexture);

}  // namespace title
