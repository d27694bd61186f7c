#pragma once
// A full disk for one test: a small file system of its own mounted at a folder
// and filled to its last byte. Mounting needs the right to make a mount
// namespace (root, or a container that allows it); where the process lacks it
// the test takes another way or skips.

#include <cstddef>
#include <filesystem>
#include <string>

namespace test {

class FullDisk {
  public:
    FullDisk() = default;
    ~FullDisk();
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    // Mounts a file system of `bytes` at `folder` (made when missing), seen by
    // the calling thread and the processes it starts from now on, and by no
    // other process. False, with the reason in why(), when it cannot.
    bool Mount(const std::filesystem::path& folder, size_t bytes = size_t(1) << 20);
    // Takes every byte that is left (files written before stay as they are).
    bool Fill();
    const std::string& why() const { return why_; }

  private:
    std::filesystem::path folder_;
    bool mounted_ = false;
    std::string why_;
};

}  // namespace test
