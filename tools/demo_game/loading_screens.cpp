// The three loading screens (start-up, the front end's return and the match
// load), each a layout of its own beside its preload list: a layout registers
// the image it shows, and a list that named it too would register one path
// twice (one resource held twice). Start-up reads its own list and the front
// end's: the front end's sounds, kept for the whole run, are registered once
// by start-up's list (binding finds only registered sounds), so the front
// end's list, read again at every return, names nothing. The match preloads
// its models, textures and sounds for the match alone, since a layout lets
// go of its images when it closes, which is when the match begins.

#include <string>

#include "tools/demo_game/dds_image.h"
#include "tools/demo_game/demo_game.h"
#include "tools/demo_game/demo_models.h"

namespace demo_game {

namespace {

constexpr const char* kLoadingImage = "ui/images/loading.dds";

// A loading screen's layout: the image it shows.
std::string LoadingList() {
    return std::string("<resources>\n  <image path=\"") + kLoadingImage +
           "\" keep=\"false\"/>\n</resources>\n";
}

// The bitmap font of the figures' name labels, registered with its texture
// (the render manager registers its shared font itself, once).
constexpr const char* kMatchFonts = "  <font path=\"fonts/label.fnt\" keep=\"false\"/>\n";

// Everything a match loads is let go when the title returns to the front end,
// so that the next match registers it afresh.
std::string MatchList() {
    return "<resources>\n" + std::string(kMatchFonts) + MatchTextureEntries() + MatchPictureEntries() +
           MatchSoundEntries() + MatchModelEntries() + "</resources>\n";
}

}  // namespace

void WriteLoadingScreens(DemoGameWriter& out) {
    out.Put(kLoadingImage, DdsImage(16, 16, 0xFF203060), "the loading screens' image");
    out.Put("startscreen", LoadingList(), "the loading screen of start-up");
    out.Put("loadstart", "<resources>\n" + FrontEndSoundEntries() + "</resources>\n",
            "the preload list of start-up");
    out.Put("frontscreen", LoadingList(), "the loading screen of the return to the front end");
    out.Put("loadfront", "<resources>\n</resources>\n", "the preload list of the return to the front end");
    out.Put("matchscreen", LoadingList(), "the loading screen of the match load");
    out.Put("loadmatch", MatchList(), "the preload list of the match load");
}

}  // namespace demo_game
