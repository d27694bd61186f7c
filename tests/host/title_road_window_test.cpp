// The title's front end used as a player would: the real executable on the
// demo game folder, driven by key presses of the default keyboard mapping
// (xdotool), from start-up through the main menu, the quit question, team
// selection and match options to the start of the match. Every step is read
// from the game's log: the scenes it opened and where each key left the focus.
// What a player reads is probed on the window: areas of the demo folder's
// scenes (laid out for 1280x720) are captured and compared.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/host/keltalvane_process.h"
#include "tests/host/title_road.h"
#include "tests/support/screen_pixel.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_until.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using test::Area;
using test::Capture;
using test::Same;

// The score summary: its scores and its period (root at 240,140).
constexpr Area kSummaryScoreA{800, 290, 160, 50}, kSummaryScoreB{800, 360, 160, 50};
constexpr Area kSummaryPeriod{280, 220, 720, 40};
// The overlay's scorer notice of each side.
constexpr Area kScoringPanel[2] = {{40, 560, 540, 130}, {700, 560, 540, 130}};
// The scorer's picture in each side's notice.
constexpr Area kScoringPicture[2] = {{50, 570, 80, 80}, {710, 570, 80, 80}};
// The picture of the player of the match on the result's follow-up.
constexpr Area kFeaturedPicture{80, 200, 200, 200};
// The last option box of the match options (substitutions).
constexpr Area kLastOptionBox{300, 426, 300, 28};
// Where the saving marker shows while progress is saved.
constexpr Area kSavingMarker{1200, 640, 40, 40};
// The whole window.
constexpr Area kWindow{0, 0, 1280, 720};

// Pixels of the UI's white text.
size_t Ink(const Capture& c) {
    size_t n = 0;
    for (const test::Pixel& p : c) n += p.r > 200 && p.g > 200 && p.b > 200;
    return n;
}

// A player's picture as the demo folder draws it: a face (warm skin) on a
// blue-grey ground, neither of which the plain element nor the court shows
// together.
bool ShowsPortrait(const Capture& c) {
    size_t ground = 0, skin = 0;
    for (const test::Pixel& p : c) {
        ground += std::abs(p.r - 0x3A) < 12 && std::abs(p.g - 0x4A) < 12 && std::abs(p.b - 0x6A) < 12;
        skin += p.r > 90 && p.r > p.b + 20;
    }
    return !c.empty() && ground * 5 >= c.size() && skin * 20 >= c.size();
}

// The sum of every pixel's channels.
long Brightness(const Capture& c) {
    long sum = 0;
    for (const test::Pixel& p : c) sum += p.r + p.g + p.b;
    return sum;
}

// Pixels of the saving marker's orange.
size_t Orange(const Capture& c) {
    size_t n = 0;
    for (const test::Pixel& p : c) n += p.r > 200 && p.g > 130 && p.g < 190 && p.b < 80;
    return n;
}

class TitleRoadWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!test::TitleRoad::CanDrive()) GTEST_SKIP() << "needs xdotool (scripts/install-deps)";
        road_ = std::make_unique<test::TitleRoad>(dir_.path());
    }

    Capture Grab(const Area& a) { return road_->Grab(a); }
    Capture GrabChanged(const Area& a, const Capture& before, const std::string& what,
                        std::chrono::seconds limit = 20s) {
        return road_->ProbeChanged(a, what, before, limit);
    }
    Capture GrabWithPicture(const Area& a, const std::string& what) {
        return road_->Probe(a, what, [](const Capture& c) { return ShowsPortrait(c); });
    }
    Capture GrabWithInk(const Area& a, const std::string& what) {
        return road_->Probe(a, what, [](const Capture& c) { return Ink(c) > 0; });
    }
    // Once it shows, the picture it comes to rest on (a panel may still be fading in).
    Capture SettledWithInk(const Area& a, const std::string& what) {
        GrabWithInk(a, what);
        return road_->Settled(a);
    }

    // The saving marker is not on the screen, or goes once the save that
    // shows it ends: picking a side reads the player's progress, and a new
    // profile's first save may still be running as the next screen opens.
    void ExpectNoSavingMarker(const std::string& where) {
        road_->Probe(kSavingMarker, "no saving marker on " + where,
                     [](const Capture& c) { return Orange(c) == 0; });
    }

    // At the match options: the box above the confirm button takes the
    // focus; Right moves its value on, and the box shows the new one.
    void ChangeTheLastOption() {
        // The options scene's log line may come before a frame shows it.
        const Capture before = GrabWithInk(kLastOptionBox, "the option box shows its value");
        EXPECT_NE(road_->Press("Up").find("focus on List OptList4"), std::string::npos);
        EXPECT_NE(road_->Press("Right").find("focus on List OptList4"), std::string::npos);
        const Capture after = GrabChanged(kLastOptionBox, before, "the changed option shows its new value");
        EXPECT_FALSE(Same(before, after)) << "the changed option shows its new value";
        EXPECT_GT(Ink(after), 0u);
        ExpectNoSavingMarker("the match options");
        EXPECT_NE(road_->Press("Down").find("focus on Button OptConfirm"), std::string::npos);
    }

    test::TempDir dir_;
    std::unique_ptr<test::TitleRoad> road_;
};

TEST_F(TitleRoadWindowTest, TheMainMenuMovesItsFocusAndItsQuitQuestionGoesBackOnNoAndEndsOnYes) {
    road_->Start();
    // Signed in before the title ran: the menu's modes that need a profile are open.
    EXPECT_NE(road_->Log().find("signed in on controller 0"), std::string::npos);
    EXPECT_NE(road_->Press("Down").find("focus on Button PlaySeason"), std::string::npos);
    EXPECT_NE(road_->Press("Up").find("focus on Button PlayVersus"), std::string::npos);
    ASSERT_TRUE(road_->PressUntilFocus("Down", "Button Quit", 8)) << road_->Log();
    road_->Press("space");
    ASSERT_TRUE(road_->Expect("quit question", "game:\\ui\\message.scn: scene opened, root MenuScene08"))
        << road_->Log();
    EXPECT_NE(road_->Press("Right").find("focus on Button ButtonB"), std::string::npos);
    EXPECT_NE(road_->Press("space").find("focus on Button Quit"), std::string::npos)
        << "No goes back to the menu";
    road_->Press("space");
    ASSERT_TRUE(
        road_->Expect("quit question again", "game:\\ui\\message.scn: scene opened, root MenuScene08"))
        << road_->Log();
    EXPECT_NE(road_->Press("Right").find("focus on Button ButtonB"), std::string::npos);
    EXPECT_NE(road_->Press("Left").find("focus on Button ButtonA"), std::string::npos);
    road_->Press("space");
    ASSERT_TRUE(road_->Expect("yes", "kernel: terminating the title")) << road_->Log();
    const test::ProcessResult result = road_->process().Wait(30s);
    EXPECT_EQ(result.exit_code, 0) << result.output;
    road_->ExpectCleanLog();
}

TEST_F(TitleRoadWindowTest, PlayVersusPicksBothTeamsChangesAnOptionAndLoadsTheMatch) {
    road_->Start();
    ExpectNoSavingMarker("the main menu");
    road_->PlayVersusIntoTheMatch([&] { ChangeTheLastOption(); });
    if (HasFatalFailure()) return;
    ASSERT_TRUE(road_->process().Running()) << road_->Log();
    ASSERT_TRUE(test::RequestWindowClose(road_->window()));
    road_->process().Wait(30s);
    road_->ExpectCleanLog();
}

