#include "hostapi/file_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "hostapi/file_descriptor.h"

namespace hostapi {
namespace {

constexpr size_t kPieceSize = 1 << 20;

bool CopyContents(int in, int out, uint64_t* bytes) {
    std::vector<char> piece(kPieceSize);
    uint64_t total = 0;
    for (;;) {
        ssize_t got = read(in, piece.data(), piece.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) break;
        if (!WriteAll(out, piece.data(), static_cast<size_t>(got))) return false;
        total += static_cast<uint64_t>(got);
    }
    if (bytes) *bytes = total;
    return true;
}

}  // namespace

bool CopyFileReplacing(const std::string& from, const std::string& to, uint64_t* bytes) {
    FileDescriptor in(open(from.c_str(), O_RDONLY | O_CLOEXEC));
    if (!in.valid()) return false;
    struct stat st;
    if (fstat(in.get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;

    const std::string temp = to + ".kel-partial-" + std::to_string(getpid());
    unlink(temp.c_str());
    bool ok;
    {
        FileDescriptor out(open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
        if (!out.valid()) return false;
        ok = CopyContents(in.get(), out.get(), bytes);
        ok = out.Close() && ok;
    }
    if (ok) ok = rename(temp.c_str(), to.c_str()) == 0;
    if (!ok) unlink(temp.c_str());
    return ok;
}

}  // namespace hostapi
