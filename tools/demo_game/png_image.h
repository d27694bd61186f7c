#pragma once
// A small image in the PNG format (8-bit RGBA, stored without compression),
// the form of the front end's pictures in the demo folder.

#include <cstdint>
#include <string>
#include <vector>

namespace demo_game {

// `width` x `height` pixels of one colour (0xAARRGGBB).
std::string PngImage(uint32_t width, uint32_t height, uint32_t argb);
// `width` x `height` pixels (0xAARRGGBB), row by row from the top.
std::string PngPixels(uint32_t width, uint32_t height, const std::vector<uint32_t>& argb);

}  // namespace demo_game
