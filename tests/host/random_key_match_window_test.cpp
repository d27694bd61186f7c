// A match that no key can stop: the real game plays a whole match of the
// shortest period length, unpaced and without painting the title's frames,
// while seeded random presses of the default keyboard mapping's pad keys come
// at a person's pace (taps and holds, a few a second). Each seed's match
// reaches its result: the match's log never stays 30 s without a step, the
// title asserts nothing, and the game closes cleanly from the main menu.
// The pause key and the host overlay's key are left out: a person opens them
// to stop on purpose.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/host/keltalvane_process.h"
#include "tests/host/title_road.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace std::chrono_literals;

// Wall time the match's log may stay without a step, and the whole match's limit.
constexpr auto kLongestQuiet = 30s;
constexpr auto kMatchLimit = 20min;

// The pad keys of the default mapping (xdotool names), those that open the
// pause menu left out (Start: 2, X, Return; the left trigger's stoppage: Q,
// I): its pages wait for a person who means to be there. Confirm comes more
// often: a person at a summary goes on.
struct RandomKey {
    const char* name;
    int weight;
};
constexpr RandomKey kKeys[] = {
    {"space", 6},    {"BackSpace", 3},  {"l", 1},          {"p", 1},           {"z", 1},    {"e", 1},
    {"1", 1},        {"3", 1},          {"Up", 2},         {"Down", 2},        {"Left", 2}, {"Right", 2},
    {"w", 1},        {"a", 1},          {"s", 1},          {"d", 1},           {"f", 1},    {"k", 1},
    {"shift+Up", 1}, {"shift+Down", 1}, {"shift+Left", 1}, {"shift+Right", 1}, {"KP_8", 1}, {"KP_2", 1},
    {"KP_4", 1},     {"KP_6", 1},
};

// Seconds of the day of a log line ("[YYYY-MM-DD hh:mm:ss.mmm] ..."), -1 when none.
double LineSeconds(const std::string& line) {
    if (line.size() < 24 || line[0] != '[') return -1.0;
    return std::stod(line.substr(12, 2)) * 3600 + std::stod(line.substr(15, 2)) * 60 +
           std::stod(line.substr(18, 6));
}

// The step of a "[match] ... step N: ..." line, -1 for another line.
int LineStep(const std::string& line) {
    const size_t at = line.find("[match]");
    if (at == std::string::npos) return -1;
    const size_t step = line.find("] step ", at);
    if (step == std::string::npos) return -1;
    return std::atoi(line.c_str() + step + 7);
}

struct StepMarks {
    int last_step = -1;
    double longest_gap = 0.0;  // wall seconds between two match lines with a new step
    int lines = 0;
};

StepMarks ReadStepMarks(const std::string& log, size_t from) {
    StepMarks m;
    double last_time = -1.0;
    std::istringstream lines(log.substr(from));
    for (std::string line; std::getline(lines, line);) {
        const int step = LineStep(line);
        const double t = LineSeconds(line);
        if (step < 0 || t < 0 || step <= m.last_step) continue;
        if (last_time >= 0) m.longest_gap = std::max(m.longest_gap, t - last_time);
        last_time = t;
        m.last_step = step;
        ++m.lines;
    }
    return m;
}

class RandomKeyMatchWindowTest : public ::testing::TestWithParam<uint32_t> {
  protected:
    void SetUp() override {
        if (!test::TitleRoad::CanDrive()) GTEST_SKIP() << "needs xdotool (scripts/install-deps)";
        road_ = std::make_unique<test::TitleRoad>(dir_.path());
    }
    test::TempDir dir_;
    std::unique_ptr<test::TitleRoad> road_;
};

