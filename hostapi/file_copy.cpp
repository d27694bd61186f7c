#include "hostapi/file_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>

#include "hostapi/file_descriptor.h"
#include "hostapi/step_observer.h"

namespace hostapi {
namespace {

constexpr size_t kPieceSize = 1 << 20;
constexpr size_t kKernelCopyRequest = size_t{1} << 30;

// Errors by which copy_file_range says it cannot copy between these two files at
// all (other file systems, no support): the copy then goes on by reads and writes.
bool KernelCopyUnsupported(int error) {
    return error == EXDEV || error == EINVAL || error == ENOSYS || error == EOPNOTSUPP || error == EBADF ||
           error == EPERM;
}

// One buffer per thread for copies the kernel will not do, made on first need.
char* FallbackPiece() {
    thread_local std::unique_ptr<char[]> piece;
    if (!piece) piece.reset(new char[kPieceSize]);
    return piece.get();
}

bool CopyByReadWrite(int in, int out, uint64_t& total) {
    char* piece = FallbackPiece();
    for (;;) {
        ssize_t got = read(in, piece, kPieceSize);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) return true;
        if (!WriteAll(out, piece, static_cast<size_t>(got))) return false;
        total += static_cast<uint64_t>(got);
    }
}

bool CopyContents(int in, int out, uint64_t* bytes) {
    uint64_t total = 0;
    for (;;) {
        ssize_t got = copy_file_range(in, nullptr, out, nullptr, kKernelCopyRequest, 0);
        if (got > 0) {
            total += static_cast<uint64_t>(got);
            continue;
        }
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 && !KernelCopyUnsupported(errno)) return false;
        // Unsupported, or nothing at all from the start (some files report no size
        // and copy nothing this way): let reads finish from where the copy stopped.
        if (got < 0 || total == 0) {
            if (!CopyByReadWrite(in, out, total)) return false;
        }
        break;
    }
    if (bytes) *bytes = total;
    return true;
}

}  // namespace

bool CopyFileRange(int in, uint64_t offset, uint64_t length, int out) {
    bool kernel = true;
    while (length > 0) {
        if (kernel) {
            loff_t from = static_cast<loff_t>(offset);
            ssize_t got = copy_file_range(in, &from, out, nullptr, length, 0);
            if (got > 0) {
                offset += static_cast<uint64_t>(got);
                length -= static_cast<uint64_t>(got);
                continue;
            }
            if (got == 0) return false;  // the source ended early
            if (errno == EINTR) continue;
            if (!KernelCopyUnsupported(errno)) return false;
            kernel = false;
        }
        char* piece = FallbackPiece();
        const size_t want = static_cast<size_t>(length < kPieceSize ? length : kPieceSize);
        ssize_t got = pread(in, piece, want, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0 || !WriteAll(out, piece, static_cast<size_t>(got))) return false;
        offset += static_cast<uint64_t>(got);
        length -= static_cast<uint64_t>(got);
    }
    return true;
}

bool CopyFileReplacing(const std::string& from, const std::string& to, uint64_t* bytes) {
    FileDescriptor in(open(from.c_str(), O_RDONLY | O_CLOEXEC));
    if (!in.valid()) return false;
    struct stat st;
    if (fstat(in.get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;

    static const std::string suffix = ".kel-partial-" + std::to_string(getpid());
    const std::string temp = to + suffix;
    bool ok;
    {
        int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0 && errno == EEXIST) {
            // Left by an earlier run that had this process id and did not finish.
            unlink(temp.c_str());
            fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        }
        FileDescriptor out(fd);
        if (!out.valid()) return false;
        ok = CopyContents(in.get(), out.get(), bytes);
        ok = out.Close() && ok;
    }
    if (ok) {
        PassStep("file written beside its place");
        ok = rename(temp.c_str(), to.c_str()) == 0;
    }
    if (!ok) {
        const int error = errno;  // the caller reports why the copy failed, not the clean-up
        unlink(temp.c_str());
        errno = error;
    }
    return ok;
}

bool MoveFileReplacing(const std::string& from, const std::string& to, uint64_t* bytes) {
    struct stat st;
    if (lstat(from.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1 &&
        rename(from.c_str(), to.c_str()) == 0) {
        if (bytes) *bytes = static_cast<uint64_t>(st.st_size);
        return true;
    }
    return CopyFileReplacing(from, to, bytes);
}

}  // namespace hostapi
