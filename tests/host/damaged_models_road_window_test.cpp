// Zeroed model files (their length kept, every byte zero) on the road into a
// match: the match loads and plays without what they held, each file named
// once at warning level, and the game runs on.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/host/title_road.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The side figure and the court crashed the match's load before they were
// refused; the players', a figure's and a clip's are read on the same road.
struct ZeroedModel {
    const char* file;
    bool loaded_on_the_road;  // must be named; the others at most once
};
const ZeroedModel kZeroedModels[] = {
    {"models/sidemodel.xmesh", true}, {"models/court.xmesh", true},  {"models/player_1.xmesh", false},
    {"models/figure.xmesh", false},   {"anims/fig0_1.xmesh", false},
};

std::vector<std::string> WarningsNaming(const std::string& log, const std::string& file) {
    std::vector<std::string> lines;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);) {
        const bool shown =
            line.find("[warning]") != std::string::npos || line.find("[error]") != std::string::npos;
        if (shown && line.find(file) != std::string::npos) lines.push_back(line);
    }
    return lines;
}

TEST(DamagedModelsRoadWindowTest, ZeroedModelsAreNamedOnceAndTheMatchPlaysWithoutThem) {
    if (!test::TitleRoad::CanDrive()) GTEST_SKIP() << "needs xdotool (scripts/install-deps)";
    test::TempDir dir;
    test::TitleRoad road(dir.path());
    for (const ZeroedModel& m : kZeroedModels) {
        const fs::path file = road.game() / m.file;
        ASSERT_TRUE(fs::exists(file)) << file;
        const std::string bytes = test::TempDir::Read(file);
        dir.Write("game/" + std::string(m.file), std::string(bytes.size(), '\0'));
    }
    road.Start();
    if (HasFatalFailure()) return;
    road.PlayVersusIntoTheMatch();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(road.Expect("draws counted", "GPU: ", 120s)) << road.Log();
    // The match plays on: frames keep being drawn well after it began.
    std::string log;
    int draws = 0;
    for (const auto end = std::chrono::steady_clock::now() + 60s;
         draws <= 50 && std::chrono::steady_clock::now() < end && road.process().Running();) {
        std::this_thread::sleep_for(500ms);
        log = road.Log();
        const size_t last = log.rfind("GPU: ");
        draws = last == std::string::npos ? 0 : std::atoi(log.c_str() + last + 5);
    }
    ASSERT_TRUE(road.process().Running()) << log;
    EXPECT_GT(draws, 50) << "the arena and the players are drawn without the damaged models";
    std::this_thread::sleep_for(3s);
    ASSERT_TRUE(road.process().Running()) << road.Log();

    const char* shots = std::getenv("KEL_SHOTS_DIR");
    if (shots != nullptr && *shots != 0) {
        fs::create_directories(shots);
        EXPECT_TRUE(road.Screenshot(fs::path(shots) / "zeroed_models_match.png"));
    }
    log = road.Log();
    for (const ZeroedModel& m : kZeroedModels) {
        const std::vector<std::string> naming = WarningsNaming(log, m.file);
        for (const std::string& line : naming) std::cout << "[road] " << m.file << ": " << line << "\n";
        if (m.loaded_on_the_road)
            EXPECT_EQ(naming.size(), 1u) << m.file;
        else
            EXPECT_LE(naming.size(), 1u) << m.file;
    }
    EXPECT_EQ(log.find("fatal signal"), std::string::npos);
    ASSERT_TRUE(test::RequestWindowClose(road.window()));
    road.process().Wait(30s);
}

}  // namespace
