#pragma once
// Reading back what the test display shows: one pixel of the whole screen.

namespace test {

struct Pixel {
    int r, g, b;
};

// One pixel of the whole screen, read with ImageMagick from the X server;
// false when no capture could be made.
bool ScreenPixel(int x, int y, Pixel& out);

}  // namespace test
