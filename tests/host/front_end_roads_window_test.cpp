// Every road of the front end walked as a player would, with the real game
// and keys (see title_road.h): each main-menu entry reaches its screens and
// comes back to the main menu, B and Back go back where the title leaves
// them to the framework, the in-match pause opened with Start resumes and
// quits the match, and a score summary continued at any moment lets the
// match go on to its result.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>

#include "tests/host/title_road.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class FrontEndRoadsWindowTest : public ::testing::Test {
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
        std::this_thread::sleep_for(500ms);  // the frame after the step is drawn
        road_->Screenshot(fs::path(folder) / (name + ".png"));
    }

    // From the main menu, the focus moved to `button` and pressed.
    void Choose(const std::string& button) {
        ASSERT_TRUE(road_->PressUntilFocus("Down", "Button " + button, 8)) << road_->Log();
        road_->Press("space");
    }

    void BackToTheMainMenu(const std::string& key, const std::string& button) {
        EXPECT_NE(road_->Press(key).find("focus on Button " + button), std::string::npos)
            << "back on the main menu's " << button;
    }

    void Quit() {
        ASSERT_TRUE(test::RequestWindowClose(road_->window()));
        road_->process().Wait(30s);
        road_->ExpectCleanLog();
    }

    test::TempDir dir_;
    std::unique_ptr<test::TitleRoad> road_;
};

TEST_F(FrontEndRoadsWindowTest, ExtrasOpensBothDestinationsAndBackspaceComesBackEachTime) {
    road_->Start();
    Shot("0-main-menu");
    Choose("Extras");
    ASSERT_TRUE(road_->Expect("extras", "game:\\ui\\extras.scn: scene opened, root MenuScene20")) << road_->Log();
    Shot("extras");
    road_->Press("space");
    ASSERT_TRUE(road_->Expect("sound levels", "game:\\ui\\destination1.scn: scene opened, root MenuScene33"))
        << road_->Log();
    Shot("extras-sound-levels");
    EXPECT_NE(road_->Press("BackSpace").find("focus on Button First"), std::string::npos) << "back in Extras";
    ASSERT_TRUE(road_->PressUntilFocus("Down", "Button Second", 3));
    road_->Press("space");
    ASSERT_TRUE(road_->Expect("credits", "game:\\ui\\destination2.scn: scene opened, root MenuScene21"))
        << road_->Log();
    Shot("extras-credits");
    ASSERT_TRUE(road_->PressUntilFocus("Down", "Button Back", 3));
    EXPECT_NE(road_->Press("space").find("focus on Button Second"), std::string::npos) << "back in Extras";
    BackToTheMainMenu("BackSpace", "Extras");
    Quit();
}

// Online, Online hub and Achievements need a profile on the online service;
// the local profile has none, so each ends in a message the player reads and
// closes, back on the main menu.
struct MessageRoad {
    const char* button;
    const char* text_key;  // what the message says (its text table key)
    const char* shot;
};

class FrontEndMessageRoads : public FrontEndRoadsWindowTest,
                             public ::testing::WithParamInterface<MessageRoad> {};

TEST_P(FrontEndMessageRoads, EndsInAVisibleMessageThatLeadsBackToTheMainMenu) {
    const MessageRoad& road = GetParam();
    road_->Start();
    Choose(road.button);
    ASSERT_TRUE(road_->Expect("message", "game:\\ui\\message.scn: scene opened, root MenuScene08")) << road_->Log();
    Shot(road.shot);
    EXPECT_NE(road_->Log().find(std::string("message: ") + road.text_key), std::string::npos) << road_->Log();
    BackToTheMainMenu("space", road.button);
    // Once more, closed with Backspace this time.
    road_->Press("space");
    ASSERT_TRUE(road_->Expect("message again", "game:\\ui\\message.scn: scene opened, root MenuScene08"))
        << road_->Log();
    BackToTheMainMenu("BackSpace", road.button);
    Quit();
}

INSTANTIATE_TEST_SUITE_P(Entries, FrontEndMessageRoads,
                         ::testing::Values(MessageRoad{"Online", "MENU_ONLINE_NEEDED", "online"},
                                           MessageRoad{"OnlineHub", "MENU_ONLINE_NEEDED_2", "online-hub"},
                                           MessageRoad{"Achievements", "NOT_SIGNED_IN", "achievements"}),
                         [](const auto& info) { return std::string(info.param.button); });

