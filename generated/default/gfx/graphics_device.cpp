#include "generated/default/gfx/graphics_device.h"

#include <atomic>
#include <cstring>
#include <mutex>

#include "generated/default/core/assert.h"
#include "generated/default/gfx/gfx_data.h"
#include "generated/default/sdk/crt/crt_heap.h"

namespace title {
namespace {

std::recursive_mutex& GraphicsLock() {
    static std::recursive_mutex lock;
    return lock;
}

std::atomic<int32_t> g_live_textures{0};

// Whether the helper library would take these bytes for an image file it can
// read: a PNG, a JPEG or a DDS file with its whole header.
bool IsImageFile(uint32_t data, uint32_t size) {
    const uint8_t* p = GuestToHost(data);
    static constexpr uint8_t kPng[4] = {0x89, 0x50, 0x4E, 0x47};
    static constexpr uint8_t kJpeg[3] = {0xFF, 0xD8, 0xFF};
    if (size >= 8 && std::memcmp(p, kPng, 4) == 0) return true;
    if (size >= 4 && std::memcmp(p, kJpeg, 3) == 0) return true;
    return size >= 128 && std::memcmp(p, "DDS ", 4) == 0;
}

uint32_t FormatOfImageType(uint32_t type) {
    switch (type) {
        case kImageArgb32:
            return 0x18280186;
        case kImageRgb565:
            return 0x28280144;
        case kImageArgb1555:
            return 0x18280143;
        case kImageLuminance8:
            return 0x28000002;
        default:
            return 0;
    }
}

}  // namespace

void GfxAcquireDevice(Guest&) { GraphicsLock().lock(); }
TITLE_FUNCTION_SYNTHETIC(GfxAcquireDevice);

void GfxReleaseDevice(Guest&) { GraphicsLock().unlock(); }
TITLE_FUNCTION_SYNTHETIC(GfxReleaseDevice);

uint32_t GfxCreateTextureFromImage(Guest& g, GuestPtr<RenderTarget> image, uint32_t data, uint32_t size,
                                   uint32_t mip_count) {
    GfxAcquireDevice(g);
    const uint32_t width = image->width;
    const uint32_t height = image->height;
    uint32_t format = kFormatFromFile;
    // From a file, a size of 0 takes the file's own size.
    bool ok = true;
    if (data == 0) {
        ok = width != 0 && height != 0;
        format = FormatOfImageType(image->image_type);
        if (format == 0) {
            ok = false;
            AssertMsgValue(g, 0, gfx_data::kUnsupportedImageTypeMessage, uint32_t(image->image_type));
        }
    } else if (!IsImageFile(data, size)) {
        ok = false;
    }
    uint32_t texture = ok ? crt::Malloc(sizeof(PlatformTexture)) : 0;
    if (texture) {
        GuestPtr<PlatformTexture> t(texture);
        t->format = format;
        t->width = width;
        t->height = height;
        t->levels = mip_count + 1;
        g_live_textures.fetch_add(1);
    }
    AssertMsg(g, texture != 0, gfx_data::kTextureCreateFailedMessage, width, height);
    GfxReleaseDevice(g);
    return texture;
}
TITLE_FUNCTION_SYNTHETIC(GfxCreateTextureFromImage);

void GfxReleaseTexture(Guest& g, uint32_t texture) {
    GfxAcquireDevice(g);
    if (texture) {
        crt::Free(texture);
        g_live_textures.fetch_sub(1);
    }
    GfxReleaseDevice(g);
}
TITLE_FUNCTION_SYNTHETIC(GfxReleaseTexture);

uint32_t GfxDeviceWordDiffers(Guest&, uint32_t object) {
    const uint32_t device = Load32(gfx_data::kGraphicsDevicePointer);
    const uint32_t stamp = device ? Load32(device) : 0;
    return stamp != Load32(object + 8) ? 1 : 0;
}
TITLE_FUNCTION_SYNTHETIC(GfxDeviceWordDiffers);

int32_t LivePlatformTextures() { return g_live_textures.load(); }

}  // namespace title
