#pragma once
// Textures: platform textures made for decoded images or image files, render
// targets with their colour and depth surfaces in surface memory, and the
// binding of textures to the eight sampler stages.

#include <cstdint>

#include "generated/default/gfx/render_target.h"
#include "generated/default/title_function.h"

namespace title {

constexpr uint32_t kSamplerStages = 8;
constexpr uint32_t kRenderTargetColourFormat = 0x18280186;
constexpr uint32_t kRenderTargetDepthFormat = 0x2d200196;

// A texture of the image's width and height: from the image file in memory when
// `data` is given, else empty in the format of the image type. 0 on failure
// (reported). Takes the graphics lock itself.
uint32_t GfxCreateTextureFromImage(Guest& g, GuestPtr<TextureResource> image, uint32_t data, uint32_t size,
                                   uint32_t mip_count);
// Releases a platform texture (0 is ignored) under the graphics lock.
void GfxReleaseTexture(Guest& g, uint32_t texture);
// Nonzero unless the texture was bound to a stage in the current frame.
uint32_t GfxIsTextureIdle(Guest& g, GuestPtr<TextureResource> texture);

// A new render-target texture object with its platform texture and surfaces, or
// 0 when any of them could not be made (nothing is kept then). Takes the
// graphics lock itself. `ignored` is not read.
GuestPtr<TextureResource> GfxCreateRenderTarget(Guest& g, uint32_t width, uint32_t height, uint32_t ignored,
                                                uint32_t multisample);
// Makes the platform texture, colour surface and depth surface of a render
// target; the platform texture, or 0 on failure.
uint32_t InitRenderTarget(Guest& g, uint32_t width, uint32_t height, GuestPtr<TextureResource> texture,
                          uint32_t multisample);
// Tiles of surface memory (80 x 16 pixels of 4 bytes) a surface takes.
uint32_t GfxCalcEdramTileCount(Guest& g, uint32_t width, uint32_t height, uint32_t format,
                               uint32_t multisample);

// Records the texture on the stage and binds it (0 unbinds) with the texture's
// addressing and filtering. Caller holds the graphics lock.
void GfxSetTexture(Guest& g, GuestPtr<TextureResource> texture, uint32_t stage);

}  // namespace title
