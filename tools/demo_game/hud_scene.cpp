// The in-match overlay's scene file (front_end.scn): every child the overlay
// binds, by the identifiers the title data gives it, laid out for 1280x720.
// Each panel has its show (and resume) animation; a panel is drawn only while
// that animation runs, so the court stays clear between notices. Texts the
// overlay writes with a control text are range controls; texts it writes
// plainly, and the players' pictures, are texts and images.

#include <map>
#include <string>

#include "generated/default/scenes/hud_scene.h"
#include "generated/default/title_data.h"
#include "runtime/text/utf.h"
#include "tools/demo_game/demo_game.h"

namespace demo_game {

namespace {

using title::HudText;
namespace child = title::hud_child;

// A wide text of the title data, as UTF-8; empty when the address holds none.
std::string TitleWideText(uint32_t address) {
    for (const title::TitleDatum* d : title::AllTitleData()) {
        if (d->address == address && d->kind == title::DataKind::WideText)
            return tern::text::Utf16ToUtf8(std::u16string(d->wide));
    }
    return {};
}

std::string Id(uint32_t i) { return TitleWideText(title::HudChildIdAddress(i)); }
std::string Name(HudText text) { return TitleWideText(title::HudTextAddress(text)); }

std::string Rect(int x, int y, int w, int h) {
    return " rect=" + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(w) + "," +
           std::to_string(h);
}

// A panel's timeline: its show animation from frame 1 to `length`, the resume
// animation over its second half, and drawn from the first frame to the one
// before the last (frame 0 is the panel at rest, the last one after its show).
std::string Timeline(HudText show, int length, HudText resume = HudText::kCount) {
    std::string s = " timeline=" + std::to_string(length + 1) + " frames=" + Name(show) + ":1," + Name(show) +
                    "_end:" + std::to_string(length);
    if (resume != HudText::kCount)
        s += "," + Name(resume) + ":" + std::to_string(length / 2) + "," + Name(resume) +
             "_end:" + std::to_string(length);
    return s + " showframes=1," + std::to_string(length - 1);
}

constexpr int kSecond = 60;  // timeline frames
constexpr const char* kPanelFill = " fill=#E0182040";

class HudWriter {
  public:
    std::string out = "HudScene FrontEnd" + Rect(0, 0, 1280, 720) + "\n";
    // Where a panel's elements go: the panel's children, or a row's.
    std::string indent = "    ";

