// The in-match pause's pages as a player meets them, with the real game and
// keys (see title_road.h): the team roster shows the side's ten players, the
// substitutions show them too; a player chosen on court and one chosen on the
// bench change places on the page, and once the match commits the lineup at
// its next stop the bench player is on court.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "tests/host/keltalvane_process.h"
#include "tests/host/title_road.h"
#include "tests/support/screen_pixel.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A rectangle of the 1280x720 layout.
struct Box {
    int x, y, w, h;
};

// The name presenter of a player row whose top is at `top` (the pages put
// their rows at x 200 of the layout, the name 80 to the right).
Box NameOfRowAt(int top) { return {280, top + 10, 420, 20}; }
// The mark the substitutions show on the chosen player's row.
Box MarkOfRowAt(int top) { return {200, top + 4, 12, 32}; }

// Rows' tops: the roster's ten, the substitutions' five on court and five on the bench.
int RosterRowTop(int r) { return 120 + 48 * r; }
int OnCourtRowTop(int r) { return 120 + 44 * r; }
int BenchRowTop(int r) { return 376 + 44 * r; }

class PausePagesWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!test::TitleRoad::CanDrive()) GTEST_SKIP() << "needs xdotool (scripts/install-deps)";
        road_ = std::make_unique<test::TitleRoad>(dir_.path());
    }

    // With KEL_ROAD_SHOTS naming a folder, the window's picture is kept there
    // under `name` (for looking at a road; the test does not read it).
    void Shot(const std::string& name) {
        const char* folder = std::getenv("KEL_ROAD_SHOTS");
        if (!folder || !*folder) return;
        road_->Screenshot(fs::path(folder) / (name + ".png"));
    }

    // The box's pixels, row by row; empty when the window cannot be read.
    std::vector<test::Pixel> Area(const Box& b) {
        int wx = 0, wy = 0, ww = 0, wh = 0;
        std::vector<test::Pixel> area;
        if (!test::WindowScreenRect(road_->window(), wx, wy, ww, wh) || ww <= 0 || wh <= 0) return area;
        const int x = b.x * ww / 1280, y = b.y * wh / 720;
        const int w = b.w * ww / 1280, h = b.h * wh / 720;
        if (!test::WindowArea(road_->window(), x, y, w, h, area) || area.size() != size_t(w * h))
            area.clear();
        return area;
    }

    // Where the box shows text: its white pixels (the texts' colour; no fill is white).
    std::vector<bool> TextMask(const Box& b) {
        std::vector<bool> mask;
        for (const test::Pixel& p : Area(b)) mask.push_back(p.r > 230 && p.g > 230 && p.b > 230);
        return mask;
    }
    static size_t Lit(const std::vector<bool>& mask) {
        size_t n = 0;
        for (bool on : mask) n += on;
        return n;
    }
    // Two masks alike: the same text, whatever the fill behind its edges.
    static bool SameText(const std::vector<bool>& a, const std::vector<bool>& b) {
        if (a.size() != b.size() || a.empty()) return false;
        size_t both = 0, either = 0;
        for (size_t i = 0; i < a.size(); ++i) {
            both += a[i] && b[i];
            either += a[i] || b[i];
        }
        return either > 0 && double(both) >= 0.9 * double(either);
    }

    // Polls `seen` until it holds or `limit` passes.
    bool Until(const std::function<bool()>& seen, std::chrono::seconds limit = 20s) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!seen()) {
            if (std::chrono::steady_clock::now() > end || !road_->process().Running()) return false;
            std::this_thread::sleep_for(100ms);
        }
        return true;
    }

    // Every row at these tops shows a name.
    bool NamesShown(const std::vector<int>& tops) {
        for (int top : tops) {
            if (Lit(TextMask(NameOfRowAt(top))) < 20) return false;
        }
        return true;
    }

    test::TempDir dir_;
    std::unique_ptr<test::TitleRoad> road_;
};

