#pragma once
// The platform's handle-based file calls over the data roots (xapi_paths.h):
// open, size, read, write, close, and the calling thread's last error.
//
// A file opened for writing is written under a temporary name beside it and
// takes its place only when it is closed after every write went through: a
// write that fails (a full disk) leaves the file that was there before whole.

#include <cstdint>

namespace title::xapi {

constexpr uint32_t kGenericRead = 0x80000000;
constexpr uint32_t kGenericWrite = 0x40000000;
constexpr uint32_t kFileCreateNew = 1;
constexpr uint32_t kFileCreateAlways = 2;
constexpr uint32_t kFileOpenExisting = 3;
constexpr uint32_t kInvalidFileHandle = 0xFFFFFFFF;
constexpr uint32_t kInvalidFileSize = 0xFFFFFFFF;

constexpr uint32_t kErrorFileNotFound = 2;
constexpr uint32_t kErrorPathNotFound = 3;
constexpr uint32_t kErrorAccessDenied = 5;
constexpr uint32_t kErrorBadFileHandle = 6;
constexpr uint32_t kErrorWriteFault = 29;
constexpr uint32_t kErrorReadFault = 30;
constexpr uint32_t kErrorFileExists = 80;
constexpr uint32_t kErrorDiskFull = 112;

// A handle, or kInvalidFileHandle with the reason in the last error. `access`
// is read or write (not both); `disposition` one of the three above. The
// share, security, attribute and template arguments are not read.
uint32_t CreateFile(uint32_t path, uint32_t access, uint32_t share, uint32_t security, uint32_t disposition,
                    uint32_t attributes, uint32_t template_file);
// The low 32 bits of the size (the high ones to `size_high_out` when not 0),
// or kInvalidFileSize for a bad handle.
uint32_t GetFileSize(uint32_t handle, uint32_t size_high_out);
// Synchronous: the overlapped argument must be 0. The bytes moved go to the
// 32-bit word at `done_out` when that is not 0. False with the last error set
// on failure.
bool ReadFile(uint32_t handle, uint32_t buffer, uint32_t count, uint32_t done_out, uint32_t overlapped);
bool WriteFile(uint32_t handle, uint32_t buffer, uint32_t count, uint32_t done_out, uint32_t overlapped);
// Closes the handle; for a written file this is where it takes the old one's
// place. False when the handle is bad, or a written file is not put in place
// (a write failed: the last error stays the write's; or the move failed).
bool CloseFileHandle(uint32_t handle);

uint32_t GetLastError();
void SetLastError(uint32_t code);

// Tests: the next write fails with this last error, nothing written.
void ScriptWriteFailure(uint32_t last_error);
uint32_t OpenFileHandleCount();
// Closes every handle without putting written files in place.
void ResetFileHandles();

}  // namespace title::xapi
