#include "tools/demo_game/texture_painter.h"

namespace demo_game {

namespace {

uint32_t Shade(uint32_t argb, int delta) {
    auto c = [&](int shift) {
        int v = int((argb >> shift) & 0xFF) + delta;
        return uint32_t(v < 0 ? 0 : v > 255 ? 255 : v) << shift;
    };
    return (argb & 0xFF000000u) | c(16) | c(8) | c(0);
}

// A small repeatable noise in [0, 1).
float Noise(uint32_t x, uint32_t y, uint32_t seed) {
    uint32_t h = x * 374761393u + y * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return float((h ^ (h >> 16)) & 0xFFFF) / 65536.0f;
}

}  // namespace

void Picture::Fill(uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1, uint32_t argb) {
    for (uint32_t y = y0; y < y1 && y < height; ++y)
        for (uint32_t x = x0; x < x1 && x < width; ++x) at(x, y) = argb;
}

Picture Plain(uint32_t size, uint32_t argb) { return Picture(size, size, argb); }

Picture WoodBoards() {
    // Boards run along u; eight to the texture, each with its own shade and
    // joints at staggered places.
    constexpr uint32_t kSize = 128;
    constexpr uint32_t kBoard = kSize / 8;
    Picture p(kSize, kSize, 0);
    for (uint32_t y = 0; y < kSize; ++y) {
        const uint32_t board = y / kBoard;
        const int tone = int(Noise(board, 0, 7) * 24) - 12;
        const uint32_t joint = uint32_t(Noise(board, 1, 7) * kSize);
        for (uint32_t x = 0; x < kSize; ++x) {
            int grain = int(Noise(x / 6, y, 3) * 10) - 5;
            uint32_t c = Shade(0xFFD8A866, tone + grain);
            if (y % kBoard == 0 || x == joint) c = Shade(c, -40);
            p.at(x, y) = c;
        }
    }
    return p;
}

Picture BallLeather() {
    constexpr uint32_t kSize = 64;
    Picture p(kSize, kSize, 0);
    for (uint32_t y = 0; y < kSize; ++y) {
        for (uint32_t x = 0; x < kSize; ++x) {
            uint32_t c = Shade(0xFFE0701C, int(Noise(x, y, 11) * 16) - 8);
            // Seams: two meridians and the equator of the sphere's mapping.
            if (x % (kSize / 4) == 0 || y == kSize / 2) c = 0xFF1A1008;
            p.at(x, y) = c;
        }
    }
    return p;
}

uint32_t SkinColour(int skin) {
    static const uint32_t kTones[] = {0xFFF1C9A5, 0xFFD9A47A, 0xFFB5784F, 0xFF8D5A3B, 0xFF6B4029, 0xFF4A2C1C};
    return kTones[(skin - 1 + 600) % 6];
}

Picture Face(int skin) {
    // The head's sphere maps u around y starting at +x, so the face (toward
    // +z) is centred at u = 0.25; v runs from the crown (0) to the chin (1).
    constexpr uint32_t kSize = 64;
    const uint32_t tone = SkinColour(skin);
    Picture p(kSize, kSize, tone);
    const uint32_t cx = kSize / 4;
    p.Fill(0, 0, kSize, kSize / 5, 0xFF2A1C14);               // hair line
    p.Fill(cx - 8, 26, cx - 4, 30, 0xFF101010);               // eyes
    p.Fill(cx + 4, 26, cx + 8, 30, 0xFF101010);
    p.Fill(cx - 1, 30, cx + 1, 36, Shade(tone, -30));         // nose
    p.Fill(cx - 5, 40, cx + 5, 42, Shade(tone, -60));         // mouth
    p.Fill(cx + 15, 24, cx + 18, 34, Shade(tone, -20));       // ears
    p.Fill(cx - 18, 24, cx - 15, 34, Shade(tone, -20));
    return p;
}

Picture Stands(uint32_t seed) {
    // Rows of seats; in each a head over a shirt of a random colour.
    constexpr uint32_t kSize = 128;
    constexpr uint32_t kRow = 16;
    constexpr uint32_t kSeat = 8;
    static const uint32_t kShirts[] = {0xFFC02828, 0xFF2850C0, 0xFFF0F0F0, 0xFF28A048, 0xFFE0C020,
                                       0xFF202020, 0xFF9040B0, 0xFFE07020};
    Picture p(kSize, kSize, 0xFF303038);
    for (uint32_t row = 0; row < kSize / kRow; ++row) {
        p.Fill(0, row * kRow + kRow - 3, kSize, row * kRow + kRow, 0xFF505058);  // the step
        for (uint32_t seat = 0; seat < kSize / kSeat; ++seat) {
            if (Noise(seat, row, seed) < 0.15f) continue;  // an empty seat
            const uint32_t x = seat * kSeat;
            const uint32_t y = row * kRow;
            const uint32_t shirt = kShirts[uint32_t(Noise(seat, row, seed + 1) * 8) % 8];
            p.Fill(x + 1, y + 7, x + 7, y + 13, shirt);
            p.Fill(x + 2, y + 2, x + 6, y + 7, SkinColour(1 + int(Noise(seat, row, seed + 2) * 6)));
        }
    }
    return p;
}

}  // namespace demo_game
