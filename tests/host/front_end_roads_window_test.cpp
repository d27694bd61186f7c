// Every road of the front end walked as a player would, with the real game
// and keys (see title_road.h): each main-menu entry reaches its screens and
// comes back to the main menu, B and Back go back where the title leaves
// them to the framework, and a score summary continued at any moment lets
// the match go on to its result.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "tests/host/title_road.h"
#include "tests/support/screen_pixel.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_until.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class FrontEndRoadsWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!test::TitleRoad::CanDrive()) GTEST_SKIP() << "needs xdotool (scripts/install-deps)";
        road_ = std::make_unique<test::TitleRoad>(dir_.path());
    }

    void Shot(const std::string& name) { road_->KeepShot(name); }

    // From the main menu, the focus moved to `button` and pressed.
    void Choose(const std::string& button) {
        ASSERT_TRUE(road_->PressUntilFocus("Down", "Button " + button, 8)) << road_->Log();
        road_->Press("space");
    }

    void BackToTheMainMenu(const std::string& key, const std::string& button) {
        EXPECT_NE(road_->Press(key).find("focus on Button " + button), std::string::npos)
            << "back on the main menu's " << button;
    }

    // Waits until the score summary shows, focus on its continue button: the
    // orange of the focused button across its middle with the summary's dark
    // panel on its left, its right and above it (the court alone can show an
    // orange patch where the button goes). The log comes to the file up to a
    // second late, the picture at once.
    bool SummaryOnScreen(std::chrono::seconds limit) {
        // The button and the panel round it, in the 1280x720 layout.
        constexpr int kLeft = 460, kTop = 466, kRight = 820, kBottom = 516;
        auto focused = [](const test::Pixel& p) { return p.r > 200 && p.g > 130 && p.g < 190 && p.b < 100; };
        auto panel = [](const test::Pixel& p) {
            return std::abs(p.r - 0x18) < 16 && std::abs(p.g - 0x20) < 16 && std::abs(p.b - 0x40) < 16;
        };
        const test::Area button{kLeft, kTop, kRight - kLeft, kBottom - kTop};
        return road_->Shows(button, limit, [&](const test::Capture& area) {
            auto at = [&](int lx, int ly) { return road_->At(area, button, lx, ly); };
            return focused(at(500, 510)) && focused(at(640, 510)) && focused(at(780, 510)) &&
                   panel(at(470, 510)) && panel(at(810, 510)) && panel(at(640, 470));
        });
    }

    // When the n-th summary opened and the first A after it, by the game's own
    // clock (its log's time stamps), with what the match did in between.
    std::string MeasuredContinue(size_t n, bool final_summary) {
        const std::string log = road_->Log();
        size_t at = 0;
        for (size_t i = 0; i < n; ++i) at = log.find("overlay_side.scn: scene opened", i == 0 ? 0 : at + 1);
        const size_t key = log.find("key 0x5800 flags 1", at);
        const size_t hold = log.find("the match waits for the front end", at);
        if (at == std::string::npos || key == std::string::npos) return "summary " + std::to_string(n);
        auto stamp = [&](size_t where) {
            const size_t line = log.rfind('\n', where) + 1;
            const std::string t = log.substr(line + 12, 12);  // hh:mm:ss.mmm
            return ((std::stoi(t.substr(0, 2)) * 60 + std::stoi(t.substr(3, 2))) * 60 +
                    std::stoi(t.substr(6, 2))) *
                       1000 +
                   std::stoi(t.substr(9, 3));
        };
        const std::string when = final_summary                             ? "the final summary"
                                 : hold != std::string::npos && hold < key ? "after the period-start hold"
                                                                           : "within the period-start hold";
        return "summary " + std::to_string(n) + ": continued " + std::to_string(stamp(key) - stamp(at)) +
               " ms after it opened, " + when;
    }

    // Whether an A reached the title after the last summary opened, waiting
    // up to `limit` for the log.
    bool KeyAfterTheLastSummary(std::chrono::seconds limit) {
        return test::WaitUntil(
            [&] {
                const std::string log = road_->Log();
                const size_t summary = log.rfind("overlay_side.scn: scene opened");
                return summary != std::string::npos &&
                       log.find("key 0x5800 flags 1", summary) != std::string::npos;
            },
            limit);
    }

    // Play went on after a summary: the match logs a step of play after the A
    // that continued it (the summary opened at the last line taken).
    bool PlayGoesOn(std::chrono::seconds limit) {
        bool went_on = false;
        test::WaitUntil(
            [&] {
                const std::string log = road_->Log();
                const size_t key = log.find("key 0x5800 flags 1", road_->taken());
                went_on = key != std::string::npos && log.find("] step ", key) != std::string::npos;
                return went_on || !road_->process().Running();
            },
            limit);
        return went_on;
    }

    // The length, in pixels of the 1280x720 layout, of a value control's bar
    // along the row at (x, y) over the width w: the light fill it draws for
    // its value.
    static int BarLength(const test::Capture& row, int w) {
        if (row.empty()) return -1;
        int lit = 0;
        for (const test::Pixel& p : row) lit += p.r > 190 && p.g > 200 && p.b > 220;
        return lit * w / int(row.size());
    }

    // Waits until the bar's length is `expected` (within a few pixels).
    bool BarComesTo(int x, int y, int w, int expected) {
        int now = -1;
        road_->Shows({x, y, w, 1}, 20s, [&](const test::Capture& row) {
            now = BarLength(row, w);
            return std::abs(now - expected) <= 6;
        });
        std::cout << "[road] bar at " << y << ": " << now << " px (" << expected << " expected)\n";
        return std::abs(now - expected) <= 6;
    }

    void Quit() {
        ASSERT_TRUE(test::RequestWindowClose(road_->window()));
        road_->process().Wait(30s);
        road_->ExpectCleanLog();
    }

    // Bright pixels (text) in an area of the 1280x720 layout; -1 when no
    // picture could be taken.
    int InkIn(int x, int y, int w, int h) {
        int wx = 0, wy = 0, ww = 0, wh = 0;
        if (!test::WindowScreenRect(road_->window(), wx, wy, ww, wh) || ww <= 0 || wh <= 0) return -1;
        std::vector<test::Pixel> area;
        const int ax = x * ww / 1280, ay = y * wh / 720, aw = w * ww / 1280, ah = h * wh / 720;
        if (!test::WindowArea(road_->window(), ax, ay, aw, ah, area)) return -1;
        int ink = 0;
        for (const test::Pixel& p : area) ink += p.r > 200 && p.g > 200 && p.b > 200;
        return ink;
    }

    // Waits until the area shows text (or, with `ink` false, none).
    bool InkComes(int x, int y, int w, int h, bool ink, const std::string& what) {
        const auto end = std::chrono::steady_clock::now() + 20s;
        int now = InkIn(x, y, w, h);
        while ((now > 0) != ink && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(100ms);
            now = InkIn(x, y, w, h);
        }
        std::cout << "[road] " << what << ": " << now << " bright pixels\n";
        return (now > 0) == ink;
    }

    // Presses A until the log shows `text` (a press that lands while a scene
    // goes is lost as a person's would be), at most `limit` times.
    bool PressAUntil(const std::string& text, int limit) {
        const size_t before = test::TitleRoad::Count(road_->Log(), text);
        for (int i = 0; i < limit; ++i) {
            road_->Press("space");
            const auto end = std::chrono::steady_clock::now() + 3s;
            while (std::chrono::steady_clock::now() < end) {
                if (test::TitleRoad::Count(road_->Log(), text) > before) return road_->Expect(text, text);
                std::this_thread::sleep_for(100ms);
            }
        }
        return false;
    }

    test::TempDir dir_;
    std::unique_ptr<test::TitleRoad> road_;
};

