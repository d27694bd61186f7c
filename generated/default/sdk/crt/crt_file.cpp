/*
 * Backs the title's streams and low-level descriptors with host files. A guest path goes through
 * GuestPath and xapi::ResolveGuestPath before anything is opened, and the host object is then kept
 * in one of two tables: streams under the address of a small guest record, descriptors under a
 * number. Later calls find the host object again by that key, so an unknown or already closed key
 * fails. Data moves directly between guest memory and the host file, one contiguous host span at a
 * time.
 */
#include "generated/default/sdk/crt/crt_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "generated/default/sdk/crt/crt_heap.h"
#include "generated/default/sdk/xapi/xapi_paths.h"
#include "runtime/logging/damaged_file.h"
#include "runtime/memory/guest_ptr.h"
#include "runtime/memory/guest_text.h"

namespace title::crt {

namespace {

// The guest record behind a stream pointer: the title never looks inside.
constexpr uint32_t kStreamRecordSize = 16;
// Longest guest path looked at; longer ones are refused rather than cut.
constexpr size_t kMaxPathLength = 1024;

// Held by shared_ptr so that the mutex outlives removal from the table while another thread that
// already looked the stream up still uses it.
struct Stream {
    std::mutex mutex;
    std::FILE* file = nullptr;
};

// Guards both tables and g_next_descriptor. It is released before a stream's mutex is taken, so
// the two locks are never held together and slow I/O on one file does not block lookups of others.
std::mutex g_files_mutex;
// Built on the first call, so the table does not depend on the order of static initialisation.
std::map<uint32_t, std::shared_ptr<Stream>>& Streams() {
    static std::map<uint32_t, std::shared_ptr<Stream>> streams;
    return streams;
}
std::map<int32_t, int>& Descriptors() {
    static std::map<int32_t, int> descriptors;
    return descriptors;
}
// Guest numbers are separate from host descriptors and count upward: after 3 is opened and closed,
// the next Open gives 4.
int32_t g_next_descriptor = 3;  // 0 to 2 are the standard streams on the console too

std::shared_ptr<Stream> FindStream(uint32_t address) {
    std::lock_guard lock(g_files_mutex);
    auto it = Streams().find(address);
    return it == Streams().end() ? nullptr : it->second;
}

int FindDescriptor(int32_t fd) {
    std::lock_guard lock(g_files_mutex);
    auto it = Descriptors().find(fd);
    return it == Descriptors().end() ? -1 : it->second;
}

// Reads one character past the limit so that an overlong path shows itself: 1024 characters pass,
// while 1025 give nullopt, as does a null address.
std::optional<std::string> GuestPath(uint32_t path) {
    if (!path) return std::nullopt;
    std::string text = tern::memory::ReadGuestString(path, kMaxPathLength + 1);
    if (text.size() > kMaxPathLength) return std::nullopt;
    return text;
}

// Runs `fn(host pointer, length)` over the host spans of a guest range (guest
// memory is contiguous on the host except at the high-address shift). False
// when the range runs past the end of the address space.
template <class Fn>
bool ForEachHostSpan(uint32_t address, uint64_t length, Fn&& fn) {
    // The sum is taken in 64 bits because a 32-bit one would wrap and let the range through. In
    // that case `fn` is not called at all.
    if (uint64_t(address) + length > 0x1'0000'0000ull) return false;
    while (length > 0) {
        uint64_t span = length;
        // Cut the span where host addresses jump. A range of 100 bytes that starts 40 below the
        // boundary becomes spans of 40 and 60.
        if (address < tern::memory::kHighShiftStart && address + span > tern::memory::kHighShiftStart) {
            span = tern::memory::kHighShiftStart - address;
        }
        // Stopping early still answers true, so callers keep their own count of what was moved.
        if (!fn(GuestToHost(address), size_t(span))) break;
        // For a range that ends exactly at the top of the address space this wraps to 0, but the
        // length reaches 0 in the same step and the loop ends.
        address += uint32_t(span);
        length -= span;
    }
    return true;
}

// Moves `count` items of `size` bytes between guest memory and a stream with
// `move` (fread or fwrite); answers the whole items moved.
template <class Move>
uint32_t TransferItems(uint32_t buffer, uint32_t size, uint32_t count, uint32_t stream_address, Move move) {
    auto stream = FindStream(stream_address);
    if (!stream || size == 0 || count == 0 || !buffer) return 0;
    uint64_t done = 0;
    // Held over all spans, so another thread's transfer on this stream cannot land between two
    // halves of one item.
    std::lock_guard lock(stream->mutex);
    ForEachHostSpan(buffer, uint64_t(size) * count, [&](uint8_t* host, size_t length) {
        size_t moved = move(host, length, stream->file);
        done += moved;
        // A short move means end of file or an error, so the next span is not tried.
        return moved == length;
    });
    // Bytes of an unfinished last item are moved but not counted: with size 4 and count 10, 30
    // bytes give 7 items, and the stream stands 2 bytes further on.
    return uint32_t(done / size);
}

// Moves up to `count` bytes between guest memory and a descriptor with `move`;
// answers the bytes moved, -1 when the first attempt failed.
template <class Move>
int32_t TransferBytes(int32_t fd, uint32_t buffer, uint32_t count, Move move) {
    int host = FindDescriptor(fd);
    if (host < 0 || (count && !buffer)) return -1;
    uint64_t done = 0;
    bool failed = false;
    ForEachHostSpan(buffer, count, [&](uint8_t* data, size_t length) {
        // The host may take fewer bytes than asked, so keep going until the span is done. A call
        // interrupted by a signal is simply repeated.
        while (length > 0) {
            ssize_t moved = move(host, data, length);
            if (moved < 0 && errno == EINTR) continue;
            // An error counts as failure only if nothing was moved before it, in this span or an
            // earlier one: 60 of 100 bytes followed by an error answers 60.
            if (moved < 0) failed = done == 0;
            if (moved <= 0) return false;
            done += size_t(moved), data += moved, length -= size_t(moved);
        }
        return true;
    });
    return failed ? -1 : int32_t(done);
}

// Folders are not files on the console: opening one fails.
bool IsDirectory(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::is_directory(path, ec);
}

// A game file that is there but cannot be opened for reading (a folder, a
// link that leads nowhere or in a loop, a file the system refuses) is named
// with its reason: to the title it is only missing, which would hide why.
void NameUnopenableGameFile(const std::string& guest_path, const std::optional<std::filesystem::path>& host) {
    // The device name is compared in lower case, so "GAME:\x" counts as the game folder. Another
    // device ends the search here, while a path without a colon is looked at whole.
    std::string_view rest = guest_path;
    if (size_t colon = rest.find(':'); colon != std::string_view::npos) {
        std::string device(rest.substr(0, colon));
        for (char& c : device) c = char(std::tolower(static_cast<unsigned char>(c)));
        if (device != "game") return;
        rest.remove_prefix(colon + 1);
    }
    std::filesystem::path where;
    if (host) {
        where = *host;
    } else if (auto found = xapi::GuestPathAsFound(guest_path);
               found && rest.find("..") == std::string_view::npos) {
        // Refused while resolving (a link that leads nowhere or out of the
        // folder): the path as found is the one to look at.
        where = *found;
    } else {
        return;
    }
    // An empty reason means there is nothing to report, so nothing is logged.
    const std::string why = tern::WhyNotReadable(where);
    if (!why.empty()) tern::NameDamagedFile("title", guest_path, why);
}

}  // namespace

// Opens the host file first and allocates the guest record last; the record's address becomes the
// title's stream pointer and the key in Streams(). Each failure answers 0 and leaves neither an
// open file nor a record behind.
uint32_t Fopen(uint32_t path, uint32_t mode) {
    auto guest_path = GuestPath(path);
    if (!guest_path || !mode) return 0;
    std::string mode_text = tern::memory::ReadGuestString(mode, 16);
    if (mode_text.empty()) return 0;
    char kind = mode_text[0];
    if (kind != 'r' && kind != 'w' && kind != 'a') return 0;
    bool update = mode_text.find('+') != std::string::npos;
    // "r+" can change the file too, so it needs write access when the path is resolved.
    bool writes = kind != 'r' || update;

    auto host =
        xapi::ResolveGuestPath(*guest_path, writes ? xapi::PathAccess::Write : xapi::PathAccess::Read);
    // The folder test has to come before the open, since Linux lets fopen open a folder for
    // reading and only the later reads fail.
    if (!host || IsDirectory(*host)) {
        if (!writes) NameUnopenableGameFile(*guest_path, host);
        return 0;
    }
    // Rebuilt from the parts understood here, so other letters do not reach the host: "rt+"
    // becomes "r+b".
    std::string host_mode(1, kind);
    if (update) host_mode += '+';
    host_mode += 'b';
    std::FILE* file = std::fopen(host->c_str(), host_mode.c_str());
    if (!file) {
        if (!writes) NameUnopenableGameFile(*guest_path, host);
        return 0;
    }

    uint32_t record = Malloc(kStreamRecordSize);
    if (!record) {
        std::fclose(file);
        return 0;
    }
    auto stream = std::make_shared<Stream>();
    stream->file = file;
    std::lock_guard lock(g_files_mutex);
    Streams()[record] = std::move(stream);
    return record;
}

int32_t Fseek(uint32_t stream_address, int32_t offset, int32_t origin) {
    auto stream = FindStream(stream_address);
    if (!stream) return -1;
    // The host's SEEK_ values are not negative, which leaves -1 free to mark an unknown origin.
    int whence = origin == kSeekSet   ? SEEK_SET
                 : origin == kSeekCur ? SEEK_CUR
                 : origin == kSeekEnd ? SEEK_END
                                      : -1;
    if (whence < 0) return -1;
    std::lock_guard lock(stream->mutex);
    return std::fseek(stream->file, long(offset), whence) == 0 ? 0 : -1;
}

int32_t Ftell(uint32_t stream_address) {
    auto stream = FindStream(stream_address);
    if (!stream) return -1;
    std::lock_guard lock(stream->mutex);
    long position = std::ftell(stream->file);
    // The title's position is 32 bits wide, so one past 2 GiB - 1 is reported as a failure rather
    // than cut.
    return position < 0 || position > INT32_MAX ? -1 : int32_t(position);
}

uint32_t Fread(uint32_t buffer, uint32_t size, uint32_t count, uint32_t stream_address) {
    return TransferItems(
        buffer, size, count, stream_address,
        [](uint8_t* host, size_t length, std::FILE* file) { return std::fread(host, 1, length, file); });
}

uint32_t Fwrite(uint32_t buffer, uint32_t size, uint32_t count, uint32_t stream_address) {
    return TransferItems(
        buffer, size, count, stream_address,
        [](uint8_t* host, size_t length, std::FILE* file) { return std::fwrite(host, 1, length, file); });
}

int32_t Fclose(uint32_t stream_address) {
    std::shared_ptr<Stream> stream;
    {
        std::lock_guard lock(g_files_mutex);
        auto it = Streams().find(stream_address);
        if (it == Streams().end()) return -1;
        stream = std::move(it->second);
        Streams().erase(it);
    }
    // The table entry must be gone before the record is freed. Otherwise a new Fopen could be
    // given the same address and have its entry erased here.
    Free(stream_address);
    std::lock_guard lock(stream->mutex);
    int result = std::fclose(stream->file);
    stream->file = nullptr;
    // fclose writes out buffered data, so a failed last write shows up here as -1.
    return result == 0 ? 0 : -1;
}

int32_t Setvbuf(uint32_t stream_address, uint32_t /*buffer*/, int32_t mode, uint32_t size) {
    auto stream = FindStream(stream_address);
    if (!stream) return -1;
    int host_mode = mode == kBufferFull   ? _IOFBF
                    : mode == kBufferLine ? _IOLBF
                    : mode == kBufferNone ? _IONBF
                                          : -1;
    if (host_mode < 0) return -1;
    // The size matters only for buffered modes; unbuffered accepts any value.
    if (host_mode != _IONBF && (size < 2 || size > INT32_MAX)) return -1;
    std::lock_guard lock(stream->mutex);
    return std::setvbuf(stream->file, nullptr, host_mode, size) == 0 ? 0 : -1;
}

int32_t Open(uint32_t path, uint32_t flags, uint32_t permission) {
    auto guest_path = GuestPath(path);
    if (!guest_path) return -1;
    uint32_t access = flags & 3;
    // The low two bits hold one access mode, and 3 is none of them.
    if (access == 3) return -1;
    // Creating, truncating or appending needs write access to the path even when the access mode
    // is read-only.
    bool writes = access != kOpenReadOnly || (flags & (kOpenCreate | kOpenTruncate | kOpenAppend)) != 0;
    auto host =
        xapi::ResolveGuestPath(*guest_path, writes ? xapi::PathAccess::Write : xapi::PathAccess::Read);
    if (!host || IsDirectory(*host)) return -1;

    int host_flags = O_CLOEXEC | (access == kOpenWriteOnly   ? O_WRONLY
                                  : access == kOpenReadWrite ? O_RDWR
                                                             : O_RDONLY);
    if (flags & kOpenAppend) host_flags |= O_APPEND;
    if (flags & kOpenCreate) host_flags |= O_CREAT;
    if (flags & kOpenTruncate) host_flags |= O_TRUNC;
    if (flags & kOpenExclusive) host_flags |= O_EXCL;
    // Used by the host only when the file is created; without the write permission bit the new
    // file is read-only.
    mode_t mode = (permission & kPermissionWrite) ? 0644 : 0444;
    int fd = ::open(host->c_str(), host_flags, mode);
    if (fd < 0) return -1;

    std::lock_guard lock(g_files_mutex);
    // Skips numbers still in use and wraps from INT32_MAX to 3, so the standard stream numbers are
    // not handed out.
    int32_t guest_fd = g_next_descriptor;
    while (Descriptors().count(guest_fd)) guest_fd = guest_fd == INT32_MAX ? 3 : guest_fd + 1;
    g_next_descriptor = guest_fd == INT32_MAX ? 3 : guest_fd + 1;
    Descriptors()[guest_fd] = fd;
    return guest_fd;
}

int32_t Write(int32_t fd, uint32_t buffer, uint32_t count) {
    return TransferBytes(fd, buffer, count,
                         [](int host, uint8_t* data, size_t length) { return ::write(host, data, length); });
}

int32_t Close(int32_t fd) {
    int host;
    {
        std::lock_guard lock(g_files_mutex);
        auto it = Descriptors().find(fd);
        if (it == Descriptors().end()) return -1;
        host = it->second;
        Descriptors().erase(it);
    }
    return ::close(host) == 0 ? 0 : -1;
}

int32_t Remove(uint32_t path) {
    auto guest_path = GuestPath(path);
    if (!guest_path) return -1;
    auto host = xapi::ResolveGuestPath(*guest_path, xapi::PathAccess::Write);
    // filesystem::remove would also delete an empty folder, hence the test.
    if (!host || IsDirectory(*host)) return -1;
    std::error_code ec;
    // remove answers false without an error when there is no such file, which also gives -1.
    return std::filesystem::remove(*host, ec) ? 0 : -1;
}

// Empties both tables under the lock and closes the files afterwards, so stream locks are again
// taken without g_files_mutex.
void CloseAllFiles() {
    std::map<uint32_t, std::shared_ptr<Stream>> streams;
    std::map<int32_t, int> descriptors;
    {
        std::lock_guard lock(g_files_mutex);
        streams.swap(Streams());
        descriptors.swap(Descriptors());
    }
    for (auto& [address, stream] : streams) {
        std::lock_guard lock(stream->mutex);
        std::fclose(stream->file);
        stream->file = nullptr;
        Free(address);
    }
    for (auto& [fd, host] : descriptors) ::close(host);
}

}  // namespace title::crt
