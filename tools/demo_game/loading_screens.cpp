// The three loading screens (start-up, the front end's return and the match
// load), each a layout of its own beside its preload list: a layout registers
// the image it shows, and a list that named it too would register one path
// twice (one resource held twice). Start-up reads its own list and the front
// end's: the front end's sounds, kept for the whole run, are registered once
// by start-up's list (binding finds only registered sounds), so the front
// end's list, read again at every return, names nothing. The match preloads
// its models, textures and sounds for the match alone, since a layout lets
// go of its images when it closes, which is when the match begins. While the
// match loads, its screen shows the controls card: the match's actions with
// their pad buttons and default keys (the README's table), in a font of its
// own that the layout registers and lets go of as the match begins, and
// which basket the player's side attacks in which period.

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

constexpr const char* kCardFont = "fonts/card.fnt";

struct CardRow {
    const char* action;
    const char* pad;
    const char* keys;
};
constexpr CardRow kControls[] = {
    {"Move, aim a pass", "left stick", "arrows or WASD"},
    {"Sprint", "right stick press", "K"},
    {"Throw in, pass; without the ball: switch player", "B", "Backspace"},
    {"Shoot: hold, let go before you land; without the ball: jump", "A", "Space"},
    {"Dribble move; without the ball: steal", "X", "L"},
    {"Call for the ball", "left shoulder", "1"},
    {"Play choice; without the ball: defence choice", "D-pad", "Shift+arrows"},
    {"Pause, substitutions", "Start", "Return"},
    {"Stoppage for your side (the pause opens)", "left trigger", "Q or I"},
};

// Which basket the player's side attacks, as the match camera shows it: the
// sides change ends at half time.
constexpr const char* kBasketLine = "Your basket: on the right in periods 1 and 2, on the left from period 3";

std::string CardText(int x, int y, const std::string& text) {
    return "    <text pos=\"" + std::to_string(x) + " " + std::to_string(y) + "\" font=\"" + kCardFont +
           "\" english=\"" + text + "\"/>\n";
}

// The match load's screen: a heading, then one line a row (a screen holds at
// most sixteen elements).
std::string MatchScreen() {
    std::string s = std::string("<layout>\n  <font path=\"") + kCardFont + "\" keep=\"false\"/>\n" +
                    "  <screen colour=\"1 0.06 0.08 0.16\" fadein=\"0.25\" holdtillstop=\"true\">\n";
    s += CardText(640, 110, "Controls: what a button does, the button (its key)");
    int y = 190;
    for (const CardRow& row : kControls) {
        s += CardText(640, y, std::string(row.action) + ": " + row.pad + " (" + row.keys + ")");
        y += 48;
    }
    s += CardText(640, y + 10, kBasketLine);
    return s + "  </screen>\n</layout>\n";
}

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
    out.Put("matchscreen", MatchScreen(), "the loading screen of the match load: the controls card");
    out.Put("loadmatch", MatchList(), "the preload list of the match load");
}

}  // namespace demo_game
