// The three loading screens (start-up, the front end's return and the match
// load). The front end's file is read twice, as the screen's layout and as
// the list of resources to preload, so it holds only what both readers take:
// the image the screen shows and the sounds the front end binds (binding
// finds only registered sounds). The start-up and match screens have layouts
// of their own, and their preload lists name nothing the layout registers
// (one path registered twice is one resource held twice): start-up preloads
// the front end's sounds; the match its models, textures and sounds for the
// match alone, since a layout lets go of its images when it closes, which is
// when the match begins.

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
    out.Put("startscreen", LoadingList(""), "the loading screen of start-up");
    out.Put("loadstart", "<resources>\n" + FrontEndSoundEntries() + "</resources>\n",
            "the preload list of start-up");
    out.Put("loadfront", LoadingList(FrontEndSoundEntries()),
            "the loading screen and preload list of the return to the front end");
    out.Put("matchscreen", LoadingList(""), "the loading screen of the match load");
    out.Put("loadmatch", MatchList(), "the preload list of the match load");
}

}  // namespace demo_game
