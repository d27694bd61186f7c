// The front end's UI files in the UI framework's text formats: the skin, the
// string table with every text key the front end asks for, and a scene file
// for each scene on the road from start-up to a match, with the element
// identifiers their scene classes look up.

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "tools/demo_game/demo_game.h"

namespace demo_game {

namespace {

// The team codes of the selection grid, in team order (the roster's tags):
// the 30 clubs a player can choose. Teams 30 and 31 are the special sides
// and have no item.
constexpr std::array<const char*, 30> kGridCodes = {
    "ARC", "BAY", "CAP", "DUN", "ELK", "FOX", "GUL", "HAW", "IRO", "JAY", "KIT", "LYN", "MAV", "NOR", "OWL",
    "PIK", "QUA", "RAM", "SUN", "TID", "UNI", "VIP", "WOL", "XEN", "YAK", "ZEP", "ACE", "BOL", "COB", "DRA",
};

constexpr size_t kDefaultItemA = 7;  // HAW, the selection's default code of side A

constexpr const char* kSkin =
    "# Defaults of the demo front end.\n"
    "Button button fill=#FF28305A focusfill=#FFE0A030\n"
    "List list fill=#FF202848 focusfill=#FFE0A030\n"
    "MenuScene05 item fill=#FF303860 focusfill=#FFE0A030\n"
    "Text text fill=#00000000\n";

// Every text key the front end looks up, with its English text.
const std::vector<std::pair<const char*, const char*>>& StringEntries() {
    static const std::vector<std::pair<const char*, const char*>> entries = {
        {"MENU_QUIT", "Quit the game?"},
        {"MENU_ONLINE_NEEDED", "This needs an online profile."},
        {"MENU_ONLINE_NEEDED_2", "Sign in to an online profile to play online."},
        {"MENU_NO_PRIVILEGE", "This profile may not play online."},
        {"MSG_YES", "Yes"},
        {"MSG_NO", "No"},
        {"MSG_ASK", "Are you sure?"},
        {"NOT_SIGNED_IN", "No profile is signed in online. OK goes back, Continue goes on."},
        {"APP_MESSAGE", "Please wait."},
        {"APP_SKIN", "Skin"},
        {"SEL_STATUS", "Choose your team"},
        {"SEL_WAIT", "Waiting for the other side"},
        {"SEL_READY", "A: go on   B: choose again"},
        {"SEL_CHOOSE", "Choose the other team with A"},
        {"SEL_RELEASE", "Choice released"},
        {"SEL_JOIN", "Two players: each takes a team with A"},
        {"SEL_BUSY", "That team is taken"},
        {"SEL_IDLE", "Choose a team"},
        {"SEL_PEER_LEFT", "The other player left"},
        {"SEL_LAYOUT", "Season: choose your team, then Choose."},
        {"SEL_VERSUS", "Versus the computer"},
        // The period lengths, shortest first.
        {"OPT_PACE_SLOW", "Short"},
        {"OPT_PACE_NORMAL", "Normal"},
        {"OPT_PACE_FAST", "Long"},
        {"OPT_FACTOR_FIXED", "Fixed"},
        {"OPT_FACTOR_ONLINE", "Online"},
        {"OPT_FACTOR_SEASON", "Season"},
        {"OPT_LEAVE", "Leave"},
        {"BANNER_TEAM", "Team"},
        {"CARD_VALUE", "Value"},
        {"LB_LOADING", "Loading"},
        {"LB_TEAM_LABEL", "Team"},
        {"LB_VIEW", "View"},
        {"ONLINE_CAPTION", "Online"},
        {"ROSTER_CAPTION", "Roster"},
        {"ROW_STATUS", ""},
        {"SAVE_DESCRIPTION", "Season progress"},
        {"SAVE_DETAILS", "Details"},
        {"SAVE_TITLE", "Kel Talvane demo"},
        {"STATUS_DONE", "C"},
        {"STATUS_IDLE", "PG"},
        {"STATUS_PLAYING", "PF"},
        {"STATUS_READY", "SG"},
        {"STATUS_UNKNOWN", "-"},
        {"STATUS_WAITING", "SF"},
        {"HUD_DEFENSE_0", "Man to man"},
        {"HUD_DEFENSE_1", "Zone"},
        {"HUD_DEFENSE_2", "Press"},
        {"HUD_DEFENSE_3", "Trap"},
        {"HUD_DEFENSE_CALL", "Defense"},
        {"HUD_PLAY_0", "Motion"},
        {"HUD_PLAY_1", "Pick and roll"},
        {"HUD_PLAY_2", "Post up"},
        {"HUD_PLAY_3", "Isolation"},
        {"HUD_PLAY_CALL", "Play"},
        // The stoppage panels the match shows as it restarts play.
        {"HUD_PANEL_6", "Out of bounds"},
        {"HUD_PANEL_7", "Violation"},
        {"HUD_PANEL_8", "Violation"},
        {"HUD_PANEL_9", "Too long in the back half"},
        {"HUD_PANEL_10", "Backcourt"},
        {"HUD_PANEL_11", "Violation"},
        {"HUD_PANEL_13", "Shot clock"},
        {"HUD_POINT", "%d point"},
        {"HUD_POINTS", "%d points"},
        // The caption of the fouler's report: a steal's foul is the
        // defender's, the foul roll's the ball holder's.
        {"HUD_REPORT_0", "Foul"},
        {"HUD_REPORT_1", "Offensive foul"},
        {"HUD_REPORT_OTHER", "Foul"},
        {"PAUSE_ONLINE_NEEDED", "Online needed"},
        {"PAUSE_PENDING_LINEUP", "Line-up change pending"},
        {"PAUSE_QUIT_MATCH", "Quit the match?"},
        {"PERIOD_1", "1st quarter"},
        {"PERIOD_2", "2nd quarter"},
        {"PERIOD_3", "3rd quarter"},
        {"PERIOD_4", "4th quarter"},
        {"PERIOD_EXTRA", "Overtime"},
        {"SUMMARY_BREAK", "Break"},
        {"SUMMARY_FINAL", "Final"},
    };
    return entries;
}

std::string StringTable() {
    std::string out = "# The front end's texts.\n";
    for (const auto& [key, text] : StringEntries()) out += std::string(key) + " = \"" + text + "\"\n";
    return out;
}

std::string Rect(int x, int y, int w, int h) {
    return "rect=" + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(w) + "," +
           std::to_string(h);
}

// The main menu is the base scene itself.
std::string BaseScene() {
    std::string s = "MenuScene03 MainMenu " + Rect(0, 0, 1280, 720) + " fill=#FF101830\n";
    s += "  Text Title " + Rect(80, 60, 600, 60) + " text=\"Kel Talvane\"\n";
    const std::array<std::pair<const char*, const char*>, 7> buttons = {{
        {"PlayVersus", "Play versus"},
        {"PlaySeason", "Season"},
        {"Online", "Online"},
        {"Achievements", "Achievements"},
        {"Extras", "Extras"},
        {"OnlineHub", "Online hub"},
        {"Quit", "Quit"},
    }};
    int y = 160;
    for (const auto& [id, text] : buttons) {
        s += "  Button " + std::string(id) + " " + Rect(80, y, 320, 50) + " text=\"" + text + "\"\n";
        y += 64;
    }
    // Present for the scene class; never reached by focus.
    s += "  Button QuitAlt " + Rect(0, 0, 0, 0) + " shown=0 focusable=0\n";
    s += "  Button Inert " + Rect(0, 0, 0, 0) + " shown=0 focusable=0\n";
    return s;
}

// The saving marker: frame 0 is the scene at rest, with nothing drawn; the
// scene class plays "saving" while progress is saved, and the marker shows
// until the animation's last frame.
std::string LoadingScene() {
    return "MenuScene28 Loading " + Rect(0, 0, 1280, 720) + " timeline=121 frames=saving:1,saving_end:120\n" +
           "  Visual LoadingIcon " + Rect(1200, 640, 40, 40) + " fill=#FFE0A030 showframes=1,119\n" +
           "  Text LoadingText " + Rect(1040, 645, 150, 30) + " text=\"Saving\" showframes=1,119\n";
}

// The message scene. A question opens with its focus on the second button
// (No: a stray press keeps the player where they were), a notice on its only
// button. A question whose buttons the class leaves as the file gives them
// (going on without the online service) shows OK, which goes back, and
// Continue, which goes on. A first button whose press the class leaves alone
// (a notice's OK, a question's Yes that only raises the request flag) closes
// the message like the second does, and the opener reads the answer when its
// focus returns.
std::string MessageScene() {
    return "MenuScene08 Message " + Rect(240, 200, 800, 320) + " fill=#F0182040\n" +
           "  RangeControl MessageText " + Rect(40, 40, 720, 120) + " focusable=0\n" + "  Button ButtonB " +
           Rect(440, 220, 240, 50) + " text=\"Continue\" press=\"back\"\n" + "  Button ButtonA " +
           Rect(120, 220, 240, 50) + " text=\"OK\" press=\"back\"\n" + "  Element Busy " +
           Rect(760, 20, 20, 20) + " shown=0\n";
}

// The two-side selection: one grid item per team, the named children of the
// scene class and its six buttons.
std::string SelectionScene() {
    // B and Back that the class leaves to the framework (one player browsing)
    // go back to the main menu.
    std::string s = "MenuScene06 Selection " + Rect(0, 0, 1280, 720) + " fill=#FF101830 press=\"back\"\n";
    const std::array<const char*, 4> texts = {"CodeLabelA", "CodeLabelB", "PromptText", "StatusText"};
    int y = 20;
    for (const char* id : texts) {
        s += "  Text " + std::string(id) + " " + Rect(40, y, 400, 30) + "\n";
        y += 34;
    }
    for (const char* id :
         {"ModePanel", "WaitIndicator", "StatusPanel", "NamePanelA", "NamePanelB", "TakeHint", "PeerPanel"}) {
        s += "  Element " + std::string(id) + " " + Rect(0, 0, 1, 1) + "\n";
    }
    for (const char* id : {"NameA1", "NameA2", "NameB1", "NameB2", "KeyText23", "KeyText24", "KeyText25",
                           "KeyText26", "MemberLabelA", "MemberLabelB", "ConfirmHint"}) {
        s += "  Text " + std::string(id) + " " + Rect(0, 0, 1, 1) + "\n";
    }
    for (const char* id : {"ConfirmMarkA", "ConfirmMarkB"}) {
        s += "  Visual " + std::string(id) + " " + Rect(0, 0, 1, 1) +
             " timeline=10 frames=idle:0,idle_end:1,mark_on:2,mark_on_end:3,mark_off:4,mark_off_end:5\n";
    }
    // The grid comes before every other element that takes focus, side A's
    // default item first: the menu gives the new scene's first focusable
    // element the focus. The grid carries the choose button's identifier: A
    // on a team presses the grid, which chooses the team under the cursor.
    s += "  Element BtnSelect " + Rect(0, 0, 1280, 600) + "\n";
    for (size_t n = 0; n < kGridCodes.size(); ++n) {
        const size_t i = n == 0 ? kDefaultItemA : n <= kDefaultItemA ? n - 1 : n;
        const std::string code = kGridCodes[i];
        const int x = 80 + int(i % 8) * 140, row = 180 + int(i / 8) * 100;
        s += "    MenuScene05 Item" + code + " " + Rect(x, row, 120, 80) + " focusable=1\n";
        s += "      Visual Vis" + code + " " + Rect(0, 0, 120, 80) +
             " timeline=20 frames=idle:0,idle_end:1,cursor:2,cursor_end:3,confirm:4,confirm_end:5,hold:6,"
             "hold_end:7\n";
        s += "        Text Code " + Rect(8, 6, 104, 20) + " text=\"" + code + "\"\n";
        s += "        Text Owner " + Rect(8, 48, 104, 20) + " showframes=2,7\n";
    }
    // The parking element of a clash, and elements of layouts this folder
    // does not use: out of the way of the grid's navigation.
    s += "  MenuScene05 FocusGroup " + Rect(0, 0, 1, 1) + " focusable=1\n";
    s += "  MenuScene05 FixedItemA " + Rect(0, 0, 1, 1) + " shown=0 focusable=1\n";
    s += "  MenuScene05 FixedItemB " + Rect(0, 0, 1, 1) + " shown=0 focusable=1\n";
    s += "  List AltListA " + Rect(0, 0, 1, 1) + " shown=0 focusable=0\n";
    s += "  List AltListB " + Rect(0, 0, 1, 1) + " shown=0 focusable=0\n";
    s += "  Button VersusItem " + Rect(0, 0, 1, 1) + " shown=0 focusable=0\n";
    // One player picks both sides with A on a team, or with the choose button
    // below the grid (which takes the team the cursor crossed last): the first
    // press takes side A's team, the second side B's, the third goes on.
    s += "  Button BtnSelect " + Rect(80, 620, 1120, 60) + " text=\"Choose\"\n";
    for (const char* id : {"BtnConfirm", "BtnLock", "BtnVersus", "BtnAux"}) {
        s += "  Button " + std::string(id) + " " + Rect(0, 0, 1, 1) + " shown=0 focusable=0\n";
    }
    // The release button is the scene's cancel: B and Back let go of the last
    // choice, and with nothing chosen go back to the main menu.
    s += "  Button BtnRelease " + Rect(0, 0, 0, 0) + " focusable=0 press=\"back\"\n";
    return s;
}

std::string MatchStartScene() {
    return "Scene MatchStart " + Rect(0, 0, 1280, 720) + " fill=#FF101830\n" + "  Text Starting " +
           Rect(80, 320, 800, 60) + " text=\"The match is loading\"\n";
}

// The score summary (MenuScene17), opened over the overlay at each period
// break and at the match's end. Between periods its continue button, which
// the scene leaves alone, goes back to the overlay.
std::string SummaryScene() {
    std::string s = "MenuScene17 Summary " + Rect(240, 140, 800, 440) + " fill=#FF182040\n";
    s += "  RangeControl Heading " + Rect(40, 20, 720, 50) + " focusable=0\n";
    s += "  RangeControl HeadingShadow " + Rect(42, 22, 720, 50) + " focusable=0 shown=0\n";
    s += "  RangeControl Period " + Rect(40, 80, 720, 40) + " focusable=0\n";
    s += "  Text TeamA " + Rect(40, 150, 460, 50) + "\n";
    s += "  RangeControl ScoreA " + Rect(560, 150, 160, 50) + " focusable=0\n";
    s += "  RangeControl ScoreAShadow " + Rect(562, 152, 160, 50) + " focusable=0 shown=0\n";
    s += "  Text TeamB " + Rect(40, 220, 460, 50) + "\n";
    s += "  RangeControl ScoreB " + Rect(560, 220, 160, 50) + " focusable=0\n";
    s += "  RangeControl ScoreBShadow " + Rect(562, 222, 160, 50) + " focusable=0 shown=0\n";
    s += "  Button Continue " + Rect(240, 340, 320, 60) + " text=\"Continue\" press=\"back\"\n";
    s += "  Visual Countdown " + Rect(740, 20, 40, 40) + " shown=0 timeline=60 frames=count:0,count_end:59\n";
    return s;
}

// The follow-up of the final summary (MenuScene26): the winners' standout
// player. Its continue opens the continue scene, and leaving it takes the
// title back to the front end.
std::string FeaturedScene() {
    std::string s = "MenuScene26 Featured " + Rect(0, 0, 1280, 720) + " fill=#FF101830\n";
    s += "  Text Caption " + Rect(80, 20, 600, 30) + " text=\"Player of the match\"\n";
    s += "  Text TeamCode " + Rect(80, 60, 600, 60) + "\n";
    s += "  Text TeamCodeShadow " + Rect(82, 62, 600, 60) + " shown=0\n";
    s += "  Text TeamCodeSmall " + Rect(80, 130, 300, 30) + " shown=0\n";
    s += "  Image Picture " + Rect(80, 200, 200, 200) + " folder=\"" + kPlayerPictureFolder + "\"\n";
    s += "  RangeControl FirstName " + Rect(320, 220, 600, 50) + " focusable=0\n";
    s += "  RangeControl LastName " + Rect(320, 280, 600, 50) + " focusable=0\n";
    const std::array<const char*, 3> figures = {"Points", "Rebounds", "Assists"};
    for (int i = 1; i <= 3; ++i) {
        const int x = 320 + 200 * (i - 1);
        s += "  Text Figure" + std::to_string(i) + "Label " + Rect(x, 360, 120, 30) + " text=\"" +
             figures[size_t(i - 1)] + "\"\n";
        s += "  RangeControl Figure" + std::to_string(i) + " " + Rect(x, 395, 120, 40) + " focusable=0\n";
    }
    s += "  Button Continue " + Rect(80, 560, 320, 60) + " text=\"Continue\"\n";
    s += "  Visual Exit " + Rect(1180, 20, 40, 40) + " shown=0 timeline=60 frames=exit:0,exit_end:59\n";
    return s;
}

std::string ContinueScene() {
    return "Scene Continue " + Rect(0, 0, 1280, 720) + " fill=#FF101830\n" + "  Text Returning " +
           Rect(80, 320, 800, 60) + " text=\"Back to the main menu\"\n";
}

}  // namespace

std::string SelectionSceneFile() { return SelectionScene(); }

// The match options (MenuScene04), for a match of Play versus and for a
// schedule game alike. Each option is a box showing its chosen value, with
// its label: Up and Down move between the boxes, Left and Right change the
// value of the one in focus. A box the scene disables (a schedule game keeps
// its factor and its first three options) shows dimmed and takes no focus.
std::string MatchOptionsScene(const std::string& root_id) {
    std::string s =
        "MenuScene04 " + root_id + " " + Rect(0, 0, 1280, 720) + " fill=#FF101830 press=\"back\"\n";
    // The confirm button is the first element that takes focus: the scene
    // opens with it focused, the options at their defaults.
    s += "  Button OptConfirm " + Rect(80, 560, 320, 50) + " text=\"Start the match\"\n";
    s += "  Text OptTeamA " + Rect(80, 40, 500, 40) + "\n";
    s += "  Text OptTeamB " + Rect(700, 40, 500, 40) + "\n";
    const std::array<std::array<const char*, 3>, 6> options = {{
        {"OptSide", "Your team", "\"Home\",\"Away\""},
        {"OptFactor", "Match factor", "\"Short\",\"Medium\",\"Long\""},
        // The period lengths, shortest first: the options open on it.
        {"OptList1", "Period length", "\"Short\",\"Normal\",\"Long\""},
        {"OptList2", "No fouls", "\"Off\",\"On\",\"Low\",\"High\""},
        {"OptList3", "No score cap", "\"Off\",\"On\",\"Low\",\"High\""},
        {"OptList4", "Substitutions", "\"Off\",\"On\""},
    }};
    int y = 120;
    for (const auto& [id, label, items] : options) {
        s += "  Text " + std::string(id) + "Label " + Rect(80, y + 8, 200, 30) + " text=\"" + label + "\"\n";
        s += "  List " + std::string(id) + " " + Rect(300, y + 6, 300, 28) + " items=" + items + "\n";
        s += "    ListRow " + std::string(id) + "Row " + Rect(0, 0, 300, 28) + "\n";
        y += 60;
    }
    s += "  Text OptKeys " + Rect(80, 490, 900, 30) +
         " text=\"Up and Down: another option   Left and Right: change it\"\n";
    s += "  Element OptMember1 " + Rect(700, 120, 400, 80) + "\n";
    s += "    RangeControl OptMember1NameA " + Rect(0, 0, 400, 40) + " focusable=0\n";
    s += "    RangeControl OptMember1NameB " + Rect(0, 40, 400, 40) + " focusable=0\n";
    s += "  Element OptMember2 " + Rect(700, 220, 400, 80) + "\n";
    s += "    RangeControl OptMember2NameA " + Rect(0, 0, 400, 40) + " focusable=0\n";
    s += "    RangeControl OptMember2NameB " + Rect(0, 40, 400, 40) + " focusable=0\n";
    s += "  Button OptGamerCard " + Rect(700, 560, 240, 50) + " shown=0\n";
    s += "  Button OptLeave " + Rect(960, 560, 240, 50) + " shown=0\n";
    s += "  Text OptIndicator1 " + Rect(1120, 120, 100, 40) + "\n";
    s += "  Text OptIndicator2 " + Rect(1120, 220, 100, 40) + "\n";
    return s;
}

void WriteUiFiles(DemoGameWriter& out) {
    out.Put("ui/skin.txt", kSkin, "the UI framework's skin, loaded at start-up");
    out.Put("ui/frontend.str", StringTable(), "the front end's string table, loaded at start-up");
    out.Put("ui/loading.scn", LoadingScene(), "the loading scene (MenuScene28), opened at start-up");
    out.Put("ui/base.scn", BaseScene(), "the base scene: the main menu (MenuScene03)");
    out.Put("ui/message.scn", MessageScene(), "the message scene (MenuScene08): the quit question");
    out.Put("ui/selection.scn", SelectionScene(), "the team selection (MenuScene06), from Play versus");
    out.Put("ui/match_options.scn", MatchOptionsScene("MatchOptions"),
            "the match options (MenuScene04), after the selection");
    out.Put("ui/matchstart.scn", MatchStartScene(), "the scene the match options' confirm opens");
    out.Put("ui/front_end.scn", HudSceneFile(),
            "the in-match overlay (HudScene), opened when the match begins");
    out.Put("ui/overlay_side.scn", SummaryScene(),
            "the score summary (MenuScene17), at each period break and at the match's end");
    out.Put("ui/featured.scn", FeaturedScene(), "the final summary's follow-up (MenuScene26)");
    out.Put("ui/continue.scn", ContinueScene(), "the scene the follow-up's continue opens");
}

}  // namespace demo_game
