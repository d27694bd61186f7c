#include "generated/default/gfx/graphics_device.h"

#include <mutex>

#include "generated/default/core/assert.h"
#include "generated/default/gfx/gfx_data.h"
#include "generated/default/sdk/gfx/pgl_device.h"
#include "generated/default/sdk/gfx/pgl_helper.h"

namespace title {
namespace {

std::recursive_mutex& GraphicsLock() {
    static std::recursive_mutex lock;
    return lock;
}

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

}  // namespace

void GfxAcquireDevice(Guest&) { GraphicsLock().lock(); }
TITLE_FUNCTION_SYNTHETIC(GfxAcquireDevice);

void GfxReleaseDevice(Guest&) { GraphicsLock().unlock(); }
TITLE_FUNCTION_SYNTHETIC(GfxReleaseDevice);

uint32_t GfxCreateTextureFromImage(Guest& g, GuestPtr<RenderTarget> image, uint32_t data, uint32_t size,
                                   uint32_t mip_count) {
    GfxAcquireDevice(g);
    const uint32_t device = Load32(gfx_data::kPlatformDevicePointer);
    const uint32_t width = image->width;
    const uint32_t height = image->height;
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

uint32_t GfxDeviceWordDiffers(Guest&, uint32_t object) {
    const uint32_t device = Load32(gfx_data::kGraphicsDevicePointer);
    const uint32_t stamp = device ? Load32(device) : 0;
    return stamp != Load32(object + 8) ? 1 : 0;
}
TITLE_FUNCTION_SYNTHETIC(GfxDeviceWordDiffers);

}  // namespace title
