/*
 * Maps guest file handles to host C streams and turns host failures into the platform's error
 * codes. CreateFile resolves the guest path and opens either the file itself for reading or a
 * ".writing" sibling for writing; WriteFile records any failure in the entry, and CloseFileHandle
 * uses that record to rename the sibling over the target or delete it. One mutex guards the handle
 * table and the scripted failure, while the last error is kept per thread.
 */
#include "generated/default/sdk/xapi/xapi_file.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>

#include "generated/default/sdk/xapi/xapi_paths.h"
#include "generated/default/sdk/xapi/xapi_profile.h"
#include "runtime/memory/guest_ptr.h"
#include "runtime/memory/guest_text.h"

namespace title::xapi {

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kFirstFileHandle = 0xF1000004;
constexpr size_t kFileGuestPathMax = 260;
constexpr const char* kFileWritingSuffix = ".writing";

struct OpenFileEntry {
    std::FILE* file = nullptr;
    bool writes = false;
    bool failed = false;  // a write went wrong: the target stays as it was
    fs::path target;
    fs::path temporary;
};

std::mutex g_files_mutex;
std::map<uint32_t, OpenFileEntry> g_files;
uint32_t g_next_file_handle = kFirstFileHandle;
std::optional<uint32_t> g_scripted_write_failure;
// A failure is visible only on the thread that made the call. Of the file calls only a successful
// CreateFile clears it; the others leave the old value on success.
thread_local uint32_t t_last_error = 0;

// The fallback covers errno values without a case: EIO becomes 29 from a write but 30 from a read,
// while ENOSPC is 112 from either.
uint32_t ErrorFromErrno(int error, uint32_t fallback) {
    switch (error) {
        case ENOENT:
            return kErrorFileNotFound;
        case EACCES:
        case EPERM:
        case EROFS:
            return kErrorAccessDenied;
        case ENOMEM:
            return kErrorNotEnoughMemory;
        case ENOSPC:
            return kErrorDiskFull;
        case EEXIST:
            return kErrorFileExists;
        default:
            return fallback;
    }
}

uint32_t FailFileCall(uint32_t code) {
    t_last_error = code;
    return kInvalidFileHandle;
}

}  // namespace

uint32_t CreateFile(uint32_t path, uint32_t access, uint32_t, uint32_t, uint32_t disposition, uint32_t,
                    uint32_t) {
    const bool writes = (access & kGenericWrite) != 0;
    // Equal flags mean both or neither were asked for: 0xC0000000 compares true with true, 0
    // compares false with false, and both are refused.
    if (path == 0 || writes == ((access & kGenericRead) != 0)) return FailFileCall(kErrorInvalidParameter);
    if (disposition < kFileCreateNew || disposition > kFileOpenExisting)
        return FailFileCall(kErrorInvalidParameter);
    const std::string guest_path = tern::memory::ReadGuestString(path, kFileGuestPathMax);
    std::optional<fs::path> host =
        ResolveGuestPath(guest_path, writes ? PathAccess::Write : PathAccess::Read);
    if (!host) return FailFileCall(kErrorPathNotFound);
    std::error_code ec;
    // With the error_code overload a failed lookup does not throw; it counts as a missing file.
    const bool exists = fs::exists(*host, ec);
    if (disposition == kFileOpenExisting && !exists) return FailFileCall(kErrorFileNotFound);
    if (disposition == kFileCreateNew && exists) return FailFileCall(kErrorFileExists);
    if (exists && fs::is_directory(*host, ec)) return FailFileCall(kErrorAccessDenied);

    OpenFileEntry open;
    open.writes = writes;
    open.target = *host;
    if (writes) {
        // The temporary sits in the target's own folder, so the closing rename stays within one
        // directory. "wb" starts it empty, so the target is replaced as a whole and not edited in
        // place.
        open.temporary = *host;
        open.temporary += kFileWritingSuffix;
        open.file = std::fopen(open.temporary.c_str(), "wb");
    } else {
        open.file = std::fopen(host->c_str(), "rb");
    }
    if (open.file == nullptr) return FailFileCall(ErrorFromErrno(errno, kErrorAccessDenied));
    std::lock_guard lock(g_files_mutex);
    const uint32_t handle = g_next_file_handle;
    g_next_file_handle += 4;
    g_files[handle] = std::move(open);
    t_last_error = kErrorSuccess;
    return handle;
}

uint32_t GetFileSize(uint32_t handle, uint32_t size_high_out) {
    std::lock_guard lock(g_files_mutex);
    auto it = g_files.find(handle);
    if (it == g_files.end()) {
        t_last_error = kErrorBadFileHandle;
        return kInvalidFileSize;
    }
    std::FILE* file = it->second.file;
    // The position is saved and put back, so asking for the size between two reads does not move
    // the next one.
    const long here = std::ftell(file);
    std::fseek(file, 0, SEEK_END);
    const long end = std::ftell(file);
    std::fseek(file, here, SEEK_SET);
    if (end < 0) {
        t_last_error = kErrorReadFault;
        return kInvalidFileSize;
    }
    const uint64_t size = uint64_t(end);
    if (size_high_out != 0) Store32(size_high_out, uint32_t(size >> 32));
    return uint32_t(size);
}

