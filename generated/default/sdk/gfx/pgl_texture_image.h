#pragma once
// What a texture shows, read from its guest data for drawing on the host: the
// first level as 8-bit R, G, B, A. A reading is shared and kept until the
// texture's pixels may have changed (a lock given back, a fill), so a texture
// drawn every frame is converted once.

#include <cstdint>
#include <memory>

#include "runtime/ui/ui_draw_list.h"

namespace title::pgl {

// Null for 0, for what is not a live texture, and for a format that has no
// such reading here. Block-compressed pixels are read as the image files hold
// them (little-endian blocks).
std::shared_ptr<const tern::ui::UiImage> TextureImage(uint32_t texture);

// The texture's pixels may have been written: the next reading converts again.
void MarkTexturePixelsChanged(uint32_t texture);

// Drops every kept reading (a new guest memory starts over).
void ForgetTextureImages();

}  // namespace title::pgl
