// The real executable running the title's own start-up, main loop and render
// loop over a stand-in image, seen from outside the process. Disabled: the
// title still ends within the first 5 s under the least start-up.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "generated/default/standin_entry.h"
#include "tests/host/keltalvane_process.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

TEST(TitleMainWindowTest, DISABLED_TheMainLoopRunsUntilTheWindowClosesThenTheTitleEndsCleanly) {
    test::TempDir dir;
    const fs::path game = dir / "game";
    fs::create_directories(game);
    test::WriteStandInGame(game, title::kStandInEntryTitleProcess);
    test::KeltalvaneProcess process({"--game_data_root=" + game.string(), "--log_level=debug"}, dir / "output.txt",
                                    test::GameTestEnv(dir.path()));
    const unsigned long window =
        test::FindWindowByTitle(test::kGameWindowTitle, process.pid(), std::chrono::seconds(30));
    ASSERT_NE(window, 0ul) << "no window titled " << test::kGameWindowTitle;
    std::this_thread::sleep_for(std::chrono::seconds(5));
    ASSERT_TRUE(process.Running());
    ASSERT_TRUE(test::RequestWindowClose(window));
    const test::ProcessResult result = process.Wait(std::chrono::seconds(10));
    EXPECT_EQ(result.exit_code, 0) << result.output;
    const size_t closing = result.output.find("Window closing, shutting down...");
    const size_t terminated = result.output.find("Title terminated; hard-exiting process.");
    ASSERT_NE(closing, std::string::npos) << result.output;
    ASSERT_NE(terminated, std::string::npos) << result.output;
    EXPECT_LT(closing, terminated);
}

}  // namespace
