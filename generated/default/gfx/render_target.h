#pragma once
// The graphics layer's texture object: an image resource (kind 1), whose image
// fields the title core's image loader owns, or a render target with its colour
// and depth surfaces. The platform texture, the surfaces and the sampler bytes
// belong to the graphics layer.

#include <cstdint>

#include "generated/default/title_function.h"

namespace title {

struct TextureResource {
    be<uint32_t> vtable;
    be<uint32_t> base_word0;
    be<uint32_t> lastBoundFrame;  // frame stamp of the last bind to a stage
    char name[256];
    be<uint32_t> flags;
    be<uint32_t> texture;        // platform texture, or 0
    be<uint32_t> depthSurface;   // render targets only
    be<uint32_t> colourSurface;  // render targets only
    be<uint32_t> reserved284;
    be<uint32_t> row_pitch;
    be<uint32_t> image_type;
    be<uint32_t> width;
    be<uint32_t> height;
    uint8_t clampU;  // nonzero: clamp horizontally, else repeat
    uint8_t clampV;
    uint8_t anisotropic;  // nonzero: anisotropic filtering, else linear
    uint8_t pad;
    be<uint32_t> pixel_data_size;
    be<uint32_t> pixel_data;
    be<uint32_t> pixels_in_heap;
    be<uint32_t> dds_header;
    be<uint32_t> serial;
};
static_assert(sizeof(TextureResource) == 328);
static_assert(offsetof(TextureResource, name) == 12);
static_assert(offsetof(TextureResource, flags) == 268);
static_assert(offsetof(TextureResource, texture) == 272);
static_assert(offsetof(TextureResource, row_pitch) == 288);
static_assert(offsetof(TextureResource, image_type) == 292);
static_assert(offsetof(TextureResource, depthSurface) == 276);
static_assert(offsetof(TextureResource, colourSurface) == 280);
static_assert(offsetof(TextureResource, clampU) == 304);
static_assert(offsetof(TextureResource, anisotropic) == 306);
static_assert(offsetof(TextureResource, pixel_data_size) == 308);
static_assert(offsetof(TextureResource, pixel_data) == 312);
static_assert(offsetof(TextureResource, dds_header) == 320);
static_assert(offsetof(TextureResource, serial) == 324);

// The title core's name for the same object.
using RenderTarget = TextureResource;

// Image types.
constexpr uint32_t kImageUnsupported = 0;
constexpr uint32_t kImageArgb32 = 2;
constexpr uint32_t kImageRgb565 = 3;
constexpr uint32_t kImageArgb1555 = 4;
constexpr uint32_t kImageDds = 5;
constexpr uint32_t kImageLuminance8 = 7;

}  // namespace title
