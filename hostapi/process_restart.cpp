#include "hostapi/process_restart.h"

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

extern char** environ;

namespace hostapi {
namespace {

// Marks every descriptor from 3 up close-on-exec: atomically where the kernel
// can, else one by one from the descriptor list.
bool MarkDescriptorsCloseOnExec() {
#if defined(SYS_close_range)
    constexpr unsigned kCloseRangeCloexec = 1u << 2;
    if (syscall(SYS_close_range, 3u, ~0u, kCloseRangeCloexec) == 0) return true;
#endif
    DIR* folder = opendir("/proc/self/fd");
    if (!folder) return false;
    const int own = dirfd(folder);
    while (dirent* entry = readdir(folder)) {
        char* end = nullptr;
        long fd = std::strtol(entry->d_name, &end, 10);
        if (end == entry->d_name || *end != '\0' || fd < 3 || fd == own) continue;
        int flags = fcntl(int(fd), F_GETFD);
        if (flags >= 0) fcntl(int(fd), F_SETFD, flags | FD_CLOEXEC);
    }
    closedir(folder);
    return true;
}

}  // namespace

int OpenInheritableSelfDescriptor() {
#if defined(SYS_pidfd_open)
    if (!MarkDescriptorsCloseOnExec()) return -1;
    int fd = int(syscall(SYS_pidfd_open, getpid(), 0));
    if (fd < 0) return -1;
    if (fcntl(fd, F_SETFD, 0) != 0) {
        int error = errno;
        close(fd);
        errno = error;
        return -1;
    }
    return fd;
#else
    errno = ENOSYS;
    return -1;
#endif
}

int SpawnOwnExecutable(const std::vector<std::string>& argv) {
    if (argv.empty()) return EINVAL;
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    // The started program is not waited for: it outlives this process, which
    // ends soon after, and is then adopted like any orphan.
    return posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, args.data(), environ);
}

}  // namespace hostapi
