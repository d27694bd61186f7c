// The restart hand-off with real processes: the test program itself plays the game instance that restarts
// (the probe case below, run only in the started copies), and the game executable plays a new instance
// whose old one never ends.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "runtime/cvar/cvar.h"
#include "src/host_restart.h"
#include "tests/host/keltalvane_process.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_until.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kProbeDir = "KEL_RESTART_PROBE_DIR";
constexpr const char* kProbeRestartsLeft = "KEL_RESTART_PROBE_LEFT";

std::vector<std::string> SplitNul(const std::string& bytes) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\0', start);
        if (end == std::string::npos) end = bytes.size();
        parts.push_back(bytes.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

void AppendLine(const fs::path& file, const std::string& line) {
    std::ofstream out(file, std::ios::app);
    out << line << "\n";
}

// One instance of a restart chain: it starts the way the game does (flags from its command line, then the
// hand-off wait), notes when it got going, and restarts while restarts are left.
TEST(RestartProbe, Instance) {
    const char* dir_text = std::getenv(kProbeDir);
    if (!dir_text) GTEST_SKIP() << "runs in the started copies only";
    const fs::path dir = dir_text;
    std::vector<std::string> args = SplitNul(test::ReadFileText("/proc/self/cmdline"));
    std::vector<const char*> pointers;
    for (const std::string& arg : args) pointers.push_back(arg.c_str());
    tern::cvar::Init(int(pointers.size()), pointers.data());
    kel_restart::SaveCommandLine(int(pointers.size()), pointers.data());

    WaitForRestartHandoff();
    const std::string pid = std::to_string(getpid());
    AppendLine(dir / "events.txt", "started " + pid);

    int left = std::atoi(std::getenv(kProbeRestartsLeft) ? std::getenv(kProbeRestartsLeft) : "0");
    if (left > 0) {
        setenv(kProbeRestartsLeft, std::to_string(left - 1).c_str(), 1);
        const bool started = StartKelRestart();
        AppendLine(dir / "events.txt", std::string(started ? "restarted " : "restart failed ") + pid);
        // This one ends only once the new instance is under way: asleep,
        // waiting for this one to end, or begun (the fault the events show).
        const auto starts = [&] {
            const std::string events = test::ReadFileText((dir / "events.txt").string());
            size_t n = 0;
            for (size_t at = events.find("started "); at != std::string::npos;
                 at = events.find("started ", at + 1))
                ++n;
            return n;
        };
        const size_t started_before = starts();
        test::WaitUntil(
            [&] {
                if (starts() > started_before) return true;
                for (pid_t child : test::ChildProcesses()) {
                    if (test::ProcessAsleep(child)) return true;
                }
                return false;
            },
            30s);
        AppendLine(dir / "events.txt", "ending " + pid);
    } else {
        std::ofstream(dir / "last_cmdline.bin", std::ios::binary) << test::ReadFileText("/proc/self/cmdline");
    }
    std::fflush(nullptr);
    _exit(0);
}

TEST(RestartHandoff, EachInstanceWaitsForTheOldOneAndCarriesOneHandoffArgument) {
    if (std::getenv(kProbeDir)) GTEST_SKIP();
    test::TempDir dir;
    const fs::path self = fs::read_symlink("/proc/self/exe");
    test::KeltalvaneProcess first({"--gtest_filter=RestartProbe.Instance", "--user_word=kept"},
                                  dir / "output.txt", {{kProbeDir, dir.path()}, {kProbeRestartsLeft, "2"}},
                                  self);
    EXPECT_EQ(first.Wait(30s).exit_code, 0);
    const fs::path last = dir / "last_cmdline.bin";
    // The last instance writes its command line whole: it ends in a NUL.
    test::WaitUntil(
        [&] {
            const std::string text = test::TempDir::Read(last);
            return !text.empty() && text.back() == '\0';
        },
        30s);
    ASSERT_TRUE(fs::exists(last)) << test::TempDir::Read(dir / "events.txt")
                                  << test::TempDir::Read(dir / "output.txt");

    // started A, restarted A, ending A, started B, restarted B, ending B, started C: each new instance
    // got going only after its old one had ended.
    std::vector<std::string> events;
    std::ifstream in(dir / "events.txt");
    for (std::string line; std::getline(in, line);) events.push_back(line);
    ASSERT_EQ(events.size(), 7u) << test::TempDir::Read(dir / "events.txt");
    for (size_t i = 0; i < 6; i += 3) {
        const std::string pid = events[i].substr(events[i].find(' ') + 1);
        EXPECT_EQ(events[i], "started " + pid);
        EXPECT_EQ(events[i + 1], "restarted " + pid);
        EXPECT_EQ(events[i + 2], "ending " + pid);
        EXPECT_EQ(events[i + 3].rfind("started ", 0), 0u);
        EXPECT_NE(events[i + 3], "started " + pid);
    }

    std::vector<std::string> args = SplitNul(test::TempDir::Read(last));
    ASSERT_GE(args.size(), 4u);
    EXPECT_EQ(args[1], "--gtest_filter=RestartProbe.Instance");
    EXPECT_EQ(args[2], "--user_word=kept");
    int handoffs = 0;
    for (const std::string& arg : args) handoffs += arg.rfind("--kel_restart_wait_handle=", 0) == 0;
    EXPECT_EQ(handoffs, 1);
    EXPECT_EQ(args.back().rfind("--kel_restart_wait_handle=", 0), 0u);
    EXPECT_EQ(args.size(), 4u);
}

TEST(RestartHandoff, NewArgumentsDropOnlyTheOwnTrailingHandoff) {
    using Args = std::vector<std::string>;
    struct Case {
        const char* what;
        Args saved;
        std::string own;
        Args expected;
    };
    const Case cases[] = {
        {"first start", {"game", "--a=1"}, "", {"game", "--a=1", "--kel_restart_wait_handle=9"}},
        {"own trailing hand-off replaced",
         {"game", "--a=1", "--kel_restart_wait_handle=5"},
         "5",
         {"game", "--a=1", "--kel_restart_wait_handle=9"}},
        {"hand-off not last stays",
         {"game", "--kel_restart_wait_handle=5", "--a=1"},
         "5",
         {"game", "--kel_restart_wait_handle=5", "--a=1", "--kel_restart_wait_handle=9"}},
        {"trailing hand-off of another value stays",
         {"game", "--kel_restart_wait_handle=6"},
         "5",
         {"game", "--kel_restart_wait_handle=6", "--kel_restart_wait_handle=9"}},
        {"program path is never dropped",
         {"--kel_restart_wait_handle=5"},
         "5",
         {"--kel_restart_wait_handle=5", "--kel_restart_wait_handle=9"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kel_restart::RestartArguments(c.saved, c.own, 9), c.expected) << c.what;
    }
}

TEST(RestartHandoff, AFailedStartReturnsFalseWithTheErrorLine) {
    if (std::getenv(kProbeDir)) GTEST_SKIP();
    // One argument longer than the kernel takes: the start itself fails.
    const std::string huge = "--x=" + std::string(200000, 'a');
    const char* args[] = {"game", huge.c_str()};
    kel_restart::SaveCommandLine(2, args);
    test::LogCapture log;
    EXPECT_FALSE(StartKelRestart());
    kel_restart::SaveCommandLine(0, nullptr);
    auto lines = log.Texts("core");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("Settings: could not restart game (error ", 0), 0u) << lines[0];

    // Nothing saved to start with: false, and no line.
    test::LogCapture quiet;
    EXPECT_FALSE(StartKelRestart());
    EXPECT_TRUE(quiet.Texts("core").empty());
}

TEST(RestartHandoff, ANewInstanceWhoseOldOneNeverEndsSaysWhyAndExits) {
    if (std::getenv(kProbeDir)) GTEST_SKIP();
    test::TempDir dir;
    pid_t old = fork();
    if (old == 0) {
        // A new program, not a copy of this one with its threads' locks.
        execl("/bin/sleep", "sleep", "infinity", nullptr);
        _exit(127);
    }
    int handle = int(syscall(SYS_pidfd_open, old, 0));
    ASSERT_GE(handle, 0);
    ASSERT_EQ(fcntl(handle, F_SETFD, 0), 0);  // inherited by the new instance
    auto started = std::chrono::steady_clock::now();
    test::ProcessResult result = test::RunKeltalvane(
        {"--kel_restart_wait_handle=" + std::to_string(handle), "--headless=true"}, dir / "output.txt",
        {{"LOCALAPPDATA", dir.path()}, {"SDL_AUDIODRIVER", "dummy"}, {"TERN_LOG_LEVEL", {}}});
    close(handle);
    kill(old, SIGKILL);
    int status;
    waitpid(old, &status, 0);
    EXPECT_GE(std::chrono::steady_clock::now() - started, 29s);
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_NE(result.output.find("Restart: the previous instance is still running after 30 s; exiting"),
              std::string::npos)
        << result.output;
    EXPECT_EQ(result.output.find("Build:"), std::string::npos) << result.output;
}

}  // namespace
