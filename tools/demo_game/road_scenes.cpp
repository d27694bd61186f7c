// The scene files of the front end's other roads, beside the Play versus road
// of ui_files.cpp: Season's schedule and its match options, Extras and its two
// destinations, the online scenes, and the scenes a match opens over its
// overlay (the pause menu reached with Start, its substitutions, options and
// team roster, a side stop's substitutions). Each has the element identifiers its scene
// class looks up; a scene a player can leave has a way back (a cancel button,
// or `press="back"` on its root for the B and Back keys).

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "tools/demo_game/demo_game.h"

namespace demo_game {

namespace {

std::string Rect(int x, int y, int w, int h) {
    return "rect=" + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(w) + "," +
           std::to_string(h);
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// A full-screen scene's root line: the B and Back keys go back from it.
std::string Root(const std::string& cls, const std::string& id, bool back = true) {
    return cls + " " + id + " " + Rect(0, 0, 1280, 720) + " fill=#FF101830" +
           (back ? " press=\"back\"" : "") + "\n";
}

std::string Title(const std::string& text) {
    return "  Text Title " + Rect(80, 60, 1000, 60) + " text=" + Quoted(text) + "\n";
}

std::string Line(const std::string& id, int y, const std::string& text) {
    return "  Text " + id + " " + Rect(80, y, 1100, 40) + " text=" + Quoted(text) + "\n";
}

// A column of buttons from y = 160 down.
std::string Buttons(const std::vector<std::pair<std::string, std::string>>& buttons, int y = 160,
                    const std::string& extra = "") {
    std::string s;
    for (const auto& [id, text] : buttons) {
        s += "  Button " + id + " " + Rect(80, y, 420, 50) + " text=" + Quoted(text) + extra + "\n";
        y += 64;
    }
    return s;
}

std::string BackButton(const std::string& id = "Back", int y = 600) {
    return "  Button " + id + " " + Rect(80, y, 320, 50) + " text=\"Back\" press=\"back\"\n";
}

// Extras (MenuScene20): its first button opens the first destination, the
// second and the third both open the second, which therefore answers both.
std::string ExtrasScene() {
    return Root("MenuScene20", "Extras") + Title("Extras") +
           Buttons({{"First", "Sound levels"}, {"Second", "Credits"}, {"Third", "About the demo"}}) +
           BackButton();
}

// The first destination: the sound levels (MenuScene33), two range controls.
std::string SoundLevelsScene() {
    std::string s = Root("MenuScene33", "SoundLevels") + Title("Sound levels");
    s += Line("MusicLabel", 170, "Music");
    s += "  RangeControl MusicLevel " + Rect(400, 170, 400, 40) +
         " range=0,100,100,10 fill=#FF28305A focusfill=#FFE0A030\n";
    s += Line("EffectsLabel", 240, "Effects");
    s += "  RangeControl EffectsLevel " + Rect(400, 240, 400, 40) +
         " range=0,100,100,10 fill=#FF28305A focusfill=#FFE0A030\n";
    return s + BackButton();
}

// The second destination, for Credits and About the demo alike: a passive
// scene (MenuScene21) that says what the demo is and whose work it holds.
std::string AboutScene() {
    return Root("MenuScene21", "About") + Title("About the demo and its credits") +
           Line("About1", 150,
                "This demo game folder is made from the project's own sources at build time:") +
           Line("About2", 190, "its title image, teams, court, figures, pictures and sounds are stand-ins,") +
           Line("About3", 230, "and nothing of the console title is in it.") +
           Line("Credits", 300, "Credits") +
           Line("Credits1", 340, "Code, scenes, models and sounds: the Kel Talvane project.") +
           Line("Credits2", 380, "Typefaces: DejaVu.") + BackButton();
}

// The online menu (MenuScene14): host and join for one or two players.
std::string OnlineScene() {
    return Root("MenuScene14", "OnlineMenu") + Title("Online") +
           Buttons({{"HostA", "Host a match"},
                    {"JoinA", "Join a match"},
                    {"HostB", "Host with two players"},
                    {"JoinB", "Join with two players"},
                    {"Caption", "Profile"}}) +
           BackButton();
}

// The online hub (MenuScene15): host, join, and the user choice.
std::string OnlineHubScene() {
    return Root("MenuScene15", "OnlineHub") + Title("Online hub") +
           Buttons(
               {{"HostA", "Host a match"}, {"JoinA", "Join a match"}, {"ChooseUser", "Choose a profile"}}) +
           BackButton();
}

// Season's schedule (MenuScene11, opened as the selection's layout scene): the
// chosen team's 29 games in a list (MenuScene13) whose rows a press picks. The
// list names each opponent (its row text query); a played row shows the two
// scores, and the next game carries a mark.
std::string ScheduleScene() {
    std::string s = Root("MenuScene11", "Schedule");
    s += "  Text ScheduleTeam " + Rect(80, 40, 700, 50) + "\n";
    s += "  Text ScheduleOpponent " + Rect(80, 100, 700, 40) + "\n";
    s += "  Text MarginLabel " + Rect(820, 40, 160, 50) + " text=\"Margin\"\n";
    s += "  RangeControl Margin " + Rect(980, 40, 200, 50) + " focusable=0\n";
    s += "  RangeControl MarginShadow " + Rect(982, 42, 200, 50) + " focusable=0 shown=0\n";
    s += "  Text ScoreHeading " + Rect(560, 140, 220, 30) + " text=\"Score\"\n";
    s += "  MenuScene13 ScheduleList " + Rect(80, 170, 700, 440) +
         " fill=#FF202848 focusfill=#FF303860 textquery=2017\n";
    for (int r = 0; r < 8; ++r) {
        s += "    ListRow Row" + std::to_string(r) + " " + Rect(0, r * 55, 700, 50) + "\n";
        // The row's look: plain, locked, played, picked, and the next game.
        s += "      Visual RowLook " + Rect(0, 0, 700, 50) +
             " timeline=12 frames=plain:0,plain_end:1,locked:2,locked_end:3,played:4,played_end:5,"
             "pick_played:6,pick_played_end:7,next:8,next_end:9,pick_next:10,pick_next_end:11\n";
        s += "        Text LockedMark " + Rect(330, 0, 140, 50) + " text=\"later\" showframes=2,3\n";
        s += "        Text NextMark " + Rect(330, 0, 140, 50) + " text=\"next game\" showframes=8,11\n";
        s += "      RangeControl OwnScore " + Rect(480, 0, 100, 50) + " focusable=0\n";
        s += "      RangeControl OpponentScore " + Rect(590, 0, 100, 50) + " focusable=0\n";
    }
    s += "  Text ScheduleHint " + Rect(820, 560, 400, 40) + " text=\"A: play the selected game\"\n";
    return s;
}

// The schedule's end (a passive scene, MenuScene21B): every game played.
std::string ScheduleDoneScene() {
    return Root("MenuScene21B", "ScheduleDone") + Title("Season complete") +
           Line("Done", 170, "Every game of the schedule is played.") + BackButton();
}

// The in-match pause menu (MenuScene02), opened over the overlay by Start.
// Resume leaves the press to the framework, which goes back to the overlay;
// so do B and Back.
std::string PauseScene() {
    std::string s = "MenuScene02 Pause " + Rect(320, 100, 640, 520) + " fill=#F0182040 press=\"back\"\n";
    s += "  Text PauseTitle " + Rect(40, 20, 560, 50) + " text=\"Paused\"\n";
    int y = 90;
    const std::array<std::pair<const char*, const char*>, 5> buttons = {{
        {"PauseResume", "Resume"},
        {"PauseSubstitutions", "Substitutions"},
        {"PauseMore", "Options"},
        {"PauseAux", "Team roster"},
        {"PauseQuit", "Quit the match"},
    }};
    for (const auto& [id, text] : buttons) {
        s += "  Button " + std::string(id) + " " + Rect(40, y, 560, 50) + " text=" + Quoted(text) +
             (std::string(id) == "PauseResume" ? " press=\"back\"" : "") + "\n";
        y += 64;
    }
    s += "  Text PauseHint " + Rect(40, 420, 560, 40) + " text=\"B: back to the match\" shown=0\n";
    // Bound by the class; this folder offers no free navigation, online play
    // or achievements from the pause menu.
    for (const char* id : {"PauseNavigate", "PauseOnline", "PauseAchievements", "Inert"})
        s += "  Button " + std::string(id) + " " + Rect(0, 0, 0, 0) + " shown=0 focusable=0\n";
    return s;
}

// A player row (MenuScene16, a value control without a range of its own, so
// that keys move between rows): presenters of the row's number, name and
// position label (its third text, two letters), of the caption of its marks
// (whose request switches the marks on, one per foul; the caption itself is
// blank, the page heads the columns once), the five marks and the value
// control of the player's energy. `hosted` puts them in the row's
// hosted visual, whose named frames the substitutions play to mark the chosen
// player.
// The heads of a page's player columns, above its first row at `y`.
std::string PlayerColumnHeads(int y) {
    return "  Text HeadPosition " + Rect(540, y, 60, 20) + " text=\"Pos.\"\n" + "  Text HeadFouls " +
           Rect(690, y, 80, 20) + " text=\"Fouls\"\n" + "  Text HeadEnergy " + Rect(780, y, 130, 20) +
           " text=\"Energy\"\n";
}

std::string PlayerRow(const std::string& id, int y, bool hosted) {
    std::string s = "  MenuScene16 " + id + " " + Rect(40, y, 880, 40) +
                    " range=0,0 fill=#FF28305A focusfill=#FFE0A030\n";
    std::string in = "    ";
    if (hosted) {
        s += "    Visual RowBody " + Rect(0, 0, 880, 40) +
             " timeline=20 frames=unmarked:0,unmarked_end:0,clear:0,clear_end:0,marked:10,marked_end:10\n";
        s += "      Visual RowMark " + Rect(0, 0, 12, 40) + " fill=#FF40C060 showframes=10,10\n";
        in = "      ";
    }
    s += in + "Text RowNumber " + Rect(24, 10, 50, 20) + " textsource=1\n";
    s += in + "Text RowName " + Rect(80, 10, 420, 20) + " textsource=0\n";
    s += in + "Text RowPosition " + Rect(500, 10, 60, 20) + " textsource=2\n";
    s += in + "Text RowStatus " + Rect(570, 10, 80, 20) + " textsource=4\n";
    for (int p = 1; p <= 5; ++p)
        s += in + "Visual Pip" + std::to_string(p) + " " + Rect(650 + 16 * (p - 1), 14, 12, 12) +
             " fill=#FFF0F0F0\n";
    s += in + "RangeControl RowValue " + Rect(740, 10, 130, 20) + " range=0,100 fill=#FF101828 focusable=0\n";
    return s;
}

// The substitutions (MenuScene12): the five players on court, then the five
// on the bench, in one column that Up and Down walk.
std::string SubstitutionScene() {
    std::string s = "MenuScene12 Substitutions " + Rect(160, 20, 960, 680) + " fill=#F0182040\n";
    s += "  Text SubTeamCode " + Rect(40, 16, 120, 40) + "\n";
    s += "  Text SubTeamCodeShadow " + Rect(42, 18, 120, 40) + " shown=0\n";
    s += "  Text SubTeamTitle " + Rect(180, 16, 600, 40) + "\n";
    s += "  Text SubOnCourt " + Rect(40, 66, 400, 30) + " text=\"On court: choose who goes off\"\n";
    s += PlayerColumnHeads(74);
    for (int r = 0; r < 5; ++r) s += PlayerRow("SubRow" + std::to_string(r), 100 + 44 * r, true);
    s += "  Text SubOnBench " + Rect(40, 322, 400, 30) + " text=\"Bench: choose who comes on\"\n";
    for (int r = 0; r < 5; ++r) s += PlayerRow("SubBench" + std::to_string(r), 356 + 44 * r, true);
    s += "  Button SubBack " + Rect(40, 600, 320, 50) + " text=\"Back\" press=\"back\"\n";
    return s;
}

// The pause menu's options (further pause scene): the sound levels.
std::string PauseOptionsScene() {
    std::string s =
        "MenuScene33 PauseOptions " + Rect(320, 100, 640, 520) + " fill=#F0182040 press=\"back\"\n";
    s += "  Text OptionsTitle " + Rect(40, 20, 560, 50) + " text=\"Options\"\n";
    s += "  Text MusicLabel " + Rect(40, 100, 200, 40) + " text=\"Music\"\n";
    s += "  RangeControl MusicLevel " + Rect(260, 100, 320, 40) +
         " range=0,100,100,10 fill=#FF28305A focusfill=#FFE0A030\n";
    s += "  Text EffectsLabel " + Rect(40, 170, 200, 40) + " text=\"Effects\"\n";
    s += "  RangeControl EffectsLevel " + Rect(260, 170, 320, 40) +
         " range=0,100,100,10 fill=#FF28305A focusfill=#FFE0A030\n";
    s += "  Button OptionsBack " + Rect(40, 420, 320, 50) + " text=\"Back\" press=\"back\"\n";
    return s;
}

// The pause menu's team roster (auxiliary scene, MenuScene07): the side's ten
// players in one column. In a match the roster rebuilds each row's hosted
// visual from a row property this framework does not have, so its rows carry
// their presenters themselves and host none.
std::string RosterScene() {
    std::string s = "MenuScene07 Roster " + Rect(160, 20, 960, 680) + " fill=#F0182040 press=\"back\"\n";
    s += "  RangeControl RosterTitle " + Rect(40, 16, 300, 40) + " range=0,0 focusable=0\n";
    s += "  Text TeamCode " + Rect(360, 16, 120, 40) + "\n";
    s += "  Text TeamCodeShadow " + Rect(362, 18, 120, 40) + " shown=0\n";
    s += "  RangeControl TeamName " + Rect(40, 60, 600, 30) + " range=0,0 focusable=0\n";
    s += "  RangeControl TeamNameShadow " + Rect(42, 62, 600, 30) + " range=0,0 focusable=0 shown=0\n";
    s += "  Text TeamValueA " + Rect(800, 16, 120, 40) + " shown=0\n";
    s += "  Text TeamValueB " + Rect(800, 60, 120, 40) + " shown=0\n";
    s += PlayerColumnHeads(74);
    for (int r = 0; r < 10; ++r) s += PlayerRow("Row" + std::to_string(r), 100 + 48 * r, false);
    s += "  Button PlayerCard " + Rect(0, 0, 0, 0) + " shown=0 focusable=0\n";
    s += "  Button RosterBack " + Rect(40, 600, 320, 50) + " text=\"Back\" press=\"back\"\n";
    return s;
}

}  // namespace

std::string RosterSceneFile() { return RosterScene(); }

void WriteRoadScenes(DemoGameWriter& out) {
    out.Put("ui/extras.scn", ExtrasScene(), "the extras menu (MenuScene20), from the main menu's Extras");
    out.Put("ui/destination1.scn", SoundLevelsScene(), "the sound levels (MenuScene33), from Extras");
    out.Put("ui/destination2.scn", AboutScene(),
            "about the demo and its credits (MenuScene21), from Extras' second and third buttons");
    out.Put("ui/online.scn", OnlineScene(),
            "the online menu (MenuScene14), from Online for an online profile");
    out.Put("ui/onlinehub.scn", OnlineHubScene(), "the online hub (MenuScene15), from Online hub");
    out.Put("ui/sel_layout.scn", ScheduleScene(),
            "Season's schedule (MenuScene11), the selection's next scene in the season layout");
    out.Put("ui/matchoptions.scn", MatchOptionsScene("ScheduleMatchOptions"),
            "the match options of a schedule game (MenuScene04), from the schedule");
    out.Put("ui/scheduledone.scn", ScheduleDoneScene(), "the end of a played schedule (MenuScene21B)");
    out.Put("ui/user.scn", PauseScene(), "the in-match pause menu (MenuScene02), opened by Start");
    out.Put("ui/substitution.scn", SubstitutionScene(),
            "the substitutions (MenuScene12), from the pause menu");
    out.Put("ui/pausemore.scn", PauseOptionsScene(), "the pause menu's options (MenuScene33)");
    out.Put("ui/pauseaux.scn", RosterScene(), "the pause menu's team roster (MenuScene07)");
    out.Put("ui/match_side.scn", SubstitutionScene(),
            "a side stop's substitutions (MenuScene12, preselected), opened over the overlay by the match");
}

}  // namespace demo_game
