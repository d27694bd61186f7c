// Damaged model files on the road into a match (zeroed, their length kept, or
// a model of nothing): the match loads and plays without what they held, each
// file named once at warning level, and the game runs on.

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

// The side figure and the court crashed the match's load before a model of
// nothing was kept from being built on; the players', a figure's and a clip's
// are read on the same road. A zeroed file is named for its missing letters and
// read on as a model of nothing, which may then be named once more for having
// no mesh group to build on. The net is cut in half; the ball is a model of
// nothing (its letters, its version and no chunk).
enum class Damage { kZeroed, kCut, kNothing };
struct DamagedModel {
    const char* file;
    Damage damage;
    const char* says;  // in its one line
};
const DamagedModel kDamagedModels[] = {
    {"models/sidemodel.xmesh", Damage::kZeroed, "not a model file"},
    {"models/court.xmesh", Damage::kZeroed, "not a model file"},
    {"models/player_1.xmesh", Damage::kZeroed, "not a model file"},
    {"models/figure.xmesh", Damage::kZeroed, "not a model file"},
    {"anims/fig0_1.xmesh", Damage::kZeroed, "not a model file"},
    {"models/net.xmesh", Damage::kCut, "runs past the end of the file"},
    {"models/ball.xmesh", Damage::kNothing, "the model has no mesh group"},
};

std::string Damaged(const std::string& bytes, Damage damage) {
    switch (damage) {
        case Damage::kZeroed:
            return std::string(bytes.size(), '\0');
        case Damage::kCut:
            return bytes.substr(0, bytes.size() / 2);
        case Damage::kNothing:
            break;
    }
    return std::string(
        "HX\0\0"
        "1\0\0\0"
        "\0\0\0\0",
        12);
}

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

TEST(DamagedModelsRoadWindowTest, DamagedModelsAreNamedOnceAndTheMatchPlaysWithoutThem) {
    if (!test::TitleRoad::CanDrive()) GTEST_SKIP() << "needs xdotool (scripts/install-deps)";
    test::TempDir dir;
    test::TitleRoad road(dir.path());
    for (const DamagedModel& m : kDamagedModels) {
        const fs::path file = road.game() / m.file;
        ASSERT_TRUE(fs::exists(file)) << file;
        const std::string bytes = test::TempDir::Read(file);
        dir.Write("game/" + std::string(m.file), Damaged(bytes, m.damage));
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
        EXPECT_TRUE(road.Screenshot(fs::path(shots) / "damaged_models_match.png"));
    }
    log = road.Log();
    for (const DamagedModel& m : kDamagedModels) {
        const std::vector<std::string> naming = WarningsNaming(log, m.file);
        for (const std::string& line : naming) std::cout << "[road] " << m.file << ": " << line << "\n";
        ASSERT_GE(naming.size(), 1u) << m.file;
        EXPECT_NE(naming[0].find(m.says), std::string::npos) << naming[0];
        ASSERT_LE(naming.size(), m.damage == Damage::kZeroed ? 2u : 1u) << m.file;
        if (naming.size() == 2) EXPECT_NE(naming[1].find("the model has no mesh group"), std::string::npos);
    }
    EXPECT_EQ(log.find("fatal signal"), std::string::npos);
    ASSERT_TRUE(test::RequestWindowClose(road.window()));
    road.process().Wait(30s);
}

}  // namespace
