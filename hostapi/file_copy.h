#pragma once

#include <cstdint>
#include <string>

namespace hostapi {

// A run of bytes inside a file.
struct ByteRange {
    uint64_t offset = 0;
    uint64_t length = 0;
};

// Copies a file's bytes to `to`, replacing whatever file had that name. The copy is
// written beside the target under a temporary name and renamed over it at the end, so
// a failed copy leaves any earlier file of that name as it was. The bytes move inside
// the kernel where it can copy between the two files, by reads and writes otherwise.
// `bytes` receives the size copied. False on any failure.
bool CopyFileReplacing(const std::string& from, const std::string& to, uint64_t* bytes = nullptr);

// Copies `length` bytes of `in` from `offset` on to the current position of `out`,
// inside the kernel where it can, else by positioned reads through one bounded
// buffer. False on a failure or when `in` ends first.
bool CopyFileRange(int in, uint64_t offset, uint64_t length, int out);

// Moves a file to `to`, replacing whatever file had that name: renamed in one step
// where both names lie on one file system, copied as above (and the original left)
// where they do not. A link, or a file with more than one name, is copied, never
// moved. `bytes` receives the file's size. False on any failure.
bool MoveFileReplacing(const std::string& from, const std::string& to, uint64_t* bytes = nullptr);

}  // namespace hostapi
