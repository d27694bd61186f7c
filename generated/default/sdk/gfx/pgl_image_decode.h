#pragma once
// The pixels of an image file in memory, written into a texture made for it:
// PNG and JPEG decoded, uncompressed and block-compressed DDS levels copied,
// all in the library's byte order.

#include <cstdint>

namespace title::pgl::helper {

// Fills the first level of `texture` from the file; false (texture left as
// it was) when the file cannot be decoded or does not match the texture's
// size and format.
bool DecodeImageFileInto(uint32_t data, uint32_t size, uint32_t texture);

}  // namespace title::pgl::helper
