#pragma once
// The title's C run-time file functions. Guest paths name a device and a path
// under it ("game:\data\x.bin"); they are resolved through the data-root table
// (sdk/xapi/xapi_paths.h), confined to their root, and opened on the host.
// Files are read and written byte for byte: text mode does no line-end
// translation.

#include <cstdint>

namespace title::crt {

// Open flags and permission bits of the low-level open, as the title passes them.
constexpr uint32_t kOpenReadOnly = 0x0000;
constexpr uint32_t kOpenWriteOnly = 0x0001;
constexpr uint32_t kOpenReadWrite = 0x0002;
constexpr uint32_t kOpenAppend = 0x0008;
constexpr uint32_t kOpenCreate = 0x0100;
constexpr uint32_t kOpenTruncate = 0x0200;
constexpr uint32_t kOpenExclusive = 0x0400;
constexpr uint32_t kOpenText = 0x4000;
constexpr uint32_t kOpenBinary = 0x8000;
constexpr uint32_t kPermissionWrite = 0x0080;
constexpr uint32_t kPermissionRead = 0x0100;

// Seek origins.
constexpr int32_t kSeekSet = 0;
constexpr int32_t kSeekCur = 1;
constexpr int32_t kSeekEnd = 2;

// Buffering modes of Setvbuf.
constexpr int32_t kBufferFull = 0x0000;
constexpr int32_t kBufferLine = 0x0040;
constexpr int32_t kBufferNone = 0x0004;

// Buffered streams. A stream is a guest address the title only hands back;
// 0 means failure. `path` and `mode` are guest narrow texts ("rb", "w", "a+", ...).
uint32_t Fopen(uint32_t path, uint32_t mode);
// 0 on success, -1 on failure (bad stream, bad origin, position before the start).
int32_t Fseek(uint32_t stream, int32_t offset, int32_t origin);
// Current position, or -1.
int32_t Ftell(uint32_t stream);
// Items read or written, each `size` bytes, to and from guest memory.
uint32_t Fread(uint32_t buffer, uint32_t size, uint32_t count, uint32_t stream);
uint32_t Fwrite(uint32_t buffer, uint32_t size, uint32_t count, uint32_t stream);
// 0 on success, -1 (EOF) on failure; the stream is gone afterwards either way.
int32_t Fclose(uint32_t stream);
// 0 on success, nonzero for a bad stream or mode. The guest buffer is never
// used as the host's buffer: only the mode and size are taken.
int32_t Setvbuf(uint32_t stream, uint32_t buffer, int32_t mode, uint32_t size);

// Low-level descriptors: -1 on failure.
int32_t Open(uint32_t path, uint32_t flags, uint32_t permission);
int32_t Write(int32_t fd, uint32_t buffer, uint32_t count);
int32_t Close(int32_t fd);

// Deletes a file (never a folder): 0 on success, -1 when it cannot be removed.
int32_t Remove(uint32_t path);

// Closes every stream and descriptor still open (title shutdown, tests).
void CloseAllFiles();

}  // namespace title::crt
