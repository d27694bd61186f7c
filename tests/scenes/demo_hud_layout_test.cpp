#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>

#include "tools/demo_game/demo_game.h"

namespace {

struct Box {
    int x = 0, y = 0, w = 0, h = 0;
};

// The overlay's top-level panels of the demo's scene file, by identifier.
std::map<std::string, Box> TopLevelPanels() {
    std::map<std::string, Box> panels;
    std::istringstream lines(demo_game::HudSceneFile());
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("  Element ", 0) != 0) continue;
        std::istringstream words(line.substr(10));
        std::string id;
        words >> id;
        const size_t at = line.find(" rect=");
        if (at == std::string::npos) continue;
        Box b;
        if (std::sscanf(line.c_str() + at, " rect=%d,%d,%d,%d", &b.x, &b.y, &b.w, &b.h) == 4) panels[id] = b;
    }
    return panels;
}

bool Overlap(const Box& a, const Box& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// A caption and the substitution boards come at the same moments (a stop,
// a restart): the caption never covers a board, at its tallest (its title and
// five rows of changes) either.
TEST(DemoHudLayout, TheCaptionStaysClearOfTheSubstitutionBoards) {
    const std::map<std::string, Box> panels = TopLevelPanels();
    ASSERT_EQ(panels.count("Message"), 1u);
    const Box caption = panels.at("Message");
    constexpr int kTitleAndFiveRows = 32 + 5 * 28;
    for (const char* id : {"SubHome", "SubAway", "SubFrame"}) {
        SCOPED_TRACE(id);
        ASSERT_EQ(panels.count(id), 1u);
        Box board = panels.at(id);
        if (std::string(id) != "SubFrame") board.h = kTitleAndFiveRows;
        EXPECT_FALSE(Overlap(caption, board));
    }
    EXPECT_LE(caption.x + caption.w, 1280);
    EXPECT_LE(caption.y + caption.h, 720);
}

}  // namespace
