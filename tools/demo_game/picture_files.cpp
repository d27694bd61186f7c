// The front end's pictures of the teams (logo, banner, small emblem, jersey
// and court, by team code) and of the players, shown from the team selection
// on. A team's pictures are small plain images. A player's is a head and
// shoulders, named "First_Last" as the title asks for it: a PNG that the
// title looks for before it names the picture, and the same picture as the
// DDS that the UI's texture hook loads for that name. "nopicture" stands for
// a player the title finds no picture of.

#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "tools/demo_game/dds_image.h"
#include "tools/demo_game/demo_game.h"
#include "tools/demo_game/png_image.h"
#include "tools/demo_game/roster_names.h"

namespace demo_game {

namespace {

constexpr uint32_t kPictureSize = 8;

std::string Lower(std::string text) {
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

constexpr uint32_t kPortraitSize = 32;

// A head and shoulders on a plain ground; `look` picks the skin and hair.
std::vector<uint32_t> Portrait(uint32_t look) {
    static constexpr uint32_t kSkins[] = {0xFFF1C8A0u, 0xFFD9A477u, 0xFFA8704Au, 0xFF6E4529u};
    static constexpr uint32_t kHair[] = {0xFF2A1E14u, 0xFF5A3A1Eu, 0xFFB08A4Au, 0xFF101010u, 0xFF7A2E14u};
    const uint32_t skin = kSkins[look % 4], hair = kHair[(look / 4) % 5];
    constexpr uint32_t kGround = 0xFF3A4A6Au, kShirt = 0xFFD0D4DCu;
    std::vector<uint32_t> pixels(kPortraitSize * kPortraitSize, kGround);
    for (uint32_t y = 0; y < kPortraitSize; ++y) {
        for (uint32_t x = 0; x < kPortraitSize; ++x) {
            const float dx = float(x) - 15.5f;
            const float hy = float(y) - 12.0f;  // head centre
            const float sy = float(y) - 34.0f;  // shoulders' centre
            uint32_t& p = pixels[y * kPortraitSize + x];
            if (dx * dx / 196.0f + sy * sy / 144.0f <= 1.0f) p = kShirt;
            if (dx * dx + hy * hy <= 64.0f)
                p = (hy < -3.0f || (hy < 0.0f && std::abs(dx) > 6.0f)) ? hair : skin;
        }
    }
    return pixels;
}

void PutPortrait(DemoGameWriter& out, const std::string& name, uint32_t look) {
    const std::vector<uint32_t> pixels = Portrait(look);
    const std::string path = std::string(kPlayerPictureFolder) + "/" + name;
    out.Put(path + ".png", PngPixels(kPortraitSize, kPortraitSize, pixels),
            "a player's picture, looked for by the title before it names it");
    out.Put(path + ".dds", DdsPixels(kPortraitSize, kPortraitSize, pixels),
            "a player's picture, shown by the UI where the title names it");
}

// Every name the roster can combine (each player has a picture), then the
// stand-in for a player without one.
template <class F>
void ForEachPortraitName(F f) {
    for (const char* first : kFirstNames) {
        for (const char* last : kLastNames) f(std::string(first) + "_" + last);
    }
    f("nopicture");
}

}  // namespace

std::string MatchPictureEntries() {
    std::string lines;
    ForEachPortraitName([&](const std::string& name) {
        lines +=
            "  <image path=\"" + std::string(kPlayerPictureFolder) + "/" + name + ".dds\" keep=\"false\"/>\n";
    });
    return lines;
}

void WritePictureFiles(DemoGameWriter& out) {
    for (int team = 0; team < kRosterTeamCount; ++team) {
        const std::string code = Lower(kTeamCodes[size_t(team)]);
        int kind = 0;
        for (const char* picture : {"logo", "banner", "small", "jersey", "court"}) {
            const uint32_t colour =
                0xFF000000u | uint32_t(team * 8) << 16 | uint32_t(kind++ * 48) << 8 | 0x80u;
            out.Put("media/teams/" + code + "_" + picture + ".png",
                    PngImage(kPictureSize, kPictureSize, colour), "a team's picture in the front end");
        }
    }
    uint32_t look = 0;
    ForEachPortraitName(
        [&](const std::string& name) { PutPortrait(out, name, name == "nopicture" ? 0 : look++ * 7); });
}

}  // namespace demo_game
