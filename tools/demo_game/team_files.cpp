// The teams' match files: for every team label the kit description (where
// the shirt numbers sit on each kit) and the kit, number, floor and emblem
// textures the match loads for the two sides. Labels are the team indices,
// except the two special teams at the end of the roster, which share the
// label "allstar". Each texture is a small plain image in the team's colour.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/demo_game/dds_image.h"
#include "tools/demo_game/demo_game.h"

namespace demo_game {

namespace {

constexpr int kTeamCount = 32;
constexpr int kFirstSpecialTeam = 30;
constexpr const char* kSpecialLabel = "allstar";
constexpr std::array<const char*, 2> kVariants = {"home", "away"};
constexpr uint32_t kTextureSize = 4;

// A colour per team and purpose, opaque.
uint32_t Colour(int team, int purpose) {
    return 0xFF000000u | (uint32_t(team * 53 + purpose * 97) % 256) << 16 |
           (uint32_t(team * 29 + 64) % 256) << 8 | (uint32_t(purpose * 71 + 128) % 256);
}

// The team's kit colour, a saturated hue of its own: home kits (shirt and
// shorts) wear it, away kits are white.
uint32_t KitColour(int team) {
    static const uint32_t kHues[] = {0xFFC8202A, 0xFF1E50C8, 0xFF1E9A3C, 0xFFE8A010, 0xFF7A2AB0, 0xFF10A0A8,
                                     0xFFE05A10, 0xFF202020, 0xFFB01060, 0xFF4A7A1A, 0xFF2A2A90, 0xFFA07010};
    return kHues[team % 12];
}
uint32_t VariantColour(int team, const std::string& variant) {
    return variant == "home" ? KitColour(team) : 0xFFF2F2F2;
}

std::vector<std::string> Labels() {
    std::vector<std::string> labels;
    for (int team = 0; team < kFirstSpecialTeam; ++team) labels.push_back(std::to_string(team));
    labels.push_back(kSpecialLabel);
    return labels;
}

// Where the numbers sit: one rectangle per kit, shirt side and digit place.
std::string KitDescription() {
    std::string s = "<team>\n";
    for (const char* kit : {"home", "away", "alt"}) {
        for (const char* side : {"front", "back"}) {
            const int top = std::string(side) == "front" ? 40 : 24;
            const int bottom = top + (std::string(side) == "front" ? 24 : 48);
            const std::array<std::pair<const char*, std::pair<int, int>>, 3> digits = {
                {{"tens", {24, 64}}, {"units", {64, 104}}, {"single", {44, 84}}}};
            for (const auto& [digit, span] : digits) {
                s += std::string("  <number kit=\"") + kit + "\" side=\"" + side + "\" digit=\"" + digit +
                     "\" right=\"" + std::to_string(span.second) + "\" left=\"" + std::to_string(span.first) +
                     "\" top=\"" + std::to_string(top) + "\" bottom=\"" + std::to_string(bottom) + "\"/>\n";
            }
        }
    }
    return s + "</team>\n";
}

void PutTexture(DemoGameWriter& out, const std::string& path, uint32_t argb, const char* reader) {
    out.Put(path, DdsImage(kTextureSize, kTextureSize, argb), reader);
}

}  // namespace

void WriteTeamFiles(DemoGameWriter& out) {
    const std::string description = KitDescription();
    const std::vector<std::string> labels = Labels();
    for (size_t t = 0; t < labels.size(); ++t) {
        const std::string& l = labels[t];
        const int team = int(t);
        out.Put("teams/" + l + "/" + l + ".xml", description,
                "the team's kit description, at the match load");
        PutTexture(out, "teams/" + l + "_floor.dds", Colour(team, 0), "the home side's floor texture");
        // The court floor's own label textures, which it registers itself.
        PutTexture(out, "teams/floor/" + l + "_court.dds", Colour(team, 7), "the court floor's emblem");
        PutTexture(out, "teams/floor/" + l + "_boards.dds", Colour(team, 0), "the court floor's boards");
        PutTexture(out, "teams/floor/" + l + "_banner.dds", Colour(team, 8), "the court floor's banner");
        PutTexture(out, "teams/" + l + "/" + l + "_kit.dds", KitColour(team),
                   "a team's one-style kit texture");
        for (int digit = 0; digit < 10; ++digit)
            PutTexture(out, "teams/" + l + "/" + l + "_num" + std::to_string(digit) + ".dds", Colour(team, 2),
                       "a one-style kit's number texture");
        for (const char* variant : kVariants) {
            const std::string v = variant;
            PutTexture(out, "teams/" + l + "_" + v + ".dds", VariantColour(team, v),
                       "a side's team texture (the shorts)");
            PutTexture(out, "teams/" + l + "/" + l + "_kit_" + v + ".dds", VariantColour(team, v),
                       "a side's kit texture");
            for (int digit = 0; digit < 10; ++digit)
                PutTexture(out, "teams/" + l + "/" + l + "_" + v + "_num" + std::to_string(digit) + ".dds",
                           Colour(team, 5), "a side's kit number texture");
        }
    }
    // Emblems go by the team's own index, the special teams' included.
    for (int team = 0; team < kTeamCount; ++team) {
        const std::string code = std::to_string(team);
        PutTexture(out, "teams/" + code + "_logo.dds", Colour(team, 6), "a side's team logo");
        PutTexture(out, "teams/" + code + "_court.dds", Colour(team, 7), "a side's court emblem");
        PutTexture(out, "teams/" + code + "_banner.dds", Colour(team, 8), "the home side's banner");
    }
}

}  // namespace demo_game
