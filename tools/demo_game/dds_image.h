#pragma once
// A small uncompressed image in the DDS container (32-bit pixels, one level),
// the form the title's textures take in the demo folder.

#include <cstdint>
#include <string>
#include <vector>

namespace demo_game {

// `width` x `height` pixels of one colour (0xAARRGGBB).
std::string DdsImage(uint32_t width, uint32_t height, uint32_t argb);
// `width` x `height` pixels (0xAARRGGBB), row by row from the top.
std::string DdsPixels(uint32_t width, uint32_t height, const std::vector<uint32_t>& argb);

}  // namespace demo_game
