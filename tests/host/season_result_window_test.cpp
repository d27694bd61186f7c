// A Season game played to its result, unpaced and unpainted, with the
// sign-in hook at either value. Nobody presses a key in play, so the
// computer's side wins: the featured player's continue asks whether to go on
// without the online service (both buttons labelled),
// Continue leads back to the schedule, and the lost game is still the next,
// with no scores and no margin. With the hook off the local player is signed
// in, and the Season is kept in the profile's saved progress.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>
#include <string>
#include <vector>

#include "tests/host/title_road.h"
#include "tests/support/screen_pixel.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_until.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kSummary = "game:\\ui\\overlay_side.scn: scene opened, root MenuScene17";
constexpr const char* kMessage = "game:\\ui\\message.scn: scene opened, root MenuScene08";
constexpr const char* kSchedule = "game:\\ui\\sel_layout.scn: scene opened, root MenuScene11";
constexpr const char* kFeatured = "game:\\ui\\featured.scn: scene opened, root MenuScene26";

// The message's two buttons, in the 1280x720 layout.
constexpr test::Area kFirstButton{360, 420, 240, 50};
constexpr test::Area kSecondButton{680, 420, 240, 50};
// The schedule: its first row's scores, that row's "next game" mark, the margin.
constexpr test::Area kFirstScores{560, 170, 210, 50};
constexpr test::Area kFirstMark{410, 170, 140, 50};
constexpr test::Area kMargin{980, 40, 200, 50};

struct SeasonRun {
    const char* name;
    bool hook_on;  // kel_disable_live_menu: nobody signed in for the title
};

int Ink(const test::Capture& c) {
    int ink = 0;
    for (const test::Pixel& p : c) ink += p.r > 200 && p.g > 200 && p.b > 200;
    return ink;
}

class SeasonResultWindowTest : public ::testing::TestWithParam<SeasonRun> {
  protected:
    void SetUp() override {
        if (!test::TitleRoad::CanDrive()) GTEST_SKIP() << "needs xdotool (scripts/install-deps)";
        road_ = std::make_unique<test::TitleRoad>(dir_.path());
    }

    // Waits until the area shows text (or, with `ink` false, none).
    bool InkComes(const test::Area& area, bool ink, const std::string& what) {
        int now = -1;
        road_->Shows(area, 20s, [&](const test::Capture& c) {
            now = Ink(c);
            return (now > 0) == ink;
        });
        std::cout << "[season] " << what << ": " << now << " bright pixels\n";
        return (now > 0) == ink;
    }

    // The last score the log gave before the match was over: side A's, side B's.
    std::pair<int, int> FinalScore() const {
        const std::string log = road_->Log();
        const size_t over = log.find("match over at step");
        std::pair<int, int> score{-1, -1};
        if (over == std::string::npos) return score;
        const std::regex pattern(R"(score (\d+)-(\d+))");
        for (auto it = std::sregex_iterator(log.begin(), log.begin() + std::ptrdiff_t(over), pattern);
             it != std::sregex_iterator(); ++it)
            score = {std::stoi((*it)[1]), std::stoi((*it)[2])};
        return score;
    }

    fs::path SavedProgress() const {
        return fs::path(dir_.path()) / "KELTalvane" / "user" / "content" / "00000001" / "progress.sav" /
               "savedata.bin";
    }

    test::TempDir dir_;
    std::unique_ptr<test::TitleRoad> road_;
};