TEST_F(FrontEndRoadsWindowTest, ExtrasOpensBothDestinationsAndBackspaceComesBackEachTime) {
    road_->Start();
    Shot("0-main-menu");
    Choose("Extras");
    ASSERT_TRUE(road_->Expect("extras", "game:\\ui\\extras.scn: scene opened, root MenuScene20"))
        << road_->Log();
    Shot("extras");
    road_->Press("space");
    ASSERT_TRUE(road_->Expect("sound levels", "game:\\ui\\destination1.scn: scene opened, root MenuScene33"))
        << road_->Log();
    Shot("extras-sound-levels");
    // Left lowers the music level a step at a time; the bar follows, and the
    // level the scene set is the one it shows when it opens again.
    constexpr int kTrackX = 406, kMusicY = 190, kTrackW = 388;
    ASSERT_TRUE(BarComesTo(kTrackX, kMusicY, kTrackW, kTrackW)) << "the music level starts full";
    for (int step = 0; step < 3; ++step)
        EXPECT_NE(road_->Press("Left").find("focus on RangeControl MusicLevel"), std::string::npos);
    EXPECT_TRUE(BarComesTo(kTrackX, kMusicY, kTrackW, kTrackW * 7 / 10)) << "three steps of a tenth down";
    Shot("extras-sound-levels-changed");
    EXPECT_NE(road_->Press("BackSpace").find("focus on Button First"), std::string::npos) << "back in Extras";
    road_->Press("space");
    ASSERT_TRUE(
        road_->Expect("sound levels again", "game:\\ui\\destination1.scn: scene opened, root MenuScene33"))
        << road_->Log();
    EXPECT_TRUE(BarComesTo(kTrackX, kMusicY, kTrackW, kTrackW * 7 / 10)) << "the level was kept";
    EXPECT_NE(road_->Press("Right").find("focus on RangeControl MusicLevel"), std::string::npos);
    EXPECT_TRUE(BarComesTo(kTrackX, kMusicY, kTrackW, kTrackW * 8 / 10)) << "Right raises it";
    EXPECT_NE(road_->Press("BackSpace").find("focus on Button First"), std::string::npos) << "back in Extras";
    // Credits and About the demo open the same page, which is about both.
    for (const char* button : {"Second", "Third"}) {
        SCOPED_TRACE(button);
        ASSERT_TRUE(road_->PressUntilFocus("Down", std::string("Button ") + button, 3));
        road_->Press("space");
        ASSERT_TRUE(road_->Expect("about", "game:\\ui\\destination2.scn: scene opened, root MenuScene21"))
            << road_->Log();
        Shot(std::string("extras-about-from-") + button);
        ASSERT_TRUE(road_->PressUntilFocus("Down", "Button Back", 3));
        EXPECT_NE(road_->Press("space").find(std::string("focus on Button ") + button), std::string::npos)
            << "back in Extras";
    }
    BackToTheMainMenu("BackSpace", "Extras");
    Quit();
}