TEST_P(RandomKeyMatchWindowTest, SeededKeysAtAPersonsPaceNeverStopTheMatchFromReachingItsResult) {
    const uint32_t seed = GetParam();
    road_->Start({"--kel_frame_limit=0", "--paint_title_draws=false"});
    if (HasFatalFailure()) return;
    road_->PlayVersusIntoTheMatch();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(road_->Expect("first period", "period 1 begins, score 0-0", 60s)) << road_->Log();
    const size_t match_from = road_->taken();

    std::mt19937 rng(seed);
    int total_weight = 0;
    for (const RandomKey& k : kKeys) total_weight += k.weight;
    const auto pick = [&]() -> const char* {
        int r = int(rng() % uint32_t(total_weight));
        for (const RandomKey& k : kKeys)
            if ((r -= k.weight) < 0) return k.name;
        return kKeys[0].name;
    };
    const std::string window = std::to_string(road_->window());
    const auto start = std::chrono::steady_clock::now();
    auto last_progress = start;
    int last_step = -1;
    int presses = 0;
    bool over = false;
    std::string why_stopped;
    while (!over) {
        // A tap (50 to 150 ms) or, one press in three, a hold (0.3 to 1.5 s),
        // then a person's pause (0.1 to 0.6 s) before the next.
        const char* key = pick();
        const bool hold = rng() % 3 == 0;
        const int down_ms = hold ? 300 + int(rng() % 1200) : 50 + int(rng() % 100);
        const int gap_ms = 100 + int(rng() % 500);
        road_->Xdotool({"keydown", "--window", window, key});
        std::this_thread::sleep_for(std::chrono::milliseconds(down_ms));
        road_->Xdotool({"keyup", "--window", window, key});
        ++presses;
        std::this_thread::sleep_for(std::chrono::milliseconds(gap_ms));

        const std::string log = road_->Log();
        const auto now = std::chrono::steady_clock::now();
        const StepMarks marks = ReadStepMarks(log, match_from);
        if (marks.last_step > last_step) {
            last_step = marks.last_step;
            last_progress = now;
        }
        over = log.find("match over at step", match_from) != std::string::npos;
        if (!road_->process().Running())
            why_stopped = "the game ended during the match";
        else if (now - last_progress > kLongestQuiet)
            why_stopped = "no match step for 30 s after step " + std::to_string(last_step);
        else if (now - start > kMatchLimit)
            why_stopped = "no result within the time limit";
        if (!why_stopped.empty()) break;
    }
    const std::string log = road_->Log();
    ASSERT_TRUE(why_stopped.empty()) << "seed " << seed << ": " << why_stopped << "\n"
                                     << log.substr(match_from);
    const size_t over_at = log.find("match over at step", match_from);
    const std::string result = log.substr(over_at, log.find('\n', over_at) - over_at);
    const StepMarks marks = ReadStepMarks(log, match_from);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::cout << "[random keys] seed " << seed << ": " << result << "; " << presses << " presses in "
              << int(seconds) << " s; last logged step " << marks.last_step
              << "; longest gap between match steps in the log " << marks.longest_gap << " s; "
              << test::TitleRoad::Count(log.substr(match_from), ": foul") << " fouls, "
              << test::TitleRoad::Count(log.substr(match_from), "attempt taken") << " attempts, "
              << test::TitleRoad::Count(log.substr(match_from), "rebound by player") << " rebounds\n";
    EXPECT_LT(marks.longest_gap, std::chrono::duration<double>(kLongestQuiet).count());
    // The fouls, what they led to and any assertion, with the lines before it.
    {
        std::istringstream lines(log.substr(match_from));
        std::vector<std::string> recent;
        for (std::string line; std::getline(lines, line);) {
            if (line.find(": foul") != std::string::npos || line.find("attempt taken") != std::string::npos)
                std::cout << "[random keys] " << line.substr(std::min(line.size(), size_t(26))) << "\n";
            if (line.find("title assertion") != std::string::npos) {
                std::string context;
                for (const std::string& r : recent) context += r + "\n";
                ADD_FAILURE() << "seed " << seed << ": " << context << line;
            }
            recent.push_back(line);
            if (recent.size() > 6) recent.erase(recent.begin());
        }
    }

    // The result's summary and its follow-up, continued as a person would,
    // lead back to the main menu; the host overlay's quit question ends the game.
    const auto menu_limit = std::chrono::steady_clock::now() + 90s;
    while (!road_->Seen(test::TitleRoad::kMainMenu) && std::chrono::steady_clock::now() < menu_limit &&
           road_->process().Running()) {
        road_->Tap("space");
        std::this_thread::sleep_for(1500ms);
    }
    ASSERT_TRUE(road_->Expect("main menu again", test::TitleRoad::kMainMenu, 5s)) << road_->Log();
    road_->Xdotool({"key", "Escape"});
    std::this_thread::sleep_for(500ms);
    road_->Xdotool({"key", "Right"});
    std::this_thread::sleep_for(500ms);
    road_->Xdotool({"key", "space"});
    const test::ProcessResult closed = road_->process().Wait(60s);
    EXPECT_EQ(closed.exit_code, 0) << road_->Log();
    road_->ExpectCleanLog();
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomKeyMatchWindowTest, ::testing::Values(11u, 23u, 37u),
                         [](const ::testing::TestParamInfo<uint32_t>& info) {
                             return "seed" + std::to_string(info.param);
                         });

}  // namespace
