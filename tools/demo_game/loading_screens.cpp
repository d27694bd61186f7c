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

std::string LoadingList(const std::string& sounds) {
    return std::string("<resources>\n  <image path=\"") + kLoadingImage + "\" keep=\"false\"/>\n" + sounds +
           "</resources>\n";
}

}  // namespace

void WriteLoadingScreens(DemoGameWriter& out) {
    out.Put(kLoadingImage, DdsImage(16, 16, 0xFF203060), "the loading screens' image");
    out.Put("loadstart", LoadingList(FrontEndSoundEntries()),
            "the loading screen and preload list of start-up");
    out.Put("loadfront", LoadingList(FrontEndSoundEntries()),
            "the loading screen and preload list of the return to the front end");
    out.Put("loadmatch", LoadingList(MatchSoundEntries() + MatchModelEntries()),
            "the loading screen and preload list of the match load");
}

}  // namespace demo_game