// Online and Online hub ask the platform to sign a profile in to the online
// service, Achievements for the platform's achievements list; this platform
// has neither, and says so on a screen of its own that A and B close, back on
// the main menu.
struct PlatformScreenRoad {
    const char* button;
    const char* screen;  // the start of what the screen says
    const char* shot;
};

class FrontEndPlatformScreenRoads : public FrontEndRoadsWindowTest,
                                    public ::testing::WithParamInterface<PlatformScreenRoad> {};

TEST_P(FrontEndPlatformScreenRoads, EndsInAVisibleNoticeThatLeadsBackToTheMainMenu) {
    const PlatformScreenRoad& road = GetParam();
    road_->Start();
    Choose(road.button);
    ASSERT_TRUE(road_->Expect("platform screen", std::string("system screen: ") + road.screen))
        << road_->Log();
    Shot(road.shot);
    road_->Tap("space");
    ASSERT_TRUE(road_->Expect("closed", "system screen closed")) << road_->Log();
    EXPECT_NE(road_->Press("Up").find("focus on Button "), std::string::npos) << "the menu answers again";
    EXPECT_NE(road_->Press("Down").find(std::string("focus on Button ") + road.button), std::string::npos);
    // Once more, closed with Backspace this time.
    road_->Press("space");
    ASSERT_TRUE(road_->Expect("platform screen again", "system screen: ")) << road_->Log();
    road_->Tap("BackSpace");
    ASSERT_TRUE(road_->Expect("closed again", "system screen closed")) << road_->Log();
    Quit();
}

INSTANTIATE_TEST_SUITE_P(
    Entries, FrontEndPlatformScreenRoads,
    ::testing::Values(PlatformScreenRoad{"Online", "Signing in is not available", "online"},
                      PlatformScreenRoad{"Achievements", "The achievements list is not available",
                                         "achievements"},
                      PlatformScreenRoad{"OnlineHub", "Signing in is not available", "online-hub"}),
    [](const auto& info) { return std::string(info.param.button); });

