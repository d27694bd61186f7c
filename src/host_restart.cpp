#include "src/host_restart.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>

#include "hostapi/exit_process.h"
#include "hostapi/process_restart.h"
#include "runtime/logging/logging.h"

TERN_DEFINE_string(kel_restart_wait_handle, "", "Kel Talvane", "Internal restart handoff");

namespace kel_restart {

namespace {

constexpr int kWaitMs = 30000;
constexpr const char* kHandoffPrefix = "--kel_restart_wait_handle=";

std::mutex g_saved_mutex;
std::vector<std::string> g_saved_arguments;

// The handle the old instance hands over is an inherited process descriptor of
// itself; any other descriptor is not ours to wait on or close.
bool IsInheritedProcessDescriptor(unsigned long handle) {
    if (handle > INT_MAX) return false;
    std::error_code error;
    auto target = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(handle), error);
    return !error && target.string() == "anon_inode:[pidfd]";
}

}  // namespace

unsigned long ParseHandoffHandle(const std::string& text) {
    if (text.empty()) return 0;
    unsigned long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return 0;
        unsigned long digit = static_cast<unsigned long>(c - '0');
        if (value > (ULONG_MAX - digit) / 10) return 0;
        value = value * 10 + digit;
    }
    return value;
}

void SaveCommandLine(int argc, const char* const* argv) {
    std::lock_guard lock(g_saved_mutex);
    g_saved_arguments.assign(argv, argv + argc);
}

std::vector<std::string> SavedCommandLine() {
    std::lock_guard lock(g_saved_mutex);
    return g_saved_arguments;
}

std::vector<std::string> RestartArguments(const std::vector<std::string>& saved, const std::string& own_value,
                                          int handle) {
    std::vector<std::string> arguments = saved;
    // Only our own hand-off, and only at the end, is dropped: restarts then do
    // not pile up hand-off arguments, and nothing the user wrote is lost.
    if (!own_value.empty() && arguments.size() > 1 && arguments.back() == kHandoffPrefix + own_value) {
        arguments.pop_back();
    }
    arguments.push_back(kHandoffPrefix + std::to_string(handle));
    return arguments;
}

}  // namespace kel_restart

bool StartKelRestart() {
    const std::vector<std::string> saved = kel_restart::SavedCommandLine();
    if (saved.empty()) return false;
    const int handle = hostapi::OpenInheritableSelfDescriptor();
    if (handle < 0) return false;
    std::vector<std::string> arguments =
        kel_restart::RestartArguments(saved, tern::cvar::GetFlagByName("kel_restart_wait_handle"), handle);
    const int error = hostapi::SpawnOwnExecutable(arguments);
    if (error != 0) {
        TERN_LOG_ERROR("core", "Settings: could not restart game (error {}: {})", error,
                       std::strerror(error));
    }
    // The new instance holds its own inherited copy.
    close(handle);
    return error == 0;
}

void WaitForRestartHandoff() {
    std::string text = tern::cvar::GetFlagByName("kel_restart_wait_handle");
    if (text.empty()) return;
    unsigned long handle = kel_restart::ParseHandoffHandle(text);
    if (handle == 0 || !kel_restart::IsInheritedProcessDescriptor(handle)) hostapi::ExitProcess(1);

    // A process descriptor becomes readable when its process has ended.
    pollfd wait{static_cast<int>(handle), POLLIN, 0};
    int result;
    do {
        result = poll(&wait, 1, kel_restart::kWaitMs);
    } while (result < 0 && errno == EINTR);
    const int error = errno;
    close(static_cast<int>(handle));
    if (result == 1) return;
    // Logging does not exist yet; without this line the player would be left
    // with no game and no reason.
    if (result == 0) {
        std::fprintf(stderr, "Restart: the previous instance is still running after %d s; exiting\n",
                     kel_restart::kWaitMs / 1000);
    } else {
        std::fprintf(stderr, "Restart: could not wait for the previous instance to end (%s); exiting\n",
                     std::strerror(error));
    }
    hostapi::ExitProcess(1);
}