TEST_P(SeasonResultWindowTest, ALostGameAsksWithBothButtonsAndLeavesTheScheduleToPlayItAgain) {
    const SeasonRun& run = GetParam();
    road_->Start({"--kel_frame_limit=0", "--paint_title_draws=false",
                  std::string("--kel_disable_live_menu=") + (run.hook_on ? "true" : "false")});
    // Season: the notice, the team under the cursor, its schedule. A signed-in
    // profile's first Season chooses where its progress is kept first.
    ASSERT_TRUE(road_->PressUntilFocus("Down", "Button PlaySeason", 3)) << road_->Log();
    for (int i = 0; i < 3 && !road_->Seen(kMessage); ++i) {
        road_->Press("space");
        test::WaitUntil([&] { return road_->Seen(kMessage); }, 3s);
    }
    ASSERT_TRUE(road_->Expect("season notice", kMessage)) << road_->Log();
    road_->Press("space");
    ASSERT_TRUE(road_->PressUntilFocus("Down", "Button BtnSelect", 8)) << road_->Log();
    road_->Press("space");
    road_->Press("space");
    ASSERT_TRUE(road_->Expect("schedule", kSchedule)) << road_->Log();
    EXPECT_NE(road_->Press("Down").find("focus on MenuScene13 ScheduleList"), std::string::npos);
    EXPECT_NE(road_->Press("Up").find("focus on MenuScene13 ScheduleList"), std::string::npos);
    EXPECT_TRUE(InkComes(kFirstMark, true, "the first game is next"));
    const test::Capture margin_before = road_->Settled(kMargin);
    road_->Press("space");
    ASSERT_TRUE(road_->Expect("options focus", "focus on Button OptConfirm")) << road_->Log();
    road_->Press("space");
    ASSERT_TRUE(road_->Expect("match loaded", "match loaded", 60s)) << road_->Log();

    // Each break's summary is continued once it opens.
    for (int summaries = 1;; ++summaries) {
        ASSERT_LE(summaries, 8) << "more summaries than periods";
        ASSERT_TRUE(road_->Expect("summary " + std::to_string(summaries), kSummary, 420s)) << road_->Log();
        if (road_->Log().find("match over at step") != std::string::npos) break;
        // A until play goes on after it (a press while the summary comes in is lost).
        const size_t opened = road_->taken();
        const auto went_on = [&] {
            const std::string log = road_->Log();
            const size_t key = log.find("key 0x5800 flags 1", opened);
            return key != std::string::npos && log.find("] step ", key) != std::string::npos;
        };
        for (int i = 0; i < 10 && !went_on(); ++i) {
            road_->Tap("space");
            test::WaitUntil(went_on, 3s);
        }
    }
    const auto [own, other] = FinalScore();
    std::cout << "[season] " << run.name << ": final score " << own << "-" << other << "\n";
    ASSERT_LE(own, other) << "the side nobody played won";

    // The final summary's continue, pressed until the featured player opens
    // (a press while the summary comes in is lost).
    for (int i = 0; i < 20 && !road_->Seen(kFeatured); ++i) {
        road_->Tap("space");
        test::WaitUntil([&] { return road_->Seen(kFeatured); }, 2s);
    }
    ASSERT_TRUE(road_->Expect("featured player", kFeatured)) << road_->Log();
    road_->Press("space");
    // Offline, in either hook's case, the title asks before it goes on.
    ASSERT_TRUE(road_->Expect("not signed in online", kMessage)) << road_->Log();
    // Both buttons carry the scene file's labels: OK goes back, Continue goes on.
    for (const test::Area& button : {kFirstButton, kSecondButton})
        road_->Probe(button, "a labelled button", [](const test::Capture& c) { return Ink(c) > 0; });
    road_->KeepShot(std::string("season-message-") + run.name);
    ASSERT_TRUE(road_->PressUntilFocus("Right", "Button ButtonB", 2)) << road_->Log();
    road_->Press("space");
    ASSERT_TRUE(road_->Expect("continue", "game:\\ui\\continue.scn: scene opened")) << road_->Log();
    ASSERT_TRUE(road_->PressUntilFocus("Down", "MenuScene13 ScheduleList", 30)) << road_->Log();
    EXPECT_NE(road_->Press("Up").find("focus on MenuScene13 ScheduleList"), std::string::npos);
    // The lost game is no result: it has no scores, is still next, and the margin is as it was.
    EXPECT_TRUE(InkComes(kFirstScores, false, "the lost game's scores"));
    EXPECT_TRUE(InkComes(kFirstMark, true, "the lost game is still the next"));
    EXPECT_TRUE(road_->Shows(kMargin, 20s, [&](const test::Capture& c) {
        return test::Same(c, margin_before);
    })) << "the margin changed";
    road_->KeepShot(std::string("season-schedule-after-a-lost-game-") + run.name);
    // Signed in locally, the profile's progress was saved; nobody signed in, nothing was.
    EXPECT_EQ(fs::exists(SavedProgress()), !run.hook_on) << SavedProgress();
    ASSERT_TRUE(test::RequestWindowClose(road_->window()));
    road_->process().Wait(30s);
}

INSTANTIATE_TEST_SUITE_P(SignInHook, SeasonResultWindowTest,
                         ::testing::Values(SeasonRun{"hook_on", true}, SeasonRun{"hook_off", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