TEST_F(FrontEndRoadsWindowTest, TheQuitQuestionOpensOnNoAndBackspaceCancelsIt) {
    road_->Start();
    Choose("Quit");
    ASSERT_TRUE(road_->Expect("quit question", "game:\\ui\\message.scn: scene opened, root MenuScene08"))
        << road_->Log();
    Shot("quit");
    EXPECT_NE(road_->Press("Up").find("focus on Button ButtonB"), std::string::npos)
        << "the focus starts on No";
    BackToTheMainMenu("BackSpace", "Quit");
    Quit();
}

TEST_F(FrontEndRoadsWindowTest, PlayVersusGoesBackFromTheSelectionToTheMainMenu) {
    road_->Start();
    road_->Press("space");
    ASSERT_TRUE(road_->Expect("team selection", "game:\\ui\\selection.scn: scene opened, root MenuScene06"))
        << road_->Log();
    Shot("play-versus");
    BackToTheMainMenu("BackSpace", "PlayVersus");
    Quit();
}

// Season: the selection in its season layout opens with a notice over the
// grid that has the focus; once it is closed the player picks a team and the
// schedule of that team opens; B goes back to the selection and from there to
// the main menu.
TEST_F(FrontEndRoadsWindowTest, SeasonShowsTheScheduleOfTheChosenTeamAndGoesBackToTheMainMenu) {
    road_->Start();
    Choose("PlaySeason");
    ASSERT_TRUE(road_->Expect("season selection", "game:\\ui\\selection.scn: scene opened, root MenuScene06"))
        << road_->Log();
    ASSERT_TRUE(road_->Expect("season notice", "game:\\ui\\message.scn: scene opened, root MenuScene08"))
        << road_->Log();
    Shot("season");
    EXPECT_NE(road_->Press("Down").find("focus on Button ButtonA"), std::string::npos)
        << "the notice has the focus";
    EXPECT_NE(road_->Press("space").find("focus on MenuScene05 ItemHAW"), std::string::npos)
        << "back on the grid";
    ASSERT_TRUE(road_->PressUntilFocus("Down", "Button BtnSelect", 8)) << road_->Log();
    road_->Press("space");
    road_->Press("space");
    ASSERT_TRUE(road_->Expect("schedule", "game:\\ui\\sel_layout.scn: scene opened, root MenuScene11"))
        << road_->Log();
    Shot("season-schedule");
    EXPECT_NE(road_->Press("BackSpace").find("focus on MenuScene05 "), std::string::npos)
        << "back in the selection";
    // B lets go of the team chosen; with nothing chosen it goes back.
    EXPECT_NE(road_->Press("BackSpace").find("focus on MenuScene05 "), std::string::npos)
        << "the choice let go";
    BackToTheMainMenu("BackSpace", "PlaySeason");
    Quit();
}

