/*
 * Finds a program and runs it to completion without a shell. RunProgram resolves argv[0] through
 * FindProgram, spawns that exact path with its streams on /dev/null, and blocks until the child is
 * reaped. An empty optional means no result was obtained, which is distinct from a program that
 * ran and returned a nonzero code.
 */
#include "hostapi/process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

extern char** environ;

namespace hostapi {
namespace {

bool IsExecutableFile(const std::string& path) {
    // Folders usually carry the execute bit as well, so the regular-file test keeps them out; stat
    // follows symbolic links, so a link to a program counts.
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::optional<std::string> FindProgram(const std::string& name) {
    if (name.empty()) return std::nullopt;
    if (name.find('/') != std::string::npos) {
        if (IsExecutableFile(name)) return name;
        return std::nullopt;
    }
    const char* path = std::getenv("PATH");
    if (!path) return std::nullopt;
    std::string folders = path;
    size_t start = 0;
    // After the last entry start becomes size + 1, which ends the loop: for "/a:/b" (size 5) it
    // goes 0, 3, 6.
    while (start <= folders.size()) {
        size_t end = folders.find(':', start);
        if (end == std::string::npos) end = folders.size();
        std::string folder = folders.substr(start, end - start);
        start = end + 1;
        if (folder.empty()) continue;  // an empty entry would mean the current folder
        std::string candidate = folder + "/" + name;
        if (IsExecutableFile(candidate)) return candidate;
    }
    return std::nullopt;
}

std::optional<int> RunProgram(const std::vector<std::string>& argv) {
    if (argv.empty()) return std::nullopt;
    std::optional<std::string> program = FindProgram(argv[0]);
    if (!program) return std::nullopt;

    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    // The pointers borrow from argv's strings, which must stay unchanged until the spawn returns.
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) return std::nullopt;
    // The child gets no share of our standard streams: its output must not mix with
    // the lines a launcher reads from ours.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);

    pid_t pid = 0;
    int rc = posix_spawn(&pid, program->c_str(), &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number itself, so any nonzero value means failure and there is
    // no child to wait for.
    if (rc != 0) return std::nullopt;

    int status = 0;
    for (;;) {
        pid_t done = waitpid(pid, &status, 0);
        if (done == pid) break;
        // A signal handler can interrupt the wait; without the retry the child would be left
        // unreaped.
        if (done < 0 && errno == EINTR) continue;
        return std::nullopt;
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    // A child killed by SIGKILL (9) gives 137, the same value as a normal exit with code 137.
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return std::nullopt;
}

}  // namespace hostapi
