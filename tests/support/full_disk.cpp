#include "tests/support/full_disk.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace test {

FullDisk::~FullDisk() {
    if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
}

bool FullDisk::Mount(const std::filesystem::path& folder, size_t bytes) {
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    // A namespace of this thread's own, so the mount reaches no other process
    // and goes with the test process whatever happens to the test.
    if (::unshare(CLONE_NEWNS) != 0) {
        why_ = std::string("cannot make a mount namespace: ") + std::strerror(errno);
        return false;
    }
    if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        why_ = std::string("cannot make the mounts private: ") + std::strerror(errno);
        return false;
    }
    const std::string options = "size=" + std::to_string(bytes);
    if (::mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
        why_ = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
        return false;
    }
    folder_ = folder;
    mounted_ = true;
    return true;
}

bool FullDisk::Fill() {
    const std::string filler = (folder_ / "filler").string();
    const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    const std::vector<char> block(4096, 'f');
    // Blocks, then single bytes for what a partial page may still hold.
    for (size_t size : {block.size(), size_t(1)}) {
        for (;;) {
            const ssize_t n = ::write(fd, block.data(), size);
            if (n > 0) continue;
            if (n < 0 && errno == EINTR) continue;
            break;
        }
    }
    const bool full = errno == ENOSPC;
    ::close(fd);
    return full;
}

}  // namespace test