// Season to its first match: the chosen team's next game is picked in its
// schedule, its match options confirmed, and the match begins; quit from the
// pause, it leads back to the schedule it was picked from, and from there
// back to the main menu.
TEST_F(FrontEndRoadsWindowTest, SeasonReachesTheFirstGameOfTheChosenTeamsSchedule) {
    road_->Start({"--paint_title_draws=false"});
    Choose("PlaySeason");
    ASSERT_TRUE(road_->Expect("season notice", "game:\\ui\\message.scn: scene opened, root MenuScene08"))
        << road_->Log();
    road_->Press("space");
    ASSERT_TRUE(road_->PressUntilFocus("Down", "Button BtnSelect", 8)) << road_->Log();
    road_->Press("space");
    road_->Press("space");
    ASSERT_TRUE(road_->Expect("schedule", "game:\\ui\\sel_layout.scn: scene opened, root MenuScene11"))
        << road_->Log();
    EXPECT_NE(road_->Press("Down").find("focus on MenuScene13 ScheduleList"), std::string::npos);
    EXPECT_NE(road_->Press("Up").find("focus on MenuScene13 ScheduleList"), std::string::npos)
        << "back on the next game";
    road_->Press("space");
    ASSERT_TRUE(road_->Expect("match options", "game:\\ui\\matchoptions.scn: scene opened, root MenuScene04"))
        << road_->Log();
    ASSERT_TRUE(road_->Expect("options focus", "focus on Button OptConfirm")) << road_->Log();
    Shot("season-match-options");
    road_->Press("space");
    ASSERT_TRUE(road_->Expect("match loading", "loading the match")) << road_->Log();
    ASSERT_TRUE(road_->Expect("match loaded", "match loaded", 60s)) << road_->Log();
    ASSERT_TRUE(road_->Expect("first period", "period 1 begins, score 0-0", 120s)) << road_->Log();
    Shot("season-match");
    // Left from the pause, the season match ends.
    ASSERT_TRUE(road_->PauseWithStart()) << road_->Log();
    Shot("season-pause");
    ASSERT_TRUE(road_->PressUntilFocus("Down", "Button PauseQuit", 6)) << road_->Log();
    road_->Press("space");
    ASSERT_TRUE(road_->Expect("quit question", "game:\\ui\\message.scn: scene opened, root MenuScene08"))
        << road_->Log();
    EXPECT_NE(road_->Press("Left").find("focus on Button ButtonA"), std::string::npos);
    Shot("season-quit-question");
    road_->Press("space");
    ASSERT_TRUE(road_->Expect("continue", "game:\\ui\\continue.scn: scene opened")) << road_->Log();
    // The front end loads again behind the continue scene, then the schedule
    // answers the keys.
    ASSERT_TRUE(road_->PressUntilFocus("Down", "MenuScene13 ScheduleList", 30)) << road_->Log();
    // A quit game is no result: the first game has no scores and is still next.
    EXPECT_TRUE(InkComes(560, 170, 210, 50, false, "the quit game's scores"));
    EXPECT_TRUE(InkComes(410, 170, 140, 50, true, "the quit game is still the next"));
    Shot("season-quit-schedule");
    EXPECT_NE(road_->Press("BackSpace").find("focus on MenuScene05 "), std::string::npos)
        << "back in the selection";
    EXPECT_NE(road_->Press("BackSpace").find("focus on MenuScene05 "), std::string::npos)
        << "the choice let go";
    BackToTheMainMenu("BackSpace", "PlaySeason");
    Shot("season-quit-main-menu");
    Quit();
}

// Season with a profile whose schedule already holds a won game: the
// schedule lists its result (both scores on the played row, the margin), the
// next game carries its mark, and a future game does not take the heading.
// The result is set by the profile's saved progress, as a won match leaves it.
TEST_F(FrontEndRoadsWindowTest, SeasonShowsAWonGameOnTheSchedule) {
    // HAW (team 7) won its first game 80 to 70; its second game is next.
    std::string progress(7140, '\0');
    auto put = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) progress[at + size_t(i)] = char(v >> (24 - 8 * i));
    };
    put(238 * 7, 1);
    put(238 * 7 + 4, 80);
    put(238 * 7 + 8, 70);
    const fs::path save =
        fs::path(dir_.path()) / "KELTalvane" / "user" / "content" / "00000001" / "progress.sav";
    fs::create_directories(save);
    std::ofstream((save / "savedata.bin").string(), std::ios::binary) << progress;

    road_->Start({"--kel_disable_live_menu=false"});
    // A signed-in profile's first Season chooses where its progress is kept
    // (the platform's storage choice, at once here); the next opens Season.
    ASSERT_TRUE(road_->PressUntilFocus("Down", "Button PlaySeason", 3)) << road_->Log();
    ASSERT_TRUE(PressAUntil("game:\\ui\\selection.scn: scene opened, root MenuScene06", 3)) << road_->Log();
    ASSERT_TRUE(road_->Expect("season notice", "game:\\ui\\message.scn: scene opened, root MenuScene08"))
        << road_->Log();
    EXPECT_NE(road_->Press("space").find("focus on MenuScene05 ItemHAW"), std::string::npos);
    // A takes the team under the cursor, and A again goes on to its schedule.
    ASSERT_TRUE(PressAUntil("game:\\ui\\sel_layout.scn: scene opened, root MenuScene11", 3)) << road_->Log();
    // The list at (80, 170), rows 55 apart; the scores stand at x 560 to 770.
    constexpr int kScoresX = 560, kScoresW = 210, kRowH = 50;
    EXPECT_TRUE(InkComes(kScoresX, 170, kScoresW, kRowH, true, "the played game's scores")) << road_->Log();
    EXPECT_TRUE(InkComes(410, 225, 140, kRowH, true, "the next game's mark"));
    EXPECT_TRUE(InkComes(kScoresX, 280, kScoresW, kRowH, false, "a game to come has no scores"));
    EXPECT_TRUE(InkComes(980, 40, 200, 50, true, "the margin"));
    Shot("season-schedule-result");
    road_->Press("Down");
    EXPECT_TRUE(InkComes(410, 280, 140, kRowH, true, "a later game says so"));
    Shot("season-schedule-later");
    Quit();
}

