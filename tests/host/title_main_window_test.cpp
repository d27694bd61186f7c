// The real executable running the title's own start-up, main loop and render
// loop over a stand-in image, seen from outside the process: the frame log the
// host writes for every frame the render loop presents.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>

#include "generated/default/standin_entry.h"
#include "tests/host/keltalvane_process.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_until.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Frames presented after the first, as the frame log holds them so far.
size_t LoggedFrames(const fs::path& log) {
    std::ifstream in(log, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t lines = size_t(std::count(text.begin(), text.end(), '\n'));
    return lines > 0 ? lines - 1 : 0;  // the header line
}

bool WaitFor(const std::function<bool()>& done, std::chrono::seconds limit) {
    return test::WaitUntil(done, limit);
}

TEST(TitleMainWindowTest, TheMainLoopRunsUntilTheWindowClosesThenTheTitleEndsCleanly) {
    test::TempDir dir;
    const fs::path game = dir / "game";
    const fs::path frames = dir / "frames.csv";
    fs::create_directories(game);
    test::WriteStandInGame(game, title::kStandInEntryTitleProcess);
    test::KeltalvaneProcess process(
        {"--game_data_root=" + game.string(), "--log_level=debug", "--kel_frame_log=" + frames.string()},
        dir / "output.txt", test::GameTestEnv(dir.path()));
    const unsigned long window = test::FindWindowByTitle(test::kGameWindowTitle, process.pid(), 60s);
    ASSERT_NE(window, 0ul) << "no window titled " << test::kGameWindowTitle;

    // The render loop presents once the start-up is over; then the title runs
    // for five seconds of its frames and is still presenting at their end.
    ASSERT_TRUE(WaitFor([&] { return LoggedFrames(frames) > 0 || !process.Running(); }, 120s));
    ASSERT_TRUE(process.Running()) << process.Wait(1s).output;
    const size_t first = LoggedFrames(frames);
    ASSERT_TRUE(WaitFor([&] { return LoggedFrames(frames) >= first + 300 || !process.Running(); }, 300s));
    ASSERT_TRUE(process.Running()) << process.Wait(1s).output;
    const size_t presented = LoggedFrames(frames);
    ASSERT_TRUE(WaitFor([&] { return LoggedFrames(frames) > presented; }, 60s)) << "the render loop stopped";

    ASSERT_TRUE(test::RequestWindowClose(window));
    const test::ProcessResult result = process.Wait(10s);
    EXPECT_EQ(result.exit_code, 0) << result.output;
    const size_t closing = result.output.find("Window closing, shutting down...");
    const size_t terminated = result.output.find("Title terminated; hard-exiting process.");
    ASSERT_NE(closing, std::string::npos) << result.output;
    ASSERT_NE(terminated, std::string::npos) << result.output;
    EXPECT_LT(closing, terminated);
    EXPECT_EQ(result.output.find("ended by an error"), std::string::npos) << result.output;
}

}  // namespace
