#pragma once
// A small image in the PNG format (8-bit RGBA, stored without compression),
// the form of the front end's pictures in the demo folder.

#include <cstdint>
#include <string>

namespace demo_game {

// `width` x `height` pixels of one colour (0xAARRGGBB).
std::string PngImage(uint32_t width, uint32_t height, uint32_t argb);

}  // namespace demo_game
