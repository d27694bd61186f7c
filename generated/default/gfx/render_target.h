#pragma once
// The graphics layer's texture object. The title core creates it for image
// resources (kind 1) and owns its image fields; the surface fields between them
// belong to the graphics layer.

#include <cstdint>

#include "generated/default/title_function.h"

namespace title {

struct RenderTarget {
    be<uint32_t> vtable;
    be<uint32_t> base_word0;
    be<uint32_t> base_word1;  // frame stamp of the last bind
    char name[256];
    be<uint32_t> flags;
    be<uint32_t> texture;  // platform texture, or 0
    be<uint32_t> surface[3];
    be<uint32_t> row_pitch;
    be<uint32_t> image_type;
    be<uint32_t> width;
    be<uint32_t> height;
    uint8_t surface_bytes[3];
    uint8_t pad;
    be<uint32_t> pixel_data_size;
    be<uint32_t> pixel_data;
    be<uint32_t> pixels_in_heap;
    be<uint32_t> dds_header;
    be<uint32_t> serial;
};
static_assert(sizeof(RenderTarget) == 328);
static_assert(offsetof(RenderTarget, name) == 12);
static_assert(offsetof(RenderTarget, flags) == 268);
static_assert(offsetof(RenderTarget, texture) == 272);
static_assert(offsetof(RenderTarget, row_pitch) == 288);
static_assert(offsetof(RenderTarget, image_type) == 292);
static_assert(offsetof(RenderTarget, surface_bytes) == 304);
static_assert(offsetof(RenderTarget, pixel_data_size) == 308);
static_assert(offsetof(RenderTarget, pixel_data) == 312);
static_assert(offsetof(RenderTarget, dds_header) == 320);
static_assert(offsetof(RenderTarget, serial) == 324);

// Image types.
constexpr uint32_t kImageUnsupported = 0;
constexpr uint32_t kImageArgb32 = 2;
constexpr uint32_t kImageRgb565 = 3;
constexpr uint32_t kImageArgb1555 = 4;
constexpr uint32_t kImageDds = 5;
constexpr uint32_t kImageLuminance8 = 7;

}  // namespace title
