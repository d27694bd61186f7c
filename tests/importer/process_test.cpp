/*
 * Checks how a child program is started and what comes back: its exit code, or no value when it
 * could not be started. The other tests record the arguments the child receives and watch the
 * test's own standard output while a child writes.
 */
#include "hostapi/process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/importer/importer_test_util.h"

namespace {

using importer_test::ReadFile;
using importer_test::TempDir;
using importer_test::WriteFile;

TEST(RunProgram, ExitCodesAndPrograms) {
    TempDir dir;
    WriteFile(dir / "not_executable", "#!/bin/sh\nexit 0\n");
    EXPECT_EQ(hostapi::RunProgram({"sh", "-c", "exit 0"}), 0);
    EXPECT_EQ(hostapi::RunProgram({"sh", "-c", "exit 3"}), 3);
    // A program ended by a signal reports 128 plus the signal number, here 137.
    EXPECT_EQ(hostapi::RunProgram({"sh", "-c", "kill -9 $$"}), 128 + 9);
    EXPECT_EQ(hostapi::RunProgram({"kel-no-such-program-anywhere"}), std::nullopt);
    EXPECT_EQ(hostapi::RunProgram({dir / "not_executable"}), std::nullopt);
    EXPECT_EQ(hostapi::RunProgram({}), std::nullopt);
}

// Arguments reach the program exactly as given: nothing in them is read by a shell.
TEST(RunProgram, ArgumentsAreNotInterpreted) {
    TempDir dir;
    // The brackets show where each argument starts and ends, so a split or joined one would be
    // seen.
    WriteFile(dir / "record", "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]' \"$a\"; done > \"$0.out\"\n");
    chmod((dir / "record").c_str(), 0755);
    const std::vector<std::string> args = {"it's", "a \"quoted\" path", "$(touch pwned)", "semi; colon",
                                           "new\nline"};
    std::vector<std::string> argv = {dir / "record"};
    argv.insert(argv.end(), args.begin(), args.end());
    ASSERT_EQ(hostapi::RunProgram(argv), 0);
    EXPECT_EQ(ReadFile(dir / "record.out"),
              "[it's][a \"quoted\" path][$(touch pwned)][semi; colon][new\nline]");
    EXPECT_FALSE(importer_test::Exists("pwned"));
}

// What the program writes never lands among our own output lines.
TEST(RunProgram, ProgramOutputStaysOffOurStreams) {
    TempDir dir;
    // Text still buffered would otherwise be flushed into the file and look like output of the
    // child.
    fflush(stdout);
    const int saved = dup(1);
    const int file = open((dir / "stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(file, 1);
    close(file);
    const auto code = hostapi::RunProgram({"sh", "-c", "echo noise; echo more >&2; exit 0"});
    // Restored before the checks, so that their failure messages reach the real output.
    dup2(saved, 1);
    close(saved);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(ReadFile(dir / "stdout"), "");
}

}  // namespace