// Play versus to the match options and back: the grid takes keys again, B
// lets go of side B's team, and A on another team takes it; A goes on to the
// options once more.
TEST_F(FrontEndRoadsWindowTest, BackFromTheOptionsTheSelectionTakesAnotherTeamByA) {
    road_->Start();
    road_->Press("space");
    ASSERT_TRUE(road_->Expect("team selection", "game:\\ui\\selection.scn: scene opened, root MenuScene06"))
        << road_->Log();
    EXPECT_NE(road_->Press("Left").find("focus on MenuScene05 ItemGUL"), std::string::npos);
    // A takes the team under the cursor for side A; the cursor goes to side B's.
    EXPECT_NE(road_->Press("space").find("focus on MenuScene05 ItemBAY"), std::string::npos);
    Shot("selection-side-a");
    road_->Press("space");  // side B takes BAY
    ASSERT_TRUE(PressAUntil("game:\\ui\\match_options.scn: scene opened, root MenuScene04", 2))
        << road_->Log();
    ASSERT_TRUE(road_->Expect("options focus", "focus on Button OptConfirm")) << road_->Log();
    // Up and Down go between the boxes, Left and Right change the one in focus.
    EXPECT_NE(road_->Press("Up").find("focus on List OptList4"), std::string::npos);
    EXPECT_NE(road_->Press("Right").find("focus on List OptList4"), std::string::npos);
    EXPECT_NE(road_->Press("Up").find("focus on List OptList3"), std::string::npos);
    Shot("options");

    EXPECT_NE(road_->Press("BackSpace").find("focus on MenuScene05 ItemBAY"), std::string::npos)
        << "back on side B's team";
    EXPECT_NE(road_->Press("BackSpace").find("focus on MenuScene05 ItemBAY"), std::string::npos)
        << "B lets side B's team go";
    EXPECT_NE(road_->Press("Left").find("focus on MenuScene05 ItemARC"), std::string::npos)
        << "the grid takes keys";
    road_->Press("space");  // side B takes ARC
    Shot("selection-another-team");
    ASSERT_TRUE(PressAUntil("game:\\ui\\match_options.scn: scene opened, root MenuScene04", 2))
        << road_->Log();
    Shot("options-again");
    Quit();
}

// The in-match pause: Start opens it once play has begun; Resume lets the
// match go on and Start opens it again; its quit question's Yes ends the
// match and leads back to the main menu.
TEST_F(FrontEndRoadsWindowTest, ThePauseOpensWithStartResumesAndQuitsTheMatchToTheMainMenu) {
    road_->Start({"--paint_title_draws=false"});
    road_->PlayVersusIntoTheMatch();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(road_->Expect("first period", "period 1 begins, score 0-0", 120s)) << road_->Log();
    ASSERT_TRUE(road_->PauseWithStart()) << road_->Log();
    ASSERT_TRUE(road_->Expect("pause focus", "focus on Button PauseResume")) << road_->Log();
    Shot("pause");
    // Paused, the match stands still: no step of play reaches the log while
    // the title presents three seconds of frames.
    const std::string paused_at = road_->Log();
    ASSERT_TRUE(road_->FramesGoBy(180)) << road_->Log();
    EXPECT_EQ(test::TitleRoad::Count(road_->Log(), "[match]"), test::TitleRoad::Count(paused_at, "[match]"))
        << "the match went on under the pause";

    const size_t steps_paused = test::TitleRoad::Count(road_->Log(), "[match]");
    EXPECT_NE(road_->Press("space").find("focus on nothing"), std::string::npos) << "the pause went away";
    test::WaitUntil(
        [&] {
            return test::TitleRoad::Count(road_->Log(), "[match]") != steps_paused ||
                   !road_->process().Running();
        },
        60s);
    ASSERT_GT(test::TitleRoad::Count(road_->Log(), "[match]"), steps_paused) << "resumed, the match goes on\n"
                                                                             << road_->Log();

    ASSERT_TRUE(road_->PauseWithStart()) << "the pause opens again\n" << road_->Log();
    ASSERT_TRUE(road_->PressUntilFocus("Down", "Button PauseQuit", 6)) << road_->Log();
    road_->Press("space");
    ASSERT_TRUE(road_->Expect("quit question", "game:\\ui\\message.scn: scene opened, root MenuScene08"))
        << road_->Log();
    Shot("pause-quit-question");
    EXPECT_NE(road_->Press("Left").find("focus on Button ButtonA"), std::string::npos);
    road_->Press("space");
    ASSERT_TRUE(road_->Expect("main menu again", test::TitleRoad::kMainMenu, 120s)) << road_->Log();
    EXPECT_NE(road_->Press("Down").find("focus on Button "), std::string::npos) << "the menu answers";
    Quit();
}