// The match as a player sees it: the court's boards on much of the window,
// players in their kits on it, and a picture that changes as they move; the
// GPU plugin's count of draws a frame shows the models are drawn, and no
// shader or draw description was refused.
TEST_F(TitleRoadWindowTest, TheMatchShowsTheCourtAndItsMovingPlayers) {
    road_->Start();
    road_->PlayVersusIntoTheMatch();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(road_->Expect("draws counted", "GPU: ", 60s)) << road_->Log();
    // Play until every object has its model in place, read from the plugin's
    // latest count: a loaded machine draws the match's first frames slowly.
    std::string log;
    size_t last = std::string::npos;
    int draws = 0;
    test::WaitUntil(
        [&] {
            log = road_->Log();
            last = log.rfind("GPU: ");
            draws = last == std::string::npos ? 0 : std::atoi(log.c_str() + last + 5);
            return draws > 100 || !road_->process().Running();
        },
        180s);
    ASSERT_NE(last, std::string::npos);
    std::cout << "[road] " << log.substr(last, log.find('\n', last) - last) << "\n";
    EXPECT_GT(draws, 100) << "the court, the arena and ten players are hundreds of draws";

    // Boards: warm wood, red above green above blue.
    size_t boards = 0, changed = 0;
    const Capture first = road_->Probe(kWindow, "the court's boards", [&](const Capture& c) {
        boards = 0;
        for (const test::Pixel& p : c) boards += p.r > 60 && p.r > p.g + 10 && p.g > p.b + 10;
        return !c.empty() && boards > c.size() / 50;
    });
    ASSERT_FALSE(first.empty());
    // Later pictures, until one shows the players elsewhere.
    road_->Probe(
        kWindow, "players that move",
        [&](const Capture& second) {
            if (second.size() != first.size()) return false;
            changed = 0;
            for (size_t i = 0; i < first.size(); ++i) {
                const test::Pixel &p = first[i], &q = second[i];
                if (std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 30) ++changed;
            }
            return changed > 50;
        },
        60s);
    std::cout << "[road] boards on " << boards * 100 / first.size() << "% of the window, " << changed
              << " pixels changed\n";
    EXPECT_GT(boards, first.size() / 50) << "the court's boards fill a good part of the window";
    EXPECT_GT(changed, 50u) << "the players move";
    for (const char* refused : {"is not in the library's shader form", "FindDrawDescription: no description"})
        EXPECT_EQ(log.find(refused), std::string::npos) << refused;
    ASSERT_TRUE(test::RequestWindowClose(road_->window()));
    road_->process().Wait(30s);
}

