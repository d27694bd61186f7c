#pragma once
// The least of the graphics device layer that the title core needs: the
// graphics lock, textures made from image files or from an image's type and
// size, their release, and the device's frame stamp. A platform texture here is
// a small guest record {format, width, height, levels} from the C run-time heap.

#include <cstdint>

#include "generated/default/gfx/render_target.h"
#include "generated/default/title_function.h"

namespace title {

struct PlatformTexture {
    be<uint32_t> format;  // kFormatFromFile when the file decides
    be<uint32_t> width;
    be<uint32_t> height;
    be<uint32_t> levels;
};
static_assert(sizeof(PlatformTexture) == 16);

constexpr uint32_t kFormatFromFile = 0xFFFFFFFF;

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

// Number of platform textures alive (tests and leak checks).
int32_t LivePlatformTextures();

}  // namespace title
