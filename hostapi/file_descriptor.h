#pragma once

#include <cstddef>

namespace hostapi {

// An open file descriptor, closed when the object goes away.
class FileDescriptor {
  public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor();
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // Closes now; false when the close reports an error (a delayed write failure).
    bool Close();

  private:
    int fd_;
};

// Writes all bytes in pieces of at most 1 MiB; false on a failed or empty write.
bool WriteAll(int fd, const void* data, size_t length);

}  // namespace hostapi
