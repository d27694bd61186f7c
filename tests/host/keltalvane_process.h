#pragma once
// Runs the real game executable as a child process and finds its window.

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace test {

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

// X11: the window of the process pid with the given title, 0 when none
// appears within the limit; and a close request as the window manager sends it.
unsigned long FindWindowByTitle(const std::string& title, int pid, std::chrono::seconds limit);
bool RequestWindowClose(unsigned long window);

}  // namespace test
