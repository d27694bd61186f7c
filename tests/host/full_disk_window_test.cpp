// The game with its settings folder on a disk that has no byte left: the log
// file cannot be written, which the game says once on standard error while its
// console goes on with every line; it plays into a match as ever and closes
// with exit code 0, and the settings file it could not save stays as it was.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "tests/host/title_road.h"
#include "tests/support/full_disk.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST(FullDiskWindowTest, TheGameWithItsSettingsOnAFullDiskPlaysIntoAMatchAndEndsWithExitCodeZero) {
    if (!test::TitleRoad::CanDrive()) GTEST_SKIP() << "needs xdotool (scripts/install-deps)";
    test::TempDir dir;
    test::FullDisk disk;  // unmounted before the folder goes
    const fs::path appdata = dir / "appdata";
    const fs::path settings = appdata / "KELTalvane";
    const bool mounted = disk.Mount(appdata);
    fs::create_directories(settings / "logs");
    // A file of the older form, which the game rewrites as it starts: a save that finds the disk full.
    const std::string ini = "[display]\r\nfullscreen=false\r\n";
    std::ofstream(settings / "settings.ini", std::ios::binary) << ini;
    if (mounted) {
        ASSERT_TRUE(disk.Fill());
    } else {
        // Without the right to mount, the log file alone is on a device that takes no byte.
        if (!fs::exists("/dev/full")) GTEST_SKIP() << disk.why() << ", and there is no /dev/full";
        fs::create_symlink("/dev/full", settings / "logs/keltalvane.log");
    }

    test::TitleRoad road(dir.path());
    road.SetEnv("LOCALAPPDATA", appdata.string());
    road.Start();
    if (HasFatalFailure()) return;
    road.PlayVersusIntoTheMatch();
    if (HasFatalFailure()) return;
    // The game's flusher meets the full disk each second and the match goes on.
    ASSERT_TRUE(road.FramesGoBy(120)) << road.Log();
    ASSERT_TRUE(road.process().Running()) << road.Log();
    ASSERT_TRUE(test::RequestWindowClose(road.window()));
    const test::ProcessResult closed = road.process().Wait(60s);
    EXPECT_EQ(closed.exit_code, 0) << road.Log();

    const std::string output = road.Log();
    const std::string notice =
        "The log file " + (settings / "logs/keltalvane.log").string() + " cannot be written";
    const size_t at = output.find(notice);
    ASSERT_NE(at, std::string::npos) << output;
    EXPECT_EQ(output.find(notice, at + 1), std::string::npos) << "said once";
    std::cout << "[full disk] " << (mounted ? "a full tmpfs" : "/dev/full") << ": "
              << output.substr(at, output.find('\n', at) - at) << "; exit code " << closed.exit_code << "\n";
    if (mounted) {
        EXPECT_EQ(test::ReadFileText((settings / "settings.ini").string()), ini);
    }
    road.ExpectCleanLog();
}

}  // namespace
