/*
 * Reads the video mode, creates the platform device and makes the display objects. QueryVideoMode
 * fills the display record that CreatePlatformDevice reads. That in turn calls
 * CreateDisplaySurfaces, which writes the mode table, finds the row for the size and takes the
 * tile surface size from that row's first rectangle. The steps share their results through guest
 * globals, which ReleaseDisplaySurfaces reads again at shutdown.
 */
#include "generated/default/gfx/platform_device.h"

#include <array>
#include <cstring>

#include "generated/default/core/assert.h"
#include "generated/default/gfx/gfx_data.h"
#include "generated/default/gfx/system_listener.h"
#include "generated/default/sdk/gfx/pgl_device.h"
#include "generated/default/sdk/xapi/xapi_kernel.h"
#include "generated/default/title_data.h"
#include "runtime/kernel/video_mode.h"

namespace title {

using namespace gfx_data;

namespace {

tern::kernel::ImportThunk kXGetVideoMode{"__imp__XGetVideoMode"};

constexpr uint32_t kSampleCount2x = 2;
// Surface memory: 10 MiB in 5120-byte tiles; a tile surface of colour and
// depth at two samples takes 16 bytes a pixel.
constexpr uint32_t kSurfaceMemoryBytes = 10u << 20;
constexpr uint32_t kSurfaceTileBytes = 5120;

struct ModeSize {
    int32_t width;
    int32_t height;
};
// Every size the video-mode query can leave: taller modes are cut to 720 lines.
constexpr ModeSize kModeSizes[kDisplayModeCount] = {
    {1280, 720}, {960, 720}, {640, 480},  {720, 480},  {848, 480},
    {854, 480},  {720, 576}, {1024, 576}, {1024, 600}, {800, 600},
};

// Rows split into horizontal bands that fit the surface memory, band heights
// a multiple of 16 lines.
void WriteDisplayModeTable() {
    for (uint32_t row = 0; row < kDisplayModeCount; ++row) {
        GuestPtr<DisplayModeEntry> e(kDisplayModeTable + row * sizeof(DisplayModeEntry));
        std::memset(GuestToHost(e.address()), 0, sizeof(DisplayModeEntry));
        const auto [w, h] = kModeSizes[row];
        const uint32_t bytes = uint32_t(w) * uint32_t(h) * 16;
        // Rounds up: 1280 x 720 x 16 is 14,745,600 bytes against 10,485,760, giving 2 tiles, while
        // 640 x 480 needs 4,915,200 and gives 1. No listed size needs more than 2, well within the
        // eight rectangles of an entry.
        const int32_t tiles = int32_t((bytes + kSurfaceMemoryBytes - 1) / kSurfaceMemoryBytes);
        // Divides the height rounding up, then rounds up to a multiple of 16: 720 lines in 2 tiles
        // give 360, which becomes 368.
        const int32_t band = ((h + tiles - 1) / tiles + 15) / 16 * 16;
        e->width = w;
        e->height = h;
        e->sampleCount = kSampleCount2x;
        e->tileCount = tiles;
        for (int32_t t = 0; t < tiles; ++t) {
            e->tileRects[t].left = 0;
            e->tileRects[t].top = t * band;
            e->tileRects[t].right = w;
            // The last band is cut to the display height. For 720 lines the bands are 0 to 368 and
            // 368 to 720; for 600 lines the single band of 608 ends at 600.
            e->tileRects[t].bottom = std::min(h, (t + 1) * band);
        }
    }
}

// `base` counts surface tiles, not bytes. A failed creation is asserted and then returned as 0.
uint32_t CreateTileSurface(Guest& g, int32_t width, int32_t height, uint32_t format, uint32_t samples,
                           uint32_t base) {
    StackBuffer parameters(g, sizeof(pgl::SurfaceParameters));
    GuestPtr<pgl::SurfaceParameters> p(parameters.address());
    p->surface_base = base;
    p->hierarchical_z_base = 0u;
    p->color_exponent_bias = 0u;
    const uint32_t surface = pgl::CreateSurface(g, uint32_t(width), uint32_t(height), format, samples, p);
    AssertMsg(g, surface != 0, kSurfaceFailedMessage, pgl::kErrorOutOfMemory);
    return surface;
}

}  // namespace

void QueryVideoMode(Guest& g, uint32_t display) {
    StackBuffer mode(g, tern::kernel::kVideoModeRecordBytes);
    xapi::CallKernel(g, kXGetVideoMode, mode.address());
    int32_t width = int32_t(Load32(mode.address()));
    int32_t height = int32_t(Load32(mode.address() + 4));
    const float rate = LoadF32(mode.address() + 20);
    const uint8_t wide = Load32(mode.address() + 12) != 0 ? 1 : 0;
    // Converting an out-of-range float to an integer is undefined in C++, so the ends are clamped
    // by hand. A rate of 59.94 is stored as 59, and a NaN fails both comparisons and ends as
    // 0x80000000.
    Store32(kFrameRate, rate >= 2147483648.0f   ? 0x7fffffffu
                        : rate > -2147483648.0f ? uint32_t(int32_t(rate))
                                                : 0x80000000u);
    Store8(kWidescreen, wide);
    // Both replacement sizes have a row in kModeSizes, which CreateDisplaySurfaces needs: a wide
    // 1920 x 1080 becomes 1280 x 720.
    if (height > 720) {
        height = 720;
        width = wide ? 1280 : 960;
    }
    Store32(display, uint32_t(width));
    Store32(display + 4, uint32_t(height));
}
TITLE_FUNCTION_SYNTHETIC(QueryVideoMode);

uint8_t CreatePlatformDevice(Guest& g, uint32_t display) {
    const int32_t width = int32_t(Load32(display));
    const int32_t height = int32_t(Load32(display + 4));
    StackBuffer levels(g, 4);
    pgl::CheckDeviceMultiSampleType(g, 0, 1, pgl::kFormatA8R8G8B8Linear, 1, kSampleCount2x, levels.address());
    GuestPtr<pgl::PresentParameters> p(kPresentParameters);
    // Clears the whole block first, so the parameters not assigned below are passed as zero.
    std::memset(GuestToHost(kPresentParameters), 0, sizeof(pgl::PresentParameters));
    p->back_buffer_width = uint32_t(width);
    p->back_buffer_height = uint32_t(height);
    p->back_buffer_format = pgl::kFormatA8R8G8B8;
    p->back_buffer_count = 1u;
    p->multisample_type = kSampleCount2x;
    p->multisample_quality = Load32(levels.address()) - 1;
    p->swap_effect = 1u;
    p->auto_depth_stencil_format = pgl::kFormatD24S8;
    p->presentation_interval = 1u;
    p->disable_auto_back_buffer = 1u;
    // The last argument is the global that ThePlatformDevice reads, which is how the rest of the
    // graphics code reaches the new device.
    const uint32_t result = pgl::CreateDevice(g, 0, 1, 0, 1, p, kPlatformDevicePointer);
    if (result != pgl::kOk) {
        AssertMsgValue(g, 0, kDeviceCreateFailedMessage, result);
        return 0;
    }
    // Without a mode row or a front buffer there is nothing to draw into.
    return CreateDisplaySurfaces(g, width, height);
}
TITLE_FUNCTION_SYNTHETIC(CreatePlatformDevice);

uint8_t CreateDisplaySurfaces(Guest& g, int32_t width, int32_t height) {
    WriteDisplayModeTable();
    const uint32_t front =
        pgl::CreateTexture(g, uint32_t(width), uint32_t(height), 1, 1, 0, pgl::kFormatFrontBuffer, 0, 3);
    Store32(kFrontBufferTexture, front);
    uint32_t mode = 0;
    // Width and height must both match a row exactly. `mode` holds the row's guest address, and
    // zero means no match.
    for (uint32_t row = 0; row < kDisplayModeCount && !mode; ++row) {
        GuestPtr<DisplayModeEntry> e(kDisplayModeTable + row * sizeof(DisplayModeEntry));
        if (int32_t(e->width) == width && int32_t(e->height) == height) mode = e.address();
    }
    Store32(kCurrentDisplayMode, mode);
    if (!mode) {
        AssertMsg(g, 0, kDisplayModeMissingMessage, width, height);
        // The front-buffer texture is already stored by now, so it remains for
        // ReleaseDisplaySurfaces to release.
        return 0;
    }
    GuestPtr<DisplayModeEntry> e(mode);
    // The first band is the tallest, so surfaces of its size hold every other band too: 1280 x 368
    // for a 1280 x 720 display.
    const int32_t tile_width = e->tileRects[0].right;
    const int32_t tile_height = e->tileRects[0].bottom;
    const uint32_t colour =
        CreateTileSurface(g, tile_width, tile_height, pgl::kFormatA8R8G8B8, e->sampleCount, 0);
    Store32(kTileColourSurface, colour);
    // Places depth directly after colour by turning the colour surface's size into a tile index:
    // 3,768,320 bytes would give base 736.
    const uint32_t depth_base = pgl::GetSurfaceSize(g, colour) / kSurfaceTileBytes;
    Store32(kTileDepthSurface,
            CreateTileSurface(g, tile_width, tile_height, pgl::kFormatD24S8, e->sampleCount, depth_base));
    // This surface also starts at base 0, so it overlaps the tile surfaces in surface memory, and
    // drawing to one overwrites the contents of the other.
    Store32(kScreenColourSurface, CreateTileSurface(g, width, height, pgl::kFormatA8R8G8B8, 0, 0));
    // Only the front buffer decides the result here; a tile or screen surface that could not be
    // made has been asserted but does not change it.
    return front != 0 ? 1 : 0;
}
TITLE_FUNCTION_SYNTHETIC(CreateDisplaySurfaces);

void ReleaseDisplaySurfaces(Guest& g) {
    const uint32_t device = Load32(kPlatformDevicePointer);
    // The targets are unbound first, so the device no longer has these surfaces selected when they
    // are released.
    pgl::SetRenderTarget(g, device, 0, 0);
    pgl::SetDepthStencilSurface(g, device, 0);
    for (uint32_t global : {kFrontBufferTexture, kTileColourSurface, kTileDepthSurface}) {
        const uint32_t object = Load32(global);
        // A global is cleared only when Release returns 0. Any other result leaves the handle
        // stored, and globals that are already zero are skipped.
        if (object && pgl::Release(g, object) == 0) Store32(global, 0);
    }
}
TITLE_FUNCTION_SYNTHETIC(ReleaseDisplaySurfaces);

// Takes platform ownership directly instead of through GfxAcquireDevice, so the held byte and the
// record's lock are untouched. Ownership is not given back here, and the calling thread still has
// it on return.
void ShutdownDisplay(Guest& g) {
    const uint32_t device = Load32(kPlatformDevicePointer);
    pgl::AcquireThreadOwnership(g, device);
    pgl::UnbindAll(g, device);
    ReleaseDisplaySurfaces(g);
}
TITLE_FUNCTION_SYNTHETIC(ShutdownDisplay);

namespace {
const TitleDatum kPlatformDeviceData[] = {
    DatumU32("gfx: frame rate", kFrameRate, 0, DataOrigin::Chosen),
};
TITLE_DATA_TABLE(kPlatformDeviceData);
}  // namespace

}  // namespace title
