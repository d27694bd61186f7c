#pragma once
// The UI framework's texture hook: turns an image locator of a scene or skin
// into one of the title's image resources and hands back its platform texture
// (one reference added) with a seven-word description.

#include <cstdint>

#include "generated/default/title_function.h"

namespace title {

struct UiTextureDesc {
    be<uint32_t> width;
    be<uint32_t> height;
    be<uint32_t> bits_per_pixel;
    be<uint32_t> one;
    be<uint32_t> source_type;
    be<uint32_t> format;
    be<uint32_t> three;
};
static_assert(sizeof(UiTextureDesc) == 28);

constexpr uint32_t kUiLocatorPrefixLength = 13;
constexpr uint32_t kUiTextureNameSize = 1024;  // characters, terminator included
constexpr uint32_t kUiTextureFailed = 0x80004005;
constexpr uint32_t kUiSourceTypeNone = 0x7FFFFFFF;

// 0, or kUiTextureFailed when the locator is null, shorter than its prefix,
// too long for the working name, or names no image that could be made.
uint32_t LoadUiTexture(Guest& g, uint32_t context, uint32_t locator, GuestPtr<UiTextureDesc> description,
                       uint32_t texture_out);

}  // namespace title