// A score summary continued at once, after 100 ms, 400 ms or 2 s: play goes
// on each time and the match reaches its result, whose follow-up leads back
// to the main menu. The breaks take the delays in turn, the last one for
// every later summary. The match runs paced at four times a player's speed
// (a test's time is short), so the period-start hold that a summary opens
// into lasts about 130 ms: the press at once lands in it. The court and the
// players are not painted: the summaries are what the test reads. Each row reports
// the delay the game saw and whether the hold still ran.
TEST_F(FrontEndRoadsWindowTest, ASummaryContinuedAtAnyMomentLetsTheMatchGoOnToItsResult) {
    const std::vector<int> delays_ms = {0, 100, 400, 2000};
    road_->Start({"--kel_frame_limit=240", "--paint_title_draws=false"});
    road_->PlayVersusIntoTheMatch();
    if (HasFatalFailure()) return;
    constexpr const char* kSummary = "game:\\ui\\overlay_side.scn: scene opened, root MenuScene17";
    // A period of play: under a minute on a free machine, over three on a
    // loaded one.
    constexpr auto kPeriodLimit = 420s;
    std::vector<std::string> table;
    for (size_t summaries = 1;; ++summaries) {
        ASSERT_LE(summaries, 8u) << "more summaries than periods";
        const int delay = delays_ms[std::min(summaries, delays_ms.size()) - 1];
        if (delay == 0) {
            // At once: A pressed every 20 ms until the summary is there takes
            // it on its first frames (in play the focus is on nothing shown,
            // where a key goes nowhere).
            const size_t before = test::TitleRoad::Count(road_->Log(), kSummary);
            const auto end = std::chrono::steady_clock::now() + kPeriodLimit;
            while (test::TitleRoad::Count(road_->Log(), kSummary) == before &&
                   std::chrono::steady_clock::now() < end && road_->process().Running())
                road_->Xdotool({"key", "--repeat", "50", "--delay", "20", "space"});
            // The last burst may have ended just before the summary opened;
            // the A that continues it comes once the log, which lags by up
            // to a second, shows none after it.
            if (!KeyAfterTheLastSummary(3s)) road_->Tap("space");
        } else {
            ASSERT_TRUE(SummaryOnScreen(kPeriodLimit)) << road_->Log();
            std::this_thread::sleep_for(std::chrono::milliseconds(delay));
            road_->Tap("space");
        }
        ASSERT_TRUE(road_->Expect("score summary " + std::to_string(summaries), kSummary, 60s))
            << road_->Log();
        const bool over = road_->Log().find("match over at step") != std::string::npos;
        // The row is measured once the A's line is in the log, which lags.
        if (over) {
            KeyAfterTheLastSummary(10s);
            table.push_back(MeasuredContinue(summaries, over));
            break;
        }
        ASSERT_TRUE(PlayGoesOn(60s)) << "continued after " << delay << " ms, play did not go on\n"
                                     << road_->Log();
        table.push_back(MeasuredContinue(summaries, over) + ", play went on");
    }
    const std::string log = road_->Log();
    const size_t over_at = log.find("match over at step");
    ASSERT_NE(over_at, std::string::npos);
    for (const std::string& row : table) std::cout << "[continue] " << row << "\n";
    std::cout << "[continue] result: " << log.substr(over_at, log.find('\n', over_at) - over_at) << "\n";
    ASSERT_TRUE(road_->Expect("result follow-up", "game:\\ui\\featured.scn: scene opened, root MenuScene26"))
        << road_->Log();
    road_->Press("space");
    ASSERT_TRUE(road_->Expect("main menu again", test::TitleRoad::kMainMenu, 60s)) << road_->Log();
    EXPECT_EQ(log.find("with no scene over the overlay"), std::string::npos) << "the summary held every wait";
    Quit();
}

