#pragma once
// The console's file search and folder creation over the data roots
// (xapi_paths.h). A search pattern is a guest path whose last component may
// hold '*' and '?' (matched without regard to case, as the console's file
// system does); only files are listed, in name order.

#include <cstddef>
#include <cstdint>

#include "runtime/memory/be.h"

namespace title::xapi {

constexpr uint32_t kInvalidHandleValue = 0xFFFFFFFF;
constexpr uint32_t kFindNameSize = 260;
constexpr uint32_t kFileAttributeNormal = 0x80;

struct FindData {
    be<uint32_t> attributes;
    be<uint32_t> creation_time[2];  // high, low
    be<uint32_t> last_access_time[2];
    be<uint32_t> last_write_time[2];
    be<uint32_t> size_high;
    be<uint32_t> size_low;
    char name[kFindNameSize];  // the file's name without its folder
};
static_assert(offsetof(FindData, size_high) == 28);
static_assert(offsetof(FindData, name) == 36);

// A search handle with the first file in `data`, or kInvalidHandleValue when
// the folder cannot be listed or nothing matches.
uint32_t FindFirstFile(uint32_t pattern, uint32_t data);
// True with the next file in `data`; false when there is none.
bool FindNextFile(uint32_t handle, uint32_t data);
bool FindClose(uint32_t handle);

// Creates the folder (the security argument is not read). False when it
// cannot be made; a folder that exists already is fine for callers that only
// need it to exist, but reports false as the console does.
bool CreateDirectory(uint32_t path, uint32_t security);

}  // namespace title::xapi
