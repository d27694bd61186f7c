// A match played as a new player gets it: the real game on the demo folder
// with the default video settings, drawn, a key of the default mapping
// pressed each second (a move, a pass, a shot) and Return now and then while
// play runs. The window never stands still for 2 s, every press of Return
// opens the pause (Space on Resume goes on), and each break's summary is
// continued. With KEL_DEFAULTS_MATCH_SECONDS the match lasts that long
// instead of 3 minutes; the window's stills over 1 s are reported either way.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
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
#include "tests/support/wait_until.h"

namespace {

using namespace std::chrono_literals;

constexpr auto kLongestStill = 2.0;  // seconds the window may stand still
constexpr int kPauseEvery = 20;      // seconds of play between two pause presses
constexpr const char* kStill = "GPU: the window stood still for ";
constexpr const char* kSummary = "game:\\ui\\overlay_side.scn: scene opened, root MenuScene17";
// Keys of play: moves, pass or switch, shoot or jump, sprint.
constexpr const char* kPlayKeys[] = {"Left", "Right", "Up", "Down", "space", "BackSpace", "k", "Right"};

int MatchSeconds() {
    const char* seconds = std::getenv("KEL_DEFAULTS_MATCH_SECONDS");
    const int value = seconds ? std::atoi(seconds) : 0;
    return value > 0 ? value : 180;
}

// The stills the window reported after `from`: how many, and the longest.
struct Stills {
    std::vector<double> seconds;
    double longest = 0.0;
};
Stills ReadStills(const std::string& log, size_t from) {
    Stills s;
    for (size_t at = log.find(kStill, from); at != std::string::npos; at = log.find(kStill, at + 1)) {
        const double still = std::atof(log.c_str() + at + std::string(kStill).size());
        s.seconds.push_back(still);
        s.longest = std::max(s.longest, still);
    }
    return s;
}

// Match steps a wall second while play runs: over the stretches between two
// match lines of the log ("[hh:mm:ss.mmm] ... [match] ... step N: ...") that
// lie less than 5 s apart, so that pauses and summaries count little.
double StepsPerSecond(const std::string& log, size_t from) {
    double seconds = 0.0, steps = 0.0, last_time = -1.0;
    int last_step = -1;
    std::istringstream lines(log.substr(from));
    for (std::string line; std::getline(lines, line);) {
        const size_t match = line.find("[match]");
        const size_t step = match == std::string::npos ? match : line.find("] step ", match);
        if (step == std::string::npos || line.size() < 24 || line[0] != '[') continue;
        const double t = std::stod(line.substr(12, 2)) * 3600 + std::stod(line.substr(15, 2)) * 60 +
                         std::stod(line.substr(18, 6));
        const int n = std::atoi(line.c_str() + step + 7);
        if (last_time >= 0 && t > last_time && t - last_time < 5.0 && n > last_step) {
            seconds += t - last_time;
            steps += n - last_step;
        }
        last_time = t;
        last_step = n;
    }
    return seconds > 0 ? steps / seconds : 0.0;
}

class DefaultSettingsMatchWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!test::TitleRoad::CanDrive()) GTEST_SKIP() << "needs xdotool (scripts/install-deps)";
        road_ = std::make_unique<test::TitleRoad>(dir_.path());
    }
    test::TempDir dir_;
    std::unique_ptr<test::TitleRoad> road_;
};

TEST_F(DefaultSettingsMatchWindowTest, AKeyEachSecondNeitherHoldsTheWindowNorLosesAPausePress) {
    road_->Start();
    if (HasFatalFailure()) return;
    road_->PlayVersusIntoTheMatch();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(road_->Expect("first period", "period 1 begins, score 0-0", 120s)) << road_->Log();
    const size_t played_from = road_->taken();
    const auto count = [&](const std::string& what) {
        return test::TitleRoad::Count(road_->Log().substr(played_from), what);
    };
    const auto match_over = [&] {
        return road_->Log().find("match over at step", played_from) != std::string::npos;
    };
    // Play runs: a step reached the log since `from`.
    const auto steps_since = [&](size_t from) {
        return road_->Log().find("] step ", from) != std::string::npos;
    };

    std::mt19937 rng(161);
    const auto start = std::chrono::steady_clock::now();
    const auto end = start + std::chrono::seconds(MatchSeconds());
    size_t continued = 0;
    int pause_presses = 0, key_presses = 0;
    auto last_pause = start;
    size_t second_ago = road_->Log().size();  // where the log stood a second ago
    while (std::chrono::steady_clock::now() < end && road_->process().Running() && !match_over() &&
           !HasFailure()) {
        const auto second = std::chrono::steady_clock::now() + 1s;
        const size_t now_at = road_->Log().size();
        if (count(kSummary) > continued) {
            // A break's summary, continued as a person would once it is read.
            road_->Tap("space");
            ++continued;
        } else if (std::chrono::steady_clock::now() - last_pause > std::chrono::seconds(kPauseEvery) &&
                   steps_since(second_ago)) {
            // Return once, held as a person holds it: the pause opens.
            const size_t pauses = count(test::TitleRoad::kPause);
            road_->HoldStart();
            ++pause_presses;
            const bool opened = test::WaitUntil([&] { return count(test::TitleRoad::kPause) > pauses; }, 30s);
            EXPECT_TRUE(opened) << "pause press " << pause_presses << " did not open the pause";
            if (opened) {
                ASSERT_TRUE(
                    road_->Expect("pause " + std::to_string(pause_presses), "focus on Button PauseResume"))
                    << road_->Log();
                const size_t resumed_from = road_->Log().size();
                road_->Tap("space");
                EXPECT_TRUE(test::WaitUntil([&] { return steps_since(resumed_from) || match_over(); }, 60s))
                    << "play did not go on after pause " << pause_presses;
            }
            last_pause = std::chrono::steady_clock::now();
        } else {
            road_->Tap(kPlayKeys[rng() % std::size(kPlayKeys)]);
            ++key_presses;
        }
        second_ago = now_at;
        std::this_thread::sleep_until(second);
    }
    ASSERT_TRUE(road_->process().Running()) << road_->Log().substr(played_from);
    const double played = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const Stills stills = ReadStills(road_->Log(), played_from);
    const size_t over_one = size_t(
        std::count_if(stills.seconds.begin(), stills.seconds.end(), [](double s) { return s >= 1.0; }));
    std::cout << "[defaults match] " << int(played) << " s of match, " << key_presses << " keys, "
              << pause_presses << " pause presses, " << continued
              << " summaries; window stills of 1 s or more: " << over_one << ", the longest "
              << stills.longest << " s; " << StepsPerSecond(road_->Log(), played_from)
              << " match steps a second\n";
    EXPECT_LT(stills.longest, kLongestStill) << road_->Log().substr(played_from);
    EXPECT_GT(pause_presses, 0) << "the match never ran long enough for a pause press";

    ASSERT_TRUE(test::RequestWindowClose(road_->window()));
    const test::ProcessResult closed = road_->process().Wait(60s);
    EXPECT_EQ(closed.exit_code, 0) << road_->Log();
}

}  // namespace