// Computer players on both sides play a match of the shortest period length
// to its result; frames run unpaced, and a match step is a frame whatever the
// time it took. What the match does is read from the log, what the UI shows of
// it on the window: the court and the players are not painted. The log follows the first period (its
// possessions, fouls, restarts and points); at each period break the score summary opens and a person
// continues it, then pauses and resumes the next period; at the end the final summary and its follow-up
// lead back to the main menu, where the host overlay's quit question ends the game.
TEST_F(TitleRoadWindowTest, ComputerPlayersPlayAShortMatchToItsResultAndTheTitleReturnsToTheMainMenu) {
    road_->Start({"--kel_frame_limit=0", "--paint_title_draws=false"});
    road_->PlayVersusIntoTheMatch();
    if (HasFatalFailure()) return;
    const size_t match_begin = road_->taken();
    ASSERT_TRUE(road_->Expect("first period", "period 1 begins, score 0-0", 60s)) << road_->Log();
    const size_t match_start = road_->taken();
    ExpectNoSavingMarker("the match");

    // The first basket the log gives brings up the scorer's notice on that
    // side: the panel's area changes and shows text.
    const Capture panels_before[2] = {Grab(kScoringPanel[0]), Grab(kScoringPanel[1])};
    bool basket_probed = false;
    road_->Watch([&] {
        if (basket_probed) return;
        const std::string log = road_->Log();
        std::smatch m;
        const std::string played = log.substr(match_start);
        if (!std::regex_search(played, m, std::regex(R"(side (\d) scores (\d+), score (\d+)-(\d+))"))) return;
        basket_probed = true;
        const int side = std::stoi(m[1]);
        std::cout << "[road] basket: " << m[0] << "\n";
        const Capture shown =
            GrabChanged(kScoringPanel[side], panels_before[side], "the scorer's notice", 15s);
        EXPECT_FALSE(Same(shown, panels_before[side])) << "no notice after " << m[0];
        EXPECT_GT(Ink(shown), 50u) << "the notice shows its texts";
        EXPECT_TRUE(ShowsPortrait(GrabWithPicture(kScoringPicture[side], "the scorer's picture")))
            << "the notice shows the scorer";
    });
    ASSERT_TRUE(road_->Expect("second period", "period 2 begins, score ", 300s)) << road_->Log();
    const std::string period = road_->Log().substr(match_start, road_->taken() - match_start);
    std::cout << "[road] first period: " << test::TitleRoad::Count(period, ": possession changes")
              << " possession changes, " << test::TitleRoad::Count(period, ": foul") << " fouls, "
              << test::TitleRoad::Count(period, ": restart") << " restarts, "
              << test::TitleRoad::Count(period, " scores ") << " scores\n";
    // Play goes on from one side to the other.
    EXPECT_GT(test::TitleRoad::Count(period, ": possession changes"), 0u);
    EXPECT_GT(test::TitleRoad::Count(period, ": restart"), 0u);

    // Each break's summary, then the final one; a person continues each.
    // A summary shows its period and both scores; the same score reads the
    // same on every summary and either side, and different scores differently,
    // so each shown score is the one the log gives at that moment.
    constexpr const char* kSummary = "game:\\ui\\overlay_side.scn: scene opened, root MenuScene17";
    std::vector<std::pair<int, Capture>> scores_seen;
    for (int summaries = 1;; ++summaries) {
        ASSERT_LE(summaries, 8) << "more summaries than periods";
        ASSERT_TRUE(road_->Expect("score summary " + std::to_string(summaries), kSummary, 300s))
            << road_->Log();
        const std::string log = road_->Log();
        const bool over = log.find("match over at step") != std::string::npos;
        int score[2] = {0, 0};
        {
            const std::regex pattern(R"(score (\d+)-(\d+))");
            for (auto it =
                     std::sregex_iterator(log.begin(), log.begin() + std::ptrdiff_t(road_->taken()), pattern);
                 it != std::sregex_iterator(); ++it) {
                score[0] = std::stoi((*it)[1]);
                score[1] = std::stoi((*it)[2]);
            }
        }
        const Capture shown[2] = {SettledWithInk(kSummaryScoreA, "side 0's score"),
                                  SettledWithInk(kSummaryScoreB, "side 1's score")};
        if (!over) {
            EXPECT_GT(Ink(GrabWithInk(kSummaryPeriod, "the break's period")), 0u)
                << "the break names its period";
        }
        for (int side = 0; side < 2; ++side) {
            EXPECT_GT(Ink(shown[side]), 0u)
                << "summary " << summaries << " shows side " << side << "'s score";
            for (const auto& [value, capture] : scores_seen)
                EXPECT_EQ(Same(capture, shown[side]), value == score[side])
                    << "summary " << summaries << ", side " << side << ": " << score[side] << " against "
                    << value;
            scores_seen.emplace_back(score[side], shown[side]);
        }
        std::cout << "[road] summary " << summaries << (over ? " (final)" : "") << ": " << score[0] << "-"
                  << score[1] << "\n";
        // Continued once its scores are read (a continue at any moment is
        // front_end_roads_window_test's).
        road_->Press("space");
        if (over) break;
        // The pause opens and resumes in the period the break leads into.
        ASSERT_TRUE(road_->PauseWithStart()) << "no pause after summary " << summaries << "\n"
                                             << road_->Log();
        ASSERT_TRUE(road_->Expect("pause focus", "focus on Button PauseResume")) << road_->Log();
        EXPECT_NE(road_->Press("space").find("focus on nothing"), std::string::npos) << "resumed";
    }
    road_->Watch(nullptr);
    EXPECT_TRUE(basket_probed) << "no basket in the whole match";
    const std::string played = road_->Log().substr(match_begin);
    const size_t over_at = played.find("match over at step");
    ASSERT_NE(over_at, std::string::npos);
    std::cout << "[road] result: " << played.substr(over_at, played.find('\n', over_at) - over_at) << "\n";
    std::cout << "[road] match: " << test::TitleRoad::Count(played, ": possession changes")
              << " possession changes, " << test::TitleRoad::Count(played, ": foul") << " fouls, "
              << test::TitleRoad::Count(played, ": restart") << " restarts, "
              << test::TitleRoad::Count(played, " scores ") << " scores, "
              << test::TitleRoad::Count(played, " begins, score ") << " periods\n";
    ASSERT_TRUE(road_->Expect("result follow-up", "game:\\ui\\featured.scn: scene opened, root MenuScene26"))
        << road_->Log();
    EXPECT_TRUE(ShowsPortrait(GrabWithPicture(kFeaturedPicture, "the player of the match")))
        << "the player of the match is pictured";
    road_->Press("space");
    ASSERT_TRUE(road_->Expect("main menu again", "game:\\ui\\base.scn: scene opened, root MenuScene03", 60s))
        << road_->Log();

    // The host overlay's quit question: each key is pressed once the window
    // shows what the one before it did.
    const Capture menu = road_->Probe(kWindow, "the main menu", [](const Capture& c) { return Ink(c) > 0; });
    road_->Xdotool({"key", "Escape"});
    // The overlay dims the game behind its question.
    const Capture question = road_->Probe(
        kWindow, "the quit question over the dimmed menu",
        [&](const Capture& c) { return !c.empty() && Brightness(c) * 4 < Brightness(menu) * 3; });
    road_->Xdotool({"key", "Right"});
    GrabChanged(kWindow, question, "the quit question's Yes");
    road_->Xdotool({"key", "space"});
    const test::ProcessResult result = road_->process().Wait(60s);
    EXPECT_EQ(result.exit_code, 0) << road_->Log();
    road_->ExpectCleanLog();
}

