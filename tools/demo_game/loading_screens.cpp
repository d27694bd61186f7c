// The three loading screens (start-up, the front end's return and the match
// load). Each file is read twice, as the screen's layout and as the list of
// resources to preload, so it holds only what both readers take: the images
// and typefaces the screen shows.

#include <array>
#include <string>

#include "tools/demo_game/dds_image.h"
#include "tools/demo_game/demo_game.h"

namespace demo_game {

namespace {

constexpr const char* kLoadingImage = "ui/images/loading.dds";

std::string LoadingList() {
    return std::string("<resources>\n  <image path=\"") + kLoadingImage +
           "\" keep=\"false\"/>\n</resources>\n";
}

}  // namespace

void WriteLoadingScreens(DemoGameWriter& out) {
    out.Put(kLoadingImage, DdsImage(16, 16, 0xFF203060), "the loading screens' image");
    const std::array<std::pair<const char*, const char*>, 3> screens = {{
        {"loadstart", "the loading screen and preload list of start-up"},
        {"loadfront", "the loading screen and preload list of the return to the front end"},
        {"loadmatch", "the loading screen and preload list of the match load"},
    }};
    for (const auto& [path, reader] : screens) out.Put(path, LoadingList(), reader);
}

}  // namespace demo_game
