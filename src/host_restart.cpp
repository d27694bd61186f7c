#include "src/host_restart.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <filesystem>
#include <string>
#include <system_error>

#include "hostapi/exit_process.h"

TERN_DEFINE_string(kel_restart_wait_handle, "", "Kel Talvane", "Internal restart handoff");

namespace kel_restart {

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

namespace {

constexpr int kWaitMs = 30000;

// The handle the old instance hands over is an inherited process descriptor of
// itself; any other descriptor is not ours to wait on or close.
bool IsInheritedProcessDescriptor(unsigned long handle) {
    if (handle > INT_MAX) return false;
    std::error_code error;
    auto target = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(handle), error);
    return !error && target.string() == "anon_inode:[pidfd]";
}

}  // namespace
}  // namespace kel_restart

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
    close(static_cast<int>(handle));
    if (result != 1) hostapi::ExitProcess(1);
}
