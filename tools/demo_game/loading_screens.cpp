// The three loading screens (start-up, the front end's return and the match
// load). Each file is read twice, as the screen's layout and as the list of
// resources to preload, so it holds only what both readers take: the images
// and typefaces the screen shows, and the sounds the front end or the match
// binds (binding finds only registered sounds); the match's list also
// registers the match's models and their textures.

#include <string>

#include "tools/demo_game/dds_image.h"
#include "tools/demo_game/demo_game.h"
#include "tools/demo_game/demo_models.h"

namespace demo_game {

namespace {

constexpr const char* kLoadingImage = "ui/images/loading.dds";

std::string LoadingList(const std::string& sounds, const std::string& fonts = {}) {
    return std::string("<resources>\n  <image path=\"") + kLoadingImage + "\" keep=\"false\"/>\n" + fonts +
           sounds + "</resources>\n";
}

// The bitmap fonts a match draws with: the figures' name labels and the
// render manager's shared font, each registered with its texture.
constexpr const char* kMatchFonts =
    "  <font path=\"fonts/label.fnt\" keep=\"true\"/>\n"
    "  <font path=\"fonts\\main.fnt\" keep=\"true\"/>\n";

}  // namespace

void WriteLoadingScreens(DemoGameWriter& out) {
    out.Put(kLoadingImage, DdsImage(16, 16, 0xFF203060), "the loading screens' image");
    out.Put("loadstart", LoadingList(FrontEndSoundEntries()),
            "the loading screen and preload list of start-up");
    out.Put("loadfront", LoadingList(FrontEndSoundEntries()),
            "the loading screen and preload list of the return to the front end");
    out.Put("loadmatch", LoadingList(MatchSoundEntries() + MatchModelEntries(), kMatchFonts + MatchTextureEntries()),
            "the loading screen and preload list of the match load");
}

}  // namespace demo_game