    void Panel(uint32_t i, int x, int y, int w, int h, const std::string& timeline) {
        out += "  Element " + Id(i) + Rect(x, y, w, h) + kPanelFill + timeline + "\n";
    }
    // A text the overlay sets with a control text.
    void Control(uint32_t i, int x, int y, int w, int h, bool shown = true) {
        out += indent + "RangeControl " + Id(i) + Rect(x, y, w, h) + " focusable=0" +
               (shown ? "" : " shown=0") + "\n";
    }
    // A text the overlay sets plainly.
    void Text(uint32_t i, int x, int y, int w, int h, bool shown = true) {
        out += indent + "Text " + Id(i) + Rect(x, y, w, h) + (shown ? "" : " shown=0") + "\n";
    }
    // A player's picture, which the overlay names by the player.
    void Picture(uint32_t i, int x, int y, int w, int h) {
        out += indent + "Image " + Id(i) + Rect(x, y, w, h) + " fill=#FF303860 folder=\"" +
               kPlayerPictureFolder + "\"\n";
    }
    // A fixed caption of the scene's own.
    void Caption(const std::string& id, const std::string& text, int x, int y, int w, int h) {
        out += indent + "Text " + id + Rect(x, y, w, h) + " text=\"" + text + "\"\n";
    }
};

// The scorer's notice, one per side: team, player, the points just scored and
// the scorer's points, rebounds and assists in the match.
void ScoringPanels(HudWriter& w) {
    using namespace child;
    for (uint32_t side = 0; side < 2; ++side) {
        const std::string sfx = side == 0 ? "Home" : "Away";
        w.Panel(kScoringPanel + side, side == 0 ? 40 : 700, 560, 540, 130,
                Timeline(HudText::kScoringShow, 4 * kSecond, HudText::kScoringResume));
        w.Text(kScoringTeam1 + side, 100, 8, 300, 28);
        w.Text(kScoringTeam2 + side, 100, 8, 300, 28, false);
        w.Text(kScoringTeam3 + side, 100, 8, 300, 28, false);
        w.Picture(kScoringPicture + side, 10, 10, 80, 80);
        w.Control(kScoringPlayerName + side, 100, 40, 300, 28);
        w.Control(kScoringAmount + 2 * side, 410, 40, 120, 28);
        w.Control(kScoringAmount + 2 * side + 1, 410, 40, 120, 28, false);
        const char* labels[] = {"Points", "Rebounds", "Assists"};
        for (uint32_t v = 0; v < 3; ++v) {
            const int x = 100 + int(v) * 140;
            w.Caption("Score" + sfx + "Label" + std::to_string(v + 1), labels[v], x, 90, 90, 24);
            w.Control(kScoringValue1 + 2 * v + side, x + 95, 90, 40, 24);
        }
    }
}

// The substitution boards: one per side below the court's middle, above the
// scorer notices, with the shared frame as a caption above them. A row is
// one line: the two players of a change, each with picture, names and
// number. Rows rest hidden and the fill shows the rows it fills, so a board
// is as tall as the changes it lists.
void Boards(HudWriter& w) {
    using namespace child;
    const std::string timeline = Timeline(HudText::kBoardShow, 5 * kSecond, HudText::kBoardResume);
    w.Panel(kBoardFrame, 540, 306, 200, 30, timeline);
    w.Caption("SubFrameCaption", "Substitutions", 10, 2, 180, 26);
    for (uint32_t side = 0; side < 2; ++side) {
        const uint32_t board = side == 0 ? kBoard0 : kBoard1;
        // The board itself is its title line; its rows hang below it.
        w.Panel(board, side == 0 ? 40 : 700, 340, 540, 32, timeline);
        w.Text(kBoardTitle + side, 10, 2, 400, 26);
        for (uint32_t row = 0; row < 5; ++row) {
            const int y = 32 + int(row) * 28;
            w.out += "    Element " + Id(board + 1 + row) + Rect(0, y, 540, 28) + kPanelFill + " shown=0\n";
            w.indent = "      ";
            for (uint32_t p = 0; p < 2; ++p) {
                const int x = 10 + int(p) * 270;
                const uint32_t names = kRowNames + 40 * side + 8 * row + 4 * p;
                const uint32_t numbers = kRowNumbers + 20 * side + 4 * row + 2 * p;
                w.Picture(kRowPictures + 10 * side + 2 * row + p, x, 2, 24, 24);
                w.Control(names, x + 30, 0, 80, 26);
                w.Control(names + 1, x + 30, 0, 80, 26, false);
                w.Control(names + 2, x + 112, 0, 100, 26);
                w.Control(names + 3, x + 112, 0, 100, 26, false);
                w.Control(numbers, x + 214, 0, 40, 26);
                w.Control(numbers + 1, x + 214, 0, 40, 26, false);
            }
            w.Text(kRowTeams + 10 * side + 2 * row, 10, 0, 200, 26, false);
            w.Text(kRowTeams + 10 * side + 2 * row + 1, 280, 0, 200, 26, false);
            w.indent = "    ";
        }
    }
}

// A side's call of a play or a defence: heading and detail.
void OptionPanels(HudWriter& w) {
    using namespace child;
    for (uint32_t side = 0; side < 2; ++side) {
        const uint32_t panel = side == 0 ? kOptionPanel0 : kOptionPanel1;
        w.Panel(panel, side == 0 ? 40 : 900, 120, 340, 80,
                Timeline(HudText::kOptionShow, 3 * kSecond, HudText::kOptionResume));
        w.Control(panel + 3, 10, 6, 320, 28);
        w.Control(panel + 4, 10, 6, 320, 28, false);
        w.Control(panel + 1, 10, 40, 320, 28);
        w.Control(panel + 2, 10, 40, 320, 28, false);
    }
}

void SideValueAndReport(HudWriter& w) {
    using namespace child;
    w.Panel(kSideValuePanel, 490, 120, 300, 80,
            Timeline(HudText::kSideValueShow, 3 * kSecond, HudText::kSideValueResume));
    w.Text(kSideValueTeam1, 10, 6, 280, 28);
    w.Text(kSideValueTeam3, 10, 6, 280, 28, false);
    w.Control(kSideValueNumber, 10, 40, 80, 28);
    w.Control(kSideValueNumber + 1, 10, 40, 80, 28, false);

    w.Panel(kReportPanel, 880, 220, 360, 200,
            Timeline(HudText::kReportShow, 4 * kSecond, HudText::kReportResume));
    w.Picture(kReportPicture, 10, 10, 80, 80);
    w.Text(kReportTeam, 100, 8, 250, 28);
    w.Control(kReportName, 100, 40, 250, 28);
    w.Control(kReportKind, 10, 100, 340, 28);
    w.Control(kReportKind + 1, 10, 100, 340, 28, false);
    w.Control(kReportValueA, 10, 140, 60, 28);
    w.Control(kReportValueB, 80, 140, 60, 28);
    w.Control(kReportLow, 150, 140, 90, 28);
    w.Control(kReportHigh, 250, 140, 90, 28);
}

// The team event notices, the match-up at a period's start and the named messages.
void EventsMatchupAndMessage(HudWriter& w) {
    using namespace child;
    for (uint32_t side = 0; side < 2; ++side) {
        w.Panel(kEventPanel + side, side == 0 ? 40 : 900, 30, 340, 50, Timeline(HudText::kEventShow, 3 * kSecond));
        w.Text(kEventText + side, 10, 10, 320, 30);
    }
    // Between the two team event notices at the top.
    w.Panel(kMatchupPanel, 390, 20, 500, 90, Timeline(HudText::kMatchupShow, 5 * kSecond));
    w.Text(child::kMatchupSide1Format1, 20, 10, 460, 30);
    w.Text(child::kMatchupSide0Format2, 20, 48, 460, 30);
    w.Text(child::kMatchupSide1Format3, 20, 48, 220, 26, false);
    w.Text(child::kMatchupSide0Format3, 260, 48, 220, 26, false);
    // A caption ("Violation", "Too long in the back half") in the band between
    // the option panels and the substitution boards' frame, left of the player
    // report: it shares its moment with a board and must not cover it.
    w.Panel(kMessagePanel, 300, 228, 560, 60, Timeline(HudText::kMessageShow, 4 * kSecond));
    w.Control(kMessageText, 20, 14, 520, 32);
    w.Control(kMessageText + 1, 20, 14, 520, 32, false);
}

}  // namespace

std::string HudSceneFile() {
    HudWriter w;
    ScoringPanels(w);
    Boards(w);
    OptionPanels(w);
    SideValueAndReport(w);
    EventsMatchupAndMessage(w);
    return w.out;
}

}  // namespace demo_game
