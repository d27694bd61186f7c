// The three loading screens (start-up, the front end's return and the match
// load). The start-up and front-end files are each read twice, as the
// screen's layout and as the list of resources to preload, so they hold only
// what both readers take: the images and typefaces the screen shows, and the
// sounds the front end binds (binding finds only registered sounds). The
// match's screen has a layout of its own: its preload list registers the
// match's models, textures and sounds for the match alone, and a layout lets
// go of its images when it closes, which is when the match begins.

#include <string>

#include "tools/demo_game/dds_image.h"
#include "tools/demo_game/demo_game.h"
#include "tools/demo_game/demo_models.h"

namespace demo_game {

namespace {

constexpr const char* kLoadingImage = "ui/images/loading.dds";

std::string LoadingList(const std::string& sounds) {
    return std::string("<resources>\n  <image path=\"") + kLoadingImage + "\" keep=\"false\"/>\n" + sounds +
           "</resources>\n";
}

// The bitmap font of the figures' name labels, registered with its texture
// (the render manager registers its shared font itself, once).
constexpr const char* kMatchFonts = "  <font path=\"fonts/label.fnt\" keep=\"false\"/>\n";

// Everything a match loads is let go when the title returns to the front end,
// so that the next match registers it afresh.
std::string MatchList() {
    return "<resources>\n" + std::string(kMatchFonts) + MatchTextureEntries() + MatchSoundEntries() +
           MatchModelEntries() + "</resources>\n";
}

}  // namespace

void WriteLoadingScreens(DemoGameWriter& out) {
    out.Put(kLoadingImage, DdsImage(16, 16, 0xFF203060), "the loading screens' image");
    out.Put("loadstart", LoadingList(FrontEndSoundEntries()),
            "the loading screen and preload list of start-up");
    out.Put("loadfront", LoadingList(FrontEndSoundEntries()),
            "the loading screen and preload list of the return to the front end");
    out.Put("matchscreen", LoadingList(""), "the loading screen of the match load");
    out.Put("loadmatch", MatchList(), "the preload list of the match load");
}

}  // namespace demo_game