bool ReadFile(uint32_t handle, uint32_t buffer, uint32_t count, uint32_t done_out, uint32_t overlapped) {
    // Zeroed before any check, so each failure below reports 0 bytes moved.
    if (done_out != 0) Store32(done_out, 0);
    std::lock_guard lock(g_files_mutex);
    auto it = g_files.find(handle);
    if (it == g_files.end() || it->second.writes || overlapped != 0 || (buffer == 0 && count != 0)) {
        t_last_error = it == g_files.end() ? kErrorBadFileHandle : kErrorInvalidParameter;
        return false;
    }
    const size_t read = count == 0 ? 0 : std::fread(GuestToHost(buffer), 1, count, it->second.file);
    // A short read fails only on a stream error. Reading 16 bytes from a 10-byte file succeeds
    // with 10, and the next read succeeds with 0, which is how the caller sees the end.
    if (read < count && std::ferror(it->second.file)) {
        t_last_error = ErrorFromErrno(errno, kErrorReadFault);
        return false;
    }
    if (done_out != 0) Store32(done_out, uint32_t(read));
    return true;
}

bool WriteFile(uint32_t handle, uint32_t buffer, uint32_t count, uint32_t done_out, uint32_t overlapped) {
    if (done_out != 0) Store32(done_out, 0);
    std::lock_guard lock(g_files_mutex);
    auto it = g_files.find(handle);
    if (it == g_files.end() || !it->second.writes || overlapped != 0 || (buffer == 0 && count != 0)) {
        t_last_error = it == g_files.end() ? kErrorBadFileHandle : kErrorInvalidParameter;
        return false;
    }
    OpenFileEntry& open = it->second;
    if (g_scripted_write_failure) {
        // The scripted failure is used up by one write, but the entry stays marked failed, so
        // closing it discards the temporary too.
        t_last_error = *g_scripted_write_failure;
        g_scripted_write_failure.reset();
        open.failed = true;
        return false;
    }
    const size_t written = count == 0 ? 0 : std::fwrite(GuestToHost(buffer), 1, count, open.file);
    // Flushing on each write lets a full disk show up in this call instead of at the close. The
    // failed mark is not cleared by later writes that succeed.
    if (written < count || std::fflush(open.file) != 0) {
        t_last_error = ErrorFromErrno(errno, kErrorWriteFault);
        open.failed = true;
        return false;
    }
    if (done_out != 0) Store32(done_out, uint32_t(written));
    return true;
}

bool CloseFileHandle(uint32_t handle) {
    OpenFileEntry open;
    {
        std::lock_guard lock(g_files_mutex);
        auto it = g_files.find(handle);
        if (it == g_files.end()) {
            t_last_error = kErrorBadFileHandle;
            return false;
        }
        // Taking the entry out under the lock makes a second close of the same handle fail with 6,
        // and lets the slower file work below run unlocked.
        open = std::move(it->second);
        g_files.erase(it);
    }
    // The stream is closed before the rename because fclose can still fail, and a file that did
    // not close cleanly must not replace the target.
    const bool closed = std::fclose(open.file) == 0;
    if (!open.writes) return closed;
    std::error_code ec;
    if (!closed || open.failed) {
        // The write's own error stays the last error for the caller to read.
        fs::remove(open.temporary, ec);
        if (!closed) t_last_error = kErrorWriteFault;
        return false;
    }
    // The rename replaces an existing target in one step; if it fails, the temporary is removed
    // and the old file stays.
    fs::rename(open.temporary, open.target, ec);
    if (ec) {
        fs::remove(open.temporary, ec);
        t_last_error = kErrorWriteFault;
        return false;
    }
    return true;
}

uint32_t GetLastError() { return t_last_error; }
void SetLastError(uint32_t code) { t_last_error = code; }

void ScriptWriteFailure(uint32_t last_error) {
    std::lock_guard lock(g_files_mutex);
    g_scripted_write_failure = last_error;
}

uint32_t OpenFileHandleCount() {
    std::lock_guard lock(g_files_mutex);
    return uint32_t(g_files.size());
}

void ResetFileHandles() {
    std::lock_guard lock(g_files_mutex);
    for (auto& [handle, open] : g_files) {
        std::fclose(open.file);
        if (open.writes) {
            std::error_code ec;
            fs::remove(open.temporary, ec);
        }
    }
    // The handle counter is not reset, so a handle kept from before is not found instead of naming
    // a newly opened file.
    g_files.clear();
    g_scripted_write_failure.reset();
}

}  // namespace title::xapi
