#pragma once
// The least of the graphics device layer that the title core needs: the
// graphics lock, textures made from image files or from an image's type and
// size through the graphics helper library, their release, and the device's
// frame stamp. The platform textures are the graphics library's
// (sdk/gfx/pgl_types.h).

#include <cstdint>

#include "generated/default/gfx/render_target.h"
#include "generated/default/title_function.h"

namespace title {

void GfxAcquireDevice(Guest& g);
void GfxReleaseDevice(Guest& g);

// A texture of the image's width and height: from the image file in memory when
// `data` is given, else empty in the format of the image type. 0 on failure
// (reported).
uint32_t GfxCreateTextureFromImage(Guest& g, GuestPtr<RenderTarget> image, uint32_t data, uint32_t size,
                                   uint32_t mip_count);
void GfxReleaseTexture(Guest& g, uint32_t texture);
// Nonzero when the device's frame stamp differs from the object's second base word.
uint32_t GfxDeviceWordDiffers(Guest& g, uint32_t object);

}  // namespace title
