#pragma once
// Reading back what the test display shows: pixels of the whole screen.

#include <vector>

namespace test {

struct Pixel {
    int r, g, b;
};

// One pixel of the whole screen, read with ImageMagick from the X server;
// false when no capture could be made.
bool ScreenPixel(int x, int y, Pixel& out);

// The pixels of a w x h area of the screen, row by row; false when no capture
// could be made.
bool ScreenArea(int x, int y, int w, int h, std::vector<Pixel>& out);

// The same of one window's contents, in window coordinates.
bool WindowArea(unsigned long window, int x, int y, int w, int h, std::vector<Pixel>& out);

}  // namespace test
