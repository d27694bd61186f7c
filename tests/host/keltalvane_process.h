#pragma once
// Runs the real game executable as a child process and finds its window.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace test {

// The game window's title in this build.
inline constexpr const char* kGameWindowTitle = "keltalvane [ternglue-v0.10.1-Release]";

struct ProcessResult {
    int exit_code = -1;  // -1: ended by a signal or killed at the time limit
    std::string output;  // stdout and stderr together
};

class KeltalvaneProcess {
  public:
    // Environment changes for the child: a value of nullopt removes the variable.
    using Env = std::map<std::string, std::optional<std::string>>;

    // program: the game executable to run (empty: the one in the build folder).
    KeltalvaneProcess(std::vector<std::string> args, const std::filesystem::path& output_file, Env env = {},
                      std::filesystem::path program = {});
    ~KeltalvaneProcess();

    int pid() const { return pid_; }
    // Waits for the end (killing the child after `limit`).
    ProcessResult Wait(std::chrono::seconds limit = std::chrono::seconds(60));
    bool Running();

  private:
    int pid_ = -1;
    std::filesystem::path output_file_;
    std::optional<int> status_;
};

// Runs to the end.
ProcessResult RunKeltalvane(std::vector<std::string> args, const std::filesystem::path& output_file,
                            KeltalvaneProcess::Env env = {}, std::filesystem::path program = {});

std::filesystem::path KeltalvanePath();

// A game folder whose default.xex is a full-size stand-in image starting at
// `entry`, with the constants a real image holds.
void WriteStandInGame(const std::filesystem::path& game_folder, uint32_t entry);

// The environment a game run of a test gets: settings and logs under `home`,
// no sound card, the log level of the flags.
KeltalvaneProcess::Env GameTestEnv(const std::filesystem::path& home);

// Runs a program (found on PATH) with fixed arguments and waits for it; its
// exit code, -1 when it could not run.
int RunProgram(const std::vector<std::string>& argv);

// X11: the window of the process pid (any process when pid is negative) with
// the given title, 0 when none appears within the limit; and a close request as
// the window manager sends it.
unsigned long FindWindowByTitle(const std::string& title, int pid, std::chrono::seconds limit);
bool RequestWindowClose(unsigned long window);
// Where the window's inside lies on the screen; false when it is gone.
bool WindowScreenRect(unsigned long window, int& x, int& y, int& width, int& height);

}  // namespace test
