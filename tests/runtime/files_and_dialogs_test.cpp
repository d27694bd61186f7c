/*
 * Checks where the program looks for its own folder and the user's data, and what an error box
 * leaves behind when nobody can answer it. The folder tests compare results with the running
 * process and with environment variables set for one case at a time. The dialog test captures both
 * standard error and the log, since one call must reach both.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <optional>

#include "runtime/filesystem/filesystem.h"
#include "runtime/logging/logging_spdlog.h"
#include "runtime/ui/message_box.h"
#include "tests/support/log_capture.h"
#include "tests/support/scoped_env.h"

namespace {

using test::ScopedEnv;

TEST(Folders, ExecutableFolderIsTheProgramsFolder) {
    EXPECT_EQ(tern::filesystem::GetExecutableFolder(),
              std::filesystem::read_symlink("/proc/self/exe").parent_path());
}

TEST(Folders, UserFolderFollowsTheDataHome) {
    struct Case {
        const char* xdg;
        const char* home;
        std::filesystem::path expected;
    };
    // A usable XDG_DATA_HOME wins, then HOME with .local/share added, and with neither the
    // executable's folder is the last resort.
    const Case cases[] = {
        {"/data/xdg", "/home/p", "/data/xdg"},
        {"relative/xdg", "/home/p", "/home/p/.local/share"},  // a relative data home is not valid
        {nullptr, "/home/p", "/home/p/.local/share"},
        {"", "/home/p", "/home/p/.local/share"},
        {nullptr, nullptr, tern::filesystem::GetExecutableFolder()},
    };
    for (auto& c : cases) {
        ScopedEnv xdg("XDG_DATA_HOME", c.xdg), home("HOME", c.home);
        EXPECT_EQ(tern::filesystem::GetUserFolder(), c.expected) << (c.xdg ? c.xdg : "-");
    }
}

TEST(Dialogs, ErrorBoxIsLoggedAndDoesNotWaitUnattended) {
    ScopedEnv ci("CI", "1");
    test::LogCapture capture;
    testing::internal::CaptureStderr();
    tern::ShowSimpleMessageBox(tern::MessageBoxKind::kError, "--game_data_root was not provided.");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[error] Error: --game_data_root was not provided.\n");
    auto lines = capture.lines();
    // The same message goes out once to each place, with its own prefix there.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, spdlog::level::err);
    EXPECT_EQ(lines[0].text, "Message box: --game_data_root was not provided.");
}

}  // namespace
