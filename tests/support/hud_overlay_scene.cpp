/*
 * Generates the text of an overlay scene from the title's own identifier and frame-name tables, so
 * the names match those the overlay code looks up. HudOverlaySceneFile first collects the timeline
 * attributes of the panels by child index. It then walks the child indices in order and writes a
 * line for each, its kind chosen by that index.
 */
#include "tests/support/hud_overlay_scene.h"

#include <map>

#include "generated/default/scenes/hud_scene.h"
#include "runtime/memory/guest_text.h"
#include "runtime/text/utf.h"

namespace test {

namespace {

using title::HudText;
namespace child = title::hud_child;

constexpr size_t kHudTextLimit = 31;

std::string TextAt(uint32_t address) {
    return tern::text::Utf16ToUtf8(tern::memory::ReadGuestWide(address, kHudTextLimit));
}

// The show animation spans frames 0 to 9 and the resume animation 10 to 19. For texts S and R the
// result is " timeline=20 frames=S:0,S_end:9,R:10,R_end:19"; the leading space separates it from
// the identifier it is appended to.
std::string Frames(HudText show, HudText resume) {
    const std::string s = TextAt(title::HudTextAddress(show));
    const std::string r = TextAt(title::HudTextAddress(resume));
    return " timeline=20 frames=" + s + ":0," + s + "_end:9," + r + ":10," + r + "_end:19";
}

}  // namespace

std::string HudChildId(uint32_t i) { return TextAt(title::HudChildIdAddress(i)); }

std::string HudOverlaySceneFile() {
    std::map<uint32_t, std::string> panels;
    // The two sides' panels have neighbouring indices, so adding the side to the first index
    // reaches both.
    for (uint32_t side = 0; side < 2; ++side) {
        panels[child::kScoringPanel + side] = Frames(HudText::kScoringShow, HudText::kScoringResume);
        panels[child::kEventPanel + side] = Frames(HudText::kEventShow, HudText::kEventResume);
    }
    panels[child::kOptionPanel0] = panels[child::kOptionPanel1] =
        Frames(HudText::kOptionShow, HudText::kOptionResume);
    panels[child::kBoard0] = panels[child::kBoard1] = panels[child::kBoardFrame] =
        Frames(HudText::kBoardShow, HudText::kBoardResume);
    panels[child::kSideValuePanel] = Frames(HudText::kSideValueShow, HudText::kSideValueResume);
    panels[child::kReportPanel] = Frames(HudText::kReportShow, HudText::kReportResume);
    // The matchup and message panels get a show animation without a resume one, hence ten frames
    // instead of twenty.
    const std::string matchup = TextAt(title::HudTextAddress(HudText::kMatchupShow));
    panels[child::kMatchupPanel] = " timeline=10 frames=" + matchup + ":0," + matchup + "_end:9";
    const std::string message = TextAt(title::HudTextAddress(HudText::kMessageShow));
    panels[child::kMessagePanel] = " timeline=10 frames=" + message + ":0," + message + "_end:9";

    auto plain_text = [](uint32_t i) {
        return (i >= 2 && i <= 3) || (i >= 10 && i <= 11) || (i >= 18 && i <= 23) || (i >= 37 && i <= 56) ||
               (i >= 177 && i <= 196) || i == 210 || i == 211 || i == 217 || i == 218 || i == 224 ||
               i == 225 || (i >= 227 && i <= 230);
    };
    std::string file = "HudScene overlay rect=0,0,1280,720\n";
    for (uint32_t i = 0; i < title::kHudChildCount; ++i) {
        std::string line = "  ";
        // The panel test comes first, so an index in the map becomes an Element even if plain_text
        // would accept it. Testing with count also keeps operator[] from adding empty entries for
        // other children.
        if (panels.count(i))
            line += "Element " + HudChildId(i) + panels[i];
        else if (plain_text(i))
            line += "Text " + HudChildId(i);
        else
            line += "RangeControl " + HudChildId(i) + " range=0,10 focusable=0";
        file += line + "\n";
    }
    return file;
}

}  // namespace test
