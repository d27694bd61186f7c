// The scene files the title opens off the demo's roads: the online mode's
// selection, the notice over the overlay, the follow-up of the ask scene, the
// player card of a roster, the selection's team roster and the match options
// after an online selection. Each has the element identifiers its scene class
// looks up, so that a scene the title opens always finds its file whole.

#include <array>
#include <string>

#include "tools/demo_game/demo_game.h"

namespace demo_game {

namespace {

std::string Rect(int x, int y, int w, int h) {
    return "rect=" + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(w) + "," +
           std::to_string(h);
}

// A notice (MenuScene08 with one button): the text the title gives, and OK.
std::string NoticeScene() {
    return "MenuScene08 Notice " + Rect(240, 200, 800, 320) + " fill=#F0182040\n" +
           "  RangeControl MessageText " + Rect(40, 40, 720, 120) + " focusable=0\n" + "  Button ButtonA " +
           Rect(280, 220, 240, 50) + " text=\"OK\" press=\"back\"\n" + "  Button ButtonB " +
           Rect(0, 0, 0, 0) + " shown=0 focusable=0\n" + "  Element Busy " + Rect(760, 20, 20, 20) +
           " shown=0\n";
}

// The ask scene's follow-up (a passive scene, MenuScene21C): the question was
// answered.
std::string AskDoneScene() {
    return "MenuScene21C AskDone " + Rect(0, 0, 1280, 720) + " fill=#FF101830 press=\"back\"\n" +
           "  Text Title " + Rect(80, 60, 1000, 60) + " text=\"Done\"\n" + "  Button Back " +
           Rect(80, 600, 320, 50) + " text=\"Back\" press=\"back\"\n";
}

// The player card (MenuScene10): one player of a roster, the arrows to the
// previous and next player, and the five position slots.
std::string PlayerCardScene() {
    std::string s = "MenuScene10 PlayerCard " + Rect(160, 60, 960, 600) + " fill=#F0182040 press=\"back\"\n";
    s += "  Text team_text_1 " + Rect(40, 20, 400, 40) + "\n";
    s += "  Text team_text_2 " + Rect(40, 60, 400, 30) + "\n";
    s += "  Text team_text_3 " + Rect(440, 20, 200, 40) + "\n";
    for (const char* id : {"picture_slide", "picture_sliding", "picture_main"})
        s += "  Image " + std::string(id) + " " + Rect(40, 110, 200, 200) + " folder=\"" +
             kPlayerPictureFolder + "\"" + (std::string(id) == "picture_main" ? "" : " shown=0") + "\n";
    const std::array<const char*, 5> texts = {"first_name", "last_name", "jersey", "tag", "value"};
    int y = 110;
    for (const char* id : texts) {
        s += "  Text " + std::string(id) + " " + Rect(280, y, 400, 36) + "\n";
        y += 40;
    }
    for (int i = 1; i <= 6; ++i)
        s += "  Text rating_" + std::to_string(i) + " " + Rect(700, 70 + 40 * i, 200, 36) + "\n";
    s += "  Text badge " + Rect(40, 330, 200, 36) + "\n";
    s += "  Text position_label " + Rect(40, 370, 200, 36) + "\n";
    s += "  Visual position_anim " + Rect(40, 410, 200, 20) +
         " timeline=2 frames=idle:0,idle_end:0,step:1,step_end:1\n";
    s += "  Visual arrow " + Rect(460, 420, 40, 40) +
         " timeline=2 frames=idle:0,idle_end:0,step:1,step_end:1\n";
    s += "  Button back " + Rect(40, 480, 200, 50) + " text=\"Previous\"\n";
    s += "  Button forward " + Rect(260, 480, 200, 50) + " text=\"Next\"\n";
    for (int i = 1; i <= 5; ++i)
        s += "  Text slot_" + std::to_string(i) + " " + Rect(520 + 80 * (i - 1), 480, 70, 40) + "\n";
    s += "  Button CardBack " + Rect(700, 540, 200, 50) + " text=\"Back\" press=\"back\"\n";
    return s;
}

}  // namespace

void WriteBranchScenes(DemoGameWriter& out) {
    out.Put("ui/mode.scn", SelectionSceneFile(),
            "the online mode's team selection (MenuScene06), opened by the front end's mode set-up");
    out.Put("ui/notice.scn", NoticeScene(),
            "a notice over the overlay (MenuScene08), opened by the front end");
    out.Put("ui/askdone.scn", AskDoneScene(), "the follow-up of the ask scene (MenuScene21C)");
    out.Put("ui/playercard.scn", PlayerCardScene(), "a roster's player card (MenuScene10)");
    out.Put("ui/sel_aux.scn", RosterSceneFile(), "the selection's team roster (MenuScene07), from its Y key");
    out.Put("ui/sel_next.scn", MatchOptionsScene("OnlineMatchOptions"),
            "the match options after an online selection (MenuScene04)");
}

}  // namespace demo_game