// A direct match asked for by the keyed text table, without its options file:
// the title says so and starts in the front end, whose menu answers keys.
TEST_F(TitleRoadWindowTest, ADirectMatchWithoutItsOptionsFileStartsTheFrontEndInstead) {
    dir_.Write("game/title.xml", "<keywords>\n<matchfromfile>true</matchfromfile>\n</keywords>\n");
    road_->Start();
    EXPECT_NE(
        road_->Log().find("the match file match.txt could not be loaded; the title starts in the front end"),
        std::string::npos);
    EXPECT_EQ(road_->Log().find("loading the match"), road_->Log().rfind("loading the match"))
        << "one attempt only";
    EXPECT_NE(road_->Press("Down").find("focus on Button PlaySeason"), std::string::npos);
    ASSERT_TRUE(test::RequestWindowClose(road_->window()));
    const test::ProcessResult result = road_->process().Wait(30s);
    EXPECT_EQ(result.exit_code, 0) << road_->Log();
}

constexpr int kPace = 120;  // frames a second; a match step a frame

// A person plays side 0 of a short match with the default keys alone, as the
// README gives them: Backspace throws a restart in and passes, the arrow
// toward the basket side 0 attacks (screen right in periods 1 and 2, left
// after the change of ends) carries the ball, Space, held for the jump and
// let go in the air, shoots; Return pauses, Space on Resume goes on and
// continues each break's summary. The log names each throw-in, pass and
// shot's side and pad. The pause opens and resumes in every period played,
// each after its break's summary; in period 3, once the person's pad has
// thrown in, passed, shot and scored, the match is quit from the pause. A
// drawn match may run a few frames a second here, each several steps long:
// holds are counted in match steps at the rate the log shows.
TEST_F(TitleRoadWindowTest, KeysAlonePlayAMatchPausedInEveryPeriodAndQuitFromThePauseInTheThird) {
    // Paced at twice a player's speed where the machine draws that fast (the
    // periods are the shortest the options give).
    road_->Start({"--kel_frame_limit=" + std::to_string(kPace)});
    road_->PlayVersusIntoTheMatch();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(road_->Expect("first period", "period 1 begins, score 0-0", 60s)) << road_->Log();
    const size_t played_from = road_->taken();
    const auto found = [&](const std::regex& pattern) {
        const std::string log = road_->Log().substr(played_from);
        std::smatch m;
        return std::regex_search(log, m, pattern) ? played_from + size_t(m.position(0)) : std::string::npos;
    };
    const std::regex kThrowIn(R"(side 0 throws in, slot \d+ to slot \d+, pad 0)");
    const std::regex kPass(R"(side 0 passes, slot \d+ to slot \d+, pad 0)");
    constexpr const char* kPersonShot = "side 0 shoots from (";
    // The person's shots (pad 0) since `from`, in order.
    const auto person_shots = [&](size_t from) {
        const std::string log = road_->Log();
        std::vector<size_t> shots;
        for (size_t at = log.find(kPersonShot, from); at != std::string::npos;
             at = log.find(kPersonShot, at + 1)) {
            const size_t end = log.find('\n', at);
            if (log.substr(at, end - at).find("pad 0") != std::string::npos) shots.push_back(at);
        }
        return shots;
    };
    const auto steps_per_second = [&]() {
        const std::string log = road_->Log().substr(played_from);
        std::vector<std::pair<double, int>> marks;  // (seconds of the day, step)
        std::istringstream lines(log);
        for (std::string line; std::getline(lines, line);) {
            const size_t at = line.find("[match]");
            const size_t step = line.find("] step ", at == std::string::npos ? 0 : at);
            if (at == std::string::npos || step == std::string::npos || line.size() < 24) continue;
            const double seconds = std::stod(line.substr(12, 2)) * 3600 + std::stod(line.substr(15, 2)) * 60 +
                                   std::stod(line.substr(18, 6));
            marks.emplace_back(seconds, std::stoi(line.substr(step + 7)));
        }
        // The last stretch only: pauses and summaries hold the steps still.
        if (marks.size() > 40) marks.erase(marks.begin(), marks.end() - 40);
        if (marks.size() < 2 || marks.back().first <= marks.front().first) return double(kPace);
        return std::clamp(
            (marks.back().second - marks.front().second) / (marks.back().first - marks.front().first), 5.0,
            double(kPace));
    };
    const auto steps = [&](double n) {
        return std::chrono::milliseconds(int(1000.0 * n / steps_per_second()));
    };
    // Which side the last change of possession gave the ball to (none yet: the
    // person may have it), how many changes there were, and whether a restart
    // came after it that is not taken yet.
    constexpr const char* kPossession = "possession changes: side ";
    struct Play {
        size_t changes = 0;
        bool ours = true;
        bool restart_waits = false;
    };
    const auto play = [&]() {
        const std::string log = road_->Log();
        Play p;
        size_t last = std::string::npos;
        for (size_t at = log.find(kPossession, played_from); at != std::string::npos;
             at = log.find(kPossession, at + 1), ++p.changes)
            last = at;
        p.ours = last == std::string::npos || log.compare(last + std::strlen(kPossession), 1, "0") == 0;
        const size_t restart = log.rfind(": restart\n");
        const size_t live = log.rfind("play is live");
        p.restart_waits = restart != std::string::npos && restart >= played_from &&
                          (last == std::string::npos || restart > last) &&
                          (live == std::string::npos || live < restart);
        return p;
    };
    // The period under way: the last one the log says began.
    const auto period = [&]() {
        const std::string log = road_->Log();
        const size_t begins = log.rfind(" begins, score ");
        const size_t at = begins == std::string::npos ? std::string::npos : log.rfind("period ", begins);
        return at == std::string::npos ? 1 : std::stoi(log.substr(at + 7));
    };
    const auto attack_key = [&]() -> std::string { return period() <= 2 ? "Right" : "Left"; };
    constexpr const char* kSummary = "game:\\ui\\overlay_side.scn: scene opened, root MenuScene17";
    const auto summaries = [&]() {
        return test::TitleRoad::Count(road_->Log().substr(played_from), kSummary);
    };
    // Steps of play go on after the last line taken.
    const auto play_goes_on = [&]() {
        const auto end = std::chrono::steady_clock::now() + 60s;
        while (std::chrono::steady_clock::now() < end && road_->process().Running()) {
            if (road_->Log().find("] step ", road_->taken()) != std::string::npos) return true;
            std::this_thread::sleep_for(100ms);
        }
        return false;
    };
    // Return opens the pause on Resume; in period 3 its picture is kept.
    const auto pause = [&](int in_period) {
        EXPECT_TRUE(road_->PauseWithStart()) << "no pause in period " << in_period << "\n" << road_->Log();
        EXPECT_TRUE(road_->Expect("pause focus", "focus on Button PauseResume"));
        if (in_period == 3) road_->KeepShot("pause-period-3");
    };

    constexpr double kRestartCallSteps = 120;  // the dead ball after a basket or a foul
    constexpr double kRunSteps = 300;          // from the person's own end line into the front court
    constexpr double kShotHoldSteps = 10;      // the jump's wait and a moment of the rise: the best release
    // Three short periods of a loaded machine's pace, and the breaks.
    const auto deadline = std::chrono::steady_clock::now() + 1500s;
    size_t seen_changes = 0, continued = 0;
    int paused_in = 0;  // the last period paused and resumed
    size_t basket = std::string::npos;
    bool quit = false;
    std::vector<size_t> shots_seen;
    while (!quit && std::chrono::steady_clock::now() < deadline && road_->process().Running() &&
           !HasFailure()) {
        // A break's summary: read, then continued with Space.
        if (summaries() > continued) {
            ASSERT_TRUE(road_->Expect("summary " + std::to_string(continued + 1), kSummary)) << road_->Log();
            ASSERT_EQ(road_->Log().find("match over at step", played_from), std::string::npos)
                << "the match ended before the person quit it in period 3";
            std::this_thread::sleep_for(1500ms);
            road_->Press("space");
            ++continued;
            ASSERT_TRUE(play_goes_on()) << "play did not go on after summary " << continued << "\n"
                                        << road_->Log();
            continue;
        }
        const int now = period();
        const bool done = found(kThrowIn) != std::string::npos && found(kPass) != std::string::npos &&
                          basket != std::string::npos;
        if (paused_in < now && continued + 1 >= size_t(now)) {
            // Paused and resumed once in each period, after its summary (which opens a few steps
            // after its period begins).
            pause(now);
            if (HasFailure()) break;
            const size_t paused_steps = test::TitleRoad::Count(road_->Log(), "[match]");
            EXPECT_NE(road_->Press("space").find("focus on nothing"), std::string::npos) << "resumed";
            const auto resumed_by = std::chrono::steady_clock::now() + 60s;
            while (test::TitleRoad::Count(road_->Log(), "[match]") == paused_steps &&
                   std::chrono::steady_clock::now() < resumed_by && road_->process().Running())
                std::this_thread::sleep_for(100ms);
            ASSERT_GT(test::TitleRoad::Count(road_->Log(), "[match]"), paused_steps)
                << "resumed in period " << now << ", the match goes on\n"
                << road_->Log();
            std::cout << "[road] paused and resumed in period " << now << "\n";
            paused_in = now;
            continue;
        }
        if (now >= 3 && done && paused_in >= now) {
            // Only once this period was paused and resumed: its summary comes first.
            // Quit from the pause.
            pause(now);
            if (HasFailure()) break;
            ASSERT_TRUE(road_->PressUntilFocus("Down", "Button PauseQuit", 6)) << road_->Log();
            road_->Press("space");
            ASSERT_TRUE(
                road_->Expect("quit question", "game:\\ui\\message.scn: scene opened, root MenuScene08"))
                << road_->Log();
            EXPECT_NE(road_->Press("Left").find("focus on Button ButtonA"), std::string::npos);
            road_->Press("space");
            ASSERT_TRUE(road_->Expect("main menu again", test::TitleRoad::kMainMenu, 120s)) << road_->Log();
            std::cout << "[road] quit from the pause in period " << now << "\n";
            quit = true;
            break;
        }

        Play p = play();
        if (!p.ours) {
            std::this_thread::sleep_for(steps(20));
            continue;
        }
        if (p.changes != seen_changes) {
            seen_changes = p.changes;
            std::this_thread::sleep_for(steps(kRestartCallSteps));
            continue;
        }
        if (p.restart_waits) {
            road_->Xdotool({"key", "BackSpace"});
            std::this_thread::sleep_for(steps(40));
            continue;
        }
        const size_t shots_before = person_shots(played_from).size();
        const std::string key = attack_key();
        road_->Xdotool({"keydown", key});
        std::this_thread::sleep_for(steps(kRunSteps / 3));
        if (found(kPass) == std::string::npos) {
            // Once, on the way: Backspace hands the ball to a teammate, and
            // again to take the pad back to the new holder.
            road_->Xdotool({"key", "BackSpace"});
            std::this_thread::sleep_for(steps(60));
        }
        std::this_thread::sleep_for(steps(2 * kRunSteps / 3));
        road_->Xdotool({"keyup", key});
        p = play();
        if (p.changes != seen_changes || p.restart_waits || summaries() > continued) continue;
        road_->Xdotool({"keydown", "space"});
        std::this_thread::sleep_for(steps(kShotHoldSteps));
        road_->Xdotool({"keyup", "space"});
        std::this_thread::sleep_for(steps(20));
        const std::vector<size_t> now_shots = person_shots(played_from);
        if (now_shots.size() == shots_before) continue;
        // Where the ball went: a basket, a change of possession or the next shot.
        size_t outcome = std::string::npos;
        for (const auto until = std::chrono::steady_clock::now() + steps(600);
             outcome == std::string::npos && std::chrono::steady_clock::now() < until;) {
            const std::string log = road_->Log();
            const size_t after = log.find('\n', now_shots.back());
            for (const char* what : {" scores ", "possession changes", " shoots from ("}) {
                const size_t at = after == std::string::npos ? after : log.find(what, after);
                if (at != std::string::npos && at < outcome) outcome = at;
            }
            if (outcome == std::string::npos) std::this_thread::sleep_for(steps(20));
        }
        shots_seen.push_back(now_shots.back());
        // A basket changes possession on the step it scores, and the log says
        // so first: the score line may follow its own step's possession line.
        const std::string log = road_->Log();
        const auto step_of = [&](size_t at) {
            const size_t step = log.find("] step ", log.rfind('\n', at) + 1);
            return step == std::string::npos ? -1 : std::stoi(log.substr(step + 7));
        };
        const size_t scored = log.find("side 0 scores", now_shots.back());
        if (basket == std::string::npos && scored != std::string::npos &&
            (scored <= outcome || (outcome != std::string::npos && step_of(scored) == step_of(outcome))))
            basket = scored;
    }
    const std::string log = road_->Log();
    const auto line_at = [&](size_t at) {
        return at == std::string::npos
                   ? std::string("none")
                   : log.substr(log.rfind('\n', at) + 1, log.find('\n', at) - log.rfind('\n', at) - 1);
    };
    std::cout << "[road] the person's throw-in: " << line_at(found(kThrowIn))
              << "\n[road] pass: " << line_at(found(kPass)) << "\n[road] shots: " << shots_seen.size()
              << "\n[road] basket: " << line_at(basket) << "\n";
    EXPECT_NE(found(kThrowIn), std::string::npos) << "no throw-in by the person's pad";
    EXPECT_NE(found(kPass), std::string::npos) << "no pass by the person's pad";
    EXPECT_FALSE(shots_seen.empty()) << "no shot by the person's pad";
    EXPECT_NE(basket, std::string::npos) << "no basket by the person's pad";
    EXPECT_GE(paused_in, 3) << "the pause opened and resumed up to period " << paused_in;
    ASSERT_TRUE(quit) << "the match was not quit from the pause\n" << log.substr(played_from);
    EXPECT_NE(road_->Press("Down").find("focus on Button "), std::string::npos) << "the menu answers";
    ASSERT_TRUE(test::RequestWindowClose(road_->window()));
    road_->process().Wait(30s);
}

}  // namespace
