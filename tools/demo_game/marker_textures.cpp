// The textures a match draws around its figures: the off-screen markers at
// the screen's edge (ball, arrow, star, "you") and the side icons by position
// (the floor mark under each figure is the models' writer's). Each is a small white
// shape on a clear ground, tinted where it is drawn; the icons carry their
// side's colour. The match's preload list registers them.

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "tools/demo_game/dds_image.h"
#include "tools/demo_game/demo_game.h"

namespace demo_game {

namespace {

constexpr uint32_t kSize = 64;
constexpr float kPi = 3.14159265f;

// A shape given as coverage (0..1) at a point of the unit square's centre-based
// coordinates (-1..1, y up), four samples a texel.
std::string Shape(uint32_t rgb, const std::function<float(float, float)>& coverage) {
    std::vector<uint32_t> pixels(kSize * kSize);
    for (uint32_t y = 0; y < kSize; ++y) {
        for (uint32_t x = 0; x < kSize; ++x) {
            float sum = 0;
            for (int s = 0; s < 4; ++s) {
                const float u = (float(x) + 0.25f + 0.5f * float(s % 2)) / kSize * 2 - 1;
                const float v = 1 - (float(y) + 0.25f + 0.5f * float(s / 2)) / kSize * 2;
                sum += coverage(u, v);
            }
            const uint32_t alpha = uint32_t(std::lround(sum / 4 * 255));
            pixels[y * kSize + x] = alpha << 24 | rgb;
        }
    }
    return DdsPixels(kSize, kSize, pixels);
}

float Disc(float u, float v, float radius) { return std::hypot(u, v) <= radius ? 1.0f : 0.0f; }
float Ring(float u, float v, float outer, float inner) {
    const float r = std::hypot(u, v);
    return r <= outer && r >= inner ? 1.0f : 0.0f;
}
// An arrow pointing up: a head over a shaft.
float Arrow(float u, float v) {
    if (v >= 0.1f && v <= 0.9f && std::fabs(u) <= (0.9f - v) * 0.9f) return 1;
    return std::fabs(u) <= 0.22f && v >= -0.85f && v < 0.1f ? 1.0f : 0.0f;
}
// A five-pointed star: the edge runs from an inner radius between the points
// out to the points.
float Star(float u, float v) {
    const float angle = std::atan2(u, v) + 2 * kPi;  // 0 pointing up
    const float sector = std::fmod(angle, 2 * kPi / 5) / (2 * kPi / 5);
    const float towards_point = std::fabs(1 - 2 * sector);  // 1 at a point, 0 between two
    return std::hypot(u, v) <= 0.38f + 0.57f * towards_point * towards_point ? 1.0f : 0.0f;
}

struct Texture {
    std::string path;
    std::string bytes;
    const char* reader;
};

std::vector<Texture> MarkerTextures() {
    std::vector<Texture> textures = {
        {"textures/marker_ball.dds", Shape(0xFFFFFF, [](float u, float v) { return Disc(u, v, 0.8f); }),
         "the off-screen marker of the ball holder"},
        {"textures/marker_arrow.dds", Shape(0xFFFFFF, Arrow), "the off-screen arrow marker"},
        {"textures/marker_star.dds", Shape(0xFFFFFF, Star), "the off-screen star marker"},
        {"textures/marker_you.dds",
         Shape(0xFFFFFF, [](float u, float v) { return std::max(Ring(u, v, 0.95f, 0.72f), Disc(u, v, 0.35f)); }),
         "the off-screen marker of the player's own figure"},
    };
    const struct {
        const char* side;
        uint32_t rgb;
    } sides[] = {{"home", 0x3070E0}, {"away", 0xE04030}};
    for (const auto& side : sides) {
        for (const char* slot : {"pg", "sg", "sf", "pf", "c"}) {
            textures.push_back({std::string("icons/") + side.side + "_" + slot + ".dds",
                                Shape(side.rgb, [](float u, float v) { return Disc(u, v, 0.9f); }),
                                "a figure's side icon by position"});
        }
    }
    return textures;
}

}  // namespace

std::string MatchTextureEntries() {
    std::string lines;
    for (const Texture& t : MarkerTextures()) lines += "  <image path=\"" + t.path + "\" keep=\"false\"/>\n";
    return lines;
}

void WriteMarkerTextures(DemoGameWriter& out) {
    for (const Texture& t : MarkerTextures()) out.Put(t.path, t.bytes, t.reader);
}

}  // namespace demo_game