// A season match quit from its pause leaves no match behind: back on the main
// menu, Online and Achievements bring up their system screens over the menu,
// and no pause opens in the front end.
TEST_F(FrontEndRoadsWindowTest, AfterASeasonMatchQuitFromThePauseOnlineAndAchievementsOpenOverTheMainMenu) {
    road_->Start();
    Choose("PlaySeason");
    ASSERT_TRUE(road_->Expect("season notice", "game:\\ui\\message.scn: scene opened, root MenuScene08"))
        << road_->Log();
    road_->Press("space");
    ASSERT_TRUE(road_->PressUntilFocus("Down", "Button BtnSelect", 8)) << road_->Log();
    road_->Press("space");
    road_->Press("space");
    ASSERT_TRUE(road_->Expect("schedule", "game:\\ui\\sel_layout.scn: scene opened, root MenuScene11"))
        << road_->Log();
    // The list row of the next game, as the season road reaches it.
    EXPECT_NE(road_->Press("Down").find("focus on MenuScene13 ScheduleList"), std::string::npos);
    EXPECT_NE(road_->Press("Up").find("focus on MenuScene13 ScheduleList"), std::string::npos);
    road_->Press("space");
    ASSERT_TRUE(road_->Expect("match options", "game:\\ui\\matchoptions.scn: scene opened, root MenuScene04"))
        << road_->Log();
    ASSERT_TRUE(road_->Expect("options focus", "focus on Button OptConfirm")) << road_->Log();
    road_->Press("space");
    ASSERT_TRUE(road_->Expect("match loaded", "match loaded", 60s)) << road_->Log();
    ASSERT_TRUE(road_->Expect("first period", "period 1 begins, score 0-0", 120s)) << road_->Log();
    ASSERT_TRUE(road_->PauseWithStart()) << road_->Log();
    ASSERT_TRUE(road_->PressUntilFocus("Down", "Button PauseQuit", 6)) << road_->Log();
    road_->Press("space");
    ASSERT_TRUE(road_->Expect("quit question", "game:\\ui\\message.scn: scene opened, root MenuScene08"))
        << road_->Log();
    EXPECT_NE(road_->Press("Left").find("focus on Button ButtonA"), std::string::npos);
    road_->Press("space");
    ASSERT_TRUE(road_->Expect("continue", "game:\\ui\\continue.scn: scene opened")) << road_->Log();
    ASSERT_TRUE(road_->PressUntilFocus("Down", "MenuScene13 ScheduleList", 30)) << road_->Log();
    EXPECT_NE(road_->Press("BackSpace").find("focus on MenuScene05 "), std::string::npos)
        << "back in the selection";
    // Back lets go of the team taken, then leaves the selection.
    ASSERT_TRUE(road_->PressUntilFocus("BackSpace", "Button PlaySeason", 4)) << road_->Log();
    const size_t at_the_menu = road_->taken();
    Shot("crash-road-main-menu");

    for (const char* button : {"Online", "Achievements"}) {
        ASSERT_TRUE(road_->PressUntilFocus("Down", std::string("Button ") + button, 8)) << road_->Log();
        road_->Press("space");
        ASSERT_TRUE(road_->Expect(std::string(button) + " screen", "system screen: ", 20s)) << road_->Log();
        Shot(std::string("crash-road-") + button);
        // The system screen goes with Backspace; the menu answers again.
        road_->Tap("BackSpace");
        ASSERT_TRUE(road_->Expect("screen closed", "system screen closed", 20s)) << road_->Log();
        EXPECT_NE(road_->Press("Up").find("focus on Button "), std::string::npos) << "the menu answers";
        ASSERT_TRUE(road_->process().Running()) << road_->Log();
    }
    EXPECT_EQ(road_->Log().find("game:\\ui\\user.scn: scene opened", at_the_menu), std::string::npos)
        << "the pause opened in the front end";
    Quit();
}

}  // namespace