TEST_F(PausePagesWindowTest, TheRosterAndTheSubstitutionsShowThePlayersAndASwapReachesTheCourt) {
    road_->Start();
    road_->PlayVersusIntoTheMatch();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(road_->Expect("first period", "period 1 begins, score 0-0", 120s)) << road_->Log();
    ASSERT_TRUE(road_->PauseWithStart()) << road_->Log();

    // The team roster: ten rows, each with its player's name.
    ASSERT_TRUE(road_->PressUntilFocus("Down", "Button PauseAux", 6)) << road_->Log();
    road_->Press("space");
    ASSERT_TRUE(road_->Expect("roster", "game:\\ui\\pauseaux.scn: scene opened, root MenuScene07"))
        << road_->Log();
    std::vector<int> roster;
    for (int r = 0; r < 10; ++r) roster.push_back(RosterRowTop(r));
    EXPECT_TRUE(Until([&] { return NamesShown(roster); })) << "a roster row without its player's name";
    Shot("roster");
    EXPECT_NE(road_->Press("BackSpace").find("focus on Button PauseAux"), std::string::npos)
        << "back in the pause";

    // The substitutions: the five on court and the five on the bench.
    ASSERT_TRUE(road_->PressUntilFocus("Up", "Button PauseSubstitutions", 4)) << road_->Log();
    road_->Press("space");
    ASSERT_TRUE(road_->Expect("substitutions", "game:\\ui\\substitution.scn: scene opened, root MenuScene12"))
        << road_->Log();
    std::vector<int> rows;
    for (int r = 0; r < 5; ++r) rows.push_back(OnCourtRowTop(r));
    for (int r = 0; r < 5; ++r) rows.push_back(BenchRowTop(r));
    ASSERT_TRUE(Until([&] { return NamesShown(rows); })) << "a substitution row without its player's name";
    const std::vector<bool> starter = TextMask(NameOfRowAt(OnCourtRowTop(0)));
    const std::vector<bool> bench = TextMask(NameOfRowAt(BenchRowTop(0)));
    ASSERT_FALSE(SameText(starter, bench)) << "two players of one name";
    Shot("substitutions");

    // A, on the first player on court: he is marked, and the focus goes to the bench row beside him.
    EXPECT_NE(road_->Press("space").find("focus on MenuScene16 SubBench0"), std::string::npos);
    const auto marked = [&] {
        size_t green = 0;
        for (const test::Pixel& p : Area(MarkOfRowAt(OnCourtRowTop(0))))
            green += p.g > 150 && p.r < 120 && p.b < 140;
        return green > 20;
    };
    EXPECT_TRUE(Until(marked)) << "the chosen player is not marked";
    Shot("substitutions-chosen");

    // A on the bench player: the two change places on the page; the focus goes back on court.
    EXPECT_NE(road_->Press("space").find("focus on MenuScene16 SubRow0"), std::string::npos);
    EXPECT_TRUE(Until([&] {
        return SameText(TextMask(NameOfRowAt(OnCourtRowTop(0))), bench) &&
               SameText(TextMask(NameOfRowAt(BenchRowTop(0))), starter);
    })) << "the swap does not show";
    EXPECT_TRUE(Until([&] { return !marked(); })) << "the mark stays after the swap";
    Shot("swap");

    // Back to the pause, back to the match: at its next stop the match puts
    // the bench player (roster slot 5) on court in the first position.
    road_->Press("BackSpace");
    road_->Press("BackSpace");
    ASSERT_TRUE(road_->Expect("lineup committed", "lineups on court: ", 300s)) << road_->Log();
    const std::string log = road_->Log();
    const size_t at = log.rfind("lineups on court: ", road_->taken());
    const std::string line = log.substr(at, log.find('\n', at) - at);
    EXPECT_NE(line.find(" 5 1 2 3 4"), std::string::npos) << line;
    Shot("swap-on-court");

    ASSERT_TRUE(test::RequestWindowClose(road_->window()));
    road_->process().Wait(30s);
    road_->ExpectCleanLog();
}

}  // namespace
