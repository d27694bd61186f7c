#pragma once
// Small painted pictures for the demo models' textures: plain colours, wood
// boards, the ball's leather and seams, faces.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace demo_game {

struct Picture {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint32_t> pixels;  // 0xAARRGGBB, row by row from the top

    Picture(uint32_t w, uint32_t h, uint32_t argb) : width(w), height(h), pixels(size_t(w) * h, argb) {}
    uint32_t& at(uint32_t x, uint32_t y) { return pixels[size_t(y % height) * width + x % width]; }
    void Fill(uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1, uint32_t argb);
};

Picture Plain(uint32_t size, uint32_t argb);
Picture WoodBoards();
Picture BallLeather();
// A face on skin tone `skin` (1 and up), wrapped around the head's sphere.
Picture Face(int skin);
uint32_t SkinColour(int skin);
// A soft round shadow, darkest in the middle, clear at the edge.
Picture FloorShadow();
// The off-screen markers: a ball, an arrow, a star and a ring ("you").
Picture Marker(int kind);
// The scoreboard's digit strip: sixteen cells of 32 x 64 pixels, digits 0 to
// 9 as lit segments, then a colon, a point and a plus.
Picture DigitStrip();
// Lamps: the upper half dark, the lower half lit (the selector moves between).
Picture Lamps();
// A gauge strip: lit on its left half.
Picture GaugeStrip();
// Advertising boards: coloured blocks with light bars like lettering.
Picture AdBoards();
// Rows of seats with people in coloured shirts, for the stands.
Picture Stands(uint32_t seed);

}  // namespace demo_game
