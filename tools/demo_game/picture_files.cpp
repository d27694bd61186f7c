// The front end's pictures of the teams (logo, banner, small emblem, jersey
// and court, by team code) and of the players (by first and last name, in
// lower case as the title asks for them), shown from the team selection on.
// Each is a small plain image.

#include <cctype>
#include <string>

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

}  // namespace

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
    // Every name the roster can combine, so each player has a picture.
    for (const char* first : kFirstNames) {
        for (const char* last : kLastNames) {
            out.Put("media/players/" + Lower(first) + "_" + Lower(last) + ".png",
                    PngImage(kPictureSize, kPictureSize, 0xFF806040u), "a player's picture in the front end");
        }
    }
}

}  // namespace demo_game
