#include "tools/demo_game/texture_painter.h"

#include <cmath>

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

Picture FloorShadow() {
    constexpr uint32_t kSize = 32;
    Picture p(kSize, kSize, 0);
    for (uint32_t y = 0; y < kSize; ++y) {
        for (uint32_t x = 0; x < kSize; ++x) {
            const float dx = (float(x) + 0.5f) / kSize * 2 - 1, dy = (float(y) + 0.5f) / kSize * 2 - 1;
            const float r = std::sqrt(dx * dx + dy * dy);
            const float a = r >= 1 ? 0 : 0.55f * (1 - r * r);
            p.at(x, y) = uint32_t(a * 255) << 24;
        }
    }
    return p;
}

Picture Marker(int kind) {
    constexpr uint32_t kSize = 32;
    // Kinds 1 and 2 mark a player of side 0 and of side 1: an arrow in the
    // side's colour (the side icons'), never a disc a person takes for the ball.
    static const uint32_t kColours[] = {0xFF3070E0, 0xFFE04030, 0xFF40C0F0, 0xFFF04040};
    const uint32_t colour = kColours[(kind - 1 + 4) % 4];
    Picture p(kSize, kSize, 0);
    for (uint32_t y = 0; y < kSize; ++y) {
        for (uint32_t x = 0; x < kSize; ++x) {
            const float dx = (float(x) + 0.5f) / kSize * 2 - 1, dy = (float(y) + 0.5f) / kSize * 2 - 1;
            const float r = std::sqrt(dx * dx + dy * dy);
            bool in = false;
            switch (kind) {
                case 1:  // an arrow pointing down (v grows downwards)
                case 2:
                    in = dy > -0.8f && std::fabs(dx) < 0.8f * (0.8f - dy) / 1.6f;
                    break;
                case 3:  // a star: five points
                    in = r < 0.35f + 0.45f * std::pow(std::fabs(std::cos(2.5f * std::atan2(dy, dx))), 3.0f);
                    break;
                default:  // a ring
                    in = r > 0.55f && r < 0.85f;
                    break;
            }
            if (in) p.at(x, y) = colour;
        }
    }
    return p;
}

Picture DigitStrip() {
    constexpr uint32_t kCell = 32, kHeight = 64;
    Picture p(16 * kCell, kHeight, 0xFF101010);
    // Segments a to g (top, top right, bottom right, bottom, bottom left, top left, middle).
    static const uint8_t kDigits[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
    constexpr uint32_t kLit = 0xFFFFB020;
    for (uint32_t d = 0; d < 10; ++d) {
        const uint32_t x = d * kCell;
        const uint8_t m = kDigits[d];
        if (m & 0x01) p.Fill(x + 8, 6, x + 24, 10, kLit);
        if (m & 0x02) p.Fill(x + 22, 8, x + 26, 31, kLit);
        if (m & 0x04) p.Fill(x + 22, 33, x + 26, 56, kLit);
        if (m & 0x08) p.Fill(x + 8, 54, x + 24, 58, kLit);
        if (m & 0x10) p.Fill(x + 6, 33, x + 10, 56, kLit);
        if (m & 0x20) p.Fill(x + 6, 8, x + 10, 31, kLit);
        if (m & 0x40) p.Fill(x + 8, 30, x + 24, 34, kLit);
    }
    p.Fill(10 * kCell + 14, 20, 10 * kCell + 18, 24, kLit);  // colon
    p.Fill(10 * kCell + 14, 40, 10 * kCell + 18, 44, kLit);
    p.Fill(11 * kCell + 14, 52, 11 * kCell + 18, 57, kLit);  // point
    p.Fill(12 * kCell + 8, 30, 12 * kCell + 24, 34, kLit);  // plus
    p.Fill(12 * kCell + 14, 24, 12 * kCell + 18, 40, kLit);
    return p;
}

Picture Lamps() {
    Picture p(16, 64, 0xFF302010);
    p.Fill(0, 32, 16, 64, 0xFFFF4020);
    return p;
}

Picture GaugeStrip() {
    Picture p(64, 16, 0xFF202020);
    p.Fill(0, 0, 32, 16, 0xFF20D040);
    return p;
}

Picture AdBoards() {
    constexpr uint32_t kWidth = 128, kHeight = 32;
    static const uint32_t kBlocks[] = {0xFF1848A8, 0xFFC82020, 0xFF108040, 0xFFE0A010};
    Picture p(kWidth, kHeight, 0);
    for (uint32_t b = 0; b < 4; ++b) {
        p.Fill(b * 32, 0, b * 32 + 32, kHeight, kBlocks[b]);
        p.Fill(b * 32 + 5, 12, b * 32 + 27, 15, 0xFFF0F0F0);
        p.Fill(b * 32 + 5, 18, b * 32 + 20, 21, 0xFFF0F0F0);
    }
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