TEST_F(FrontEndRoadsWindowTest, TheQuitQuestionOpensOnNoAndBackspaceCancelsIt) {
    road_->Start();
    Choose("Quit");
    ASSERT_TRUE(road_->Expect("quit question", "game:\\ui\\message.scn: scene opened, root MenuScene08"))
        << road_->Log();
    Shot("quit");
    EXPECT_NE(road_->Press("Up").find("focus on Button ButtonB"), std::string::npos) << "the focus starts on No";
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

TEST_F(FrontEndRoadsWindowTest, SeasonShowsTheScheduleOfTheChosenTeamAndGoesBackToTheMainMenu) {
    road_->Start();
    Choose("PlaySeason");
    ASSERT_TRUE(road_->Expect("season selection", "game:\\ui\\selection.scn: scene opened, root MenuScene06"))
        << road_->Log();
    ASSERT_TRUE(road_->Expect("season notice", "game:\\ui\\message.scn: scene opened, root MenuScene08"))
        << road_->Log();
    Shot("season");
    road_->Press("space");  // the notice's OK
    ASSERT_TRUE(road_->PressUntilFocus("Down", "Button BtnSelect", 8)) << road_->Log();
    road_->Press("space");
    road_->Press("space");
    ASSERT_TRUE(road_->Expect("schedule", "game:\\ui\\sel_layout.scn: scene opened, root MenuScene11"))
        << road_->Log();
    Shot("season-schedule");
    road_->Press("BackSpace");
    ASSERT_TRUE(road_->Expect("selection again", "focus on MenuScene05")) << road_->Log();
    BackToTheMainMenu("BackSpace", "PlaySeason");
    Quit();
}

// Start opens the pause menu over the overlay; Resume lets the match go on,
// Options opens and B leaves, and quitting the match from it leads back to
// the main menu.
TEST_F(FrontEndRoadsWindowTest, StartPausesTheMatchWhichResumesAndIsQuitFromThePauseMenu) {
    road_->Start({"--kel_frame_limit=0"});
    road_->PlayVersusIntoTheMatch();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(road_->Expect("first period", "period 1 begins, score 0-0", 60s)) << road_->Log();
    constexpr const char* kPause = "game:\\ui\\user.scn: scene opened, root MenuScene02";
    road_->Tap("Return");
    ASSERT_TRUE(road_->Expect("paused", kPause)) << road_->Log();
    Shot("pause");
    road_->Press("space");  // Resume
    ASSERT_TRUE(road_->Expect("resumed", ": possession changes", 120s)) << "play goes on\n" << road_->Log();

    road_->Tap("Return");
    ASSERT_TRUE(road_->Expect("paused again", kPause)) << road_->Log();
    ASSERT_TRUE(road_->PressUntilFocus("Down", "Button PauseMore", 4)) << road_->Log();
    road_->Press("space");
    ASSERT_TRUE(road_->Expect("options", "game:\\ui\\pausemore.scn: scene opened, root MenuScene33"))
        << road_->Log();
    Shot("pause-options");
    EXPECT_NE(road_->Press("BackSpace").find("focus on Button PauseMore"), std::string::npos);
    ASSERT_TRUE(road_->PressUntilFocus("Up", "Button PauseSubstitutions", 4)) << road_->Log();
    road_->Press("space");
    ASSERT_TRUE(road_->Expect("substitutions", "game:\\ui\\substitution.scn: scene opened, root MenuScene12"))
        << road_->Log();
    Shot("pause-substitutions");
    EXPECT_NE(road_->Press("BackSpace").find("focus on Button PauseSubstitutions"), std::string::npos);
    ASSERT_TRUE(road_->PressUntilFocus("Down", "Button PauseQuit", 6)) << road_->Log();
    road_->Press("space");
    ASSERT_TRUE(road_->Expect("quit the match?", "game:\\ui\\message.scn: scene opened, root MenuScene08"))
        << road_->Log();
    Shot("pause-quit");
    road_->Press("Left");
    road_->Press("space");  // Yes
    ASSERT_TRUE(road_->Expect("main menu again", test::TitleRoad::kMainMenu, 60s)) << road_->Log();
    Quit();
}

// A score summary continued at once, after 100 ms, 400 ms or 2 s: play goes
// on each time and the match reaches its result, whose follow-up leads back
// to the main menu.
class ContinueTiming : public FrontEndRoadsWindowTest, public ::testing::WithParamInterface<int> {};

TEST_P(ContinueTiming, EverySummaryContinuedAfterTheDelayLetsTheMatchReachItsResult) {
    const auto delay = std::chrono::milliseconds(GetParam());
    road_->Start({"--kel_frame_limit=0"});
    road_->PlayVersusIntoTheMatch();
    if (HasFatalFailure()) return;
    constexpr const char* kSummary = "game:\\ui\\overlay_side.scn: scene opened, root MenuScene17";
    int periods_resumed = 0;
    for (int summaries = 1;; ++summaries) {
        ASSERT_LE(summaries, 8) << "more summaries than periods";
        ASSERT_TRUE(road_->Expect("score summary " + std::to_string(summaries), kSummary, 300s)) << road_->Log();
        const bool over = road_->Log().find("match over at step") != std::string::npos;
        std::this_thread::sleep_for(delay);
        road_->Press("space");
        if (over) break;
        ASSERT_TRUE(road_->Expect("play goes on", " begins, score ", 120s))
            << "continued after " << delay.count() << " ms, play did not go on\n"
            << road_->Log();
        ++periods_resumed;
    }
    const std::string log = road_->Log();
    const size_t over_at = log.find("match over at step");
    ASSERT_NE(over_at, std::string::npos);
    std::cout << "[continue " << delay.count() << " ms] periods resumed " << periods_resumed
              << ", result: " << log.substr(over_at, log.find('\n', over_at) - over_at) << "\n";
    ASSERT_TRUE(road_->Expect("result follow-up", "game:\\ui\\featured.scn: scene opened, root MenuScene26"))
        << road_->Log();
    road_->Press("space");
    ASSERT_TRUE(road_->Expect("main menu again", test::TitleRoad::kMainMenu, 60s)) << road_->Log();
    Quit();
}

INSTANTIATE_TEST_SUITE_P(Delays, ContinueTiming, ::testing::Values(0, 100, 400, 2000),
                         [](const auto& info) { return "After" + std::to_string(info.param) + "ms"; });

}  // namespace
