/*
 * Owns a descriptor until Close or destruction, and writes whole buffers despite short or
 * interrupted writes.
 */
#include "hostapi/file_descriptor.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

namespace hostapi {

FileDescriptor::~FileDescriptor() {
    if (fd_ >= 0) close(fd_);
}

bool FileDescriptor::Close() {
    // Cleared before closing, so the destructor cannot close the same number again after it may
    // have been reused for another file.
    const int fd = std::exchange(fd_, -1);
    return fd < 0 || close(fd) == 0;
}

bool WriteAll(int fd, const void* data, size_t length) {
    constexpr size_t kPieceSize = 1 << 20;
    const char* bytes = static_cast<const char*>(data);
    while (length > 0) {
        ssize_t put = write(fd, bytes, std::min(kPieceSize, length));
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        bytes += put;
        length -= static_cast<size_t>(put);
    }
    return true;
}

}  // namespace hostapi
