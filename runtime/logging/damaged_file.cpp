/*
 * Reduces game file paths to one normal form and remembers which have already been named, so a
 * repeated problem gives a single warning. NameDamagedFile first claims the path through
 * ClaimDamagedFile and builds the line only if the claim succeeds. Claiming, asking and clearing
 * share one set under one mutex. The remaining functions word the reasons, and WhyNotReadable
 * finds its reason by probing the host file.
 */
#include "runtime/logging/damaged_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <set>
#include <system_error>

#include "runtime/logging/logging.h"

namespace tern {

namespace {

std::mutex g_named_mutex;
std::set<std::string>& NamedFiles() {
    static std::set<std::string> named;
    return named;
}

// The console's file system ignores case, so one file has one key.
std::string Key(std::string_view path) {
    // Only ASCII letters are folded, so the key does not depend on the locale: "game:\Models\A.HX"
    // and "./models/a.hx" both become "models/a.hx".
    std::string key = GameFolderPath(path);
    for (char& c : key) {
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    }
    return key;
}

}  // namespace

std::string GameFolderPath(std::string_view path) {
    constexpr std::string_view kDevice = "game:";
    if (path.size() >= kDevice.size()) {
        bool device = true;
        for (size_t i = 0; i < kDevice.size(); ++i) {
            char c = path[i];
            if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
            if (c != kDevice[i]) device = false;
        }
        if (device) path.remove_prefix(kDevice.size());
    }
    std::string out(path);
    // Must come before the loop below, which looks for '/' only.
    std::replace(out.begin(), out.end(), '\\', '/');
    size_t start = 0;
    while (true) {
        // Strips any mix of the two prefixes: for ".//./a" start goes 2, 3, 5 and leaves "a". A
        // leading "../" matches neither test and stays.
        if (out.compare(start, 2, "./") == 0) {
            start += 2;
        } else if (start < out.size() && out[start] == '/') {
            ++start;
        } else {
            break;
        }
    }
    return out.substr(start);
}

bool NameDamagedFile(std::string_view category, std::string_view path, std::string_view reason) {
    if (!ClaimDamagedFile(path)) return false;
    std::string name = GameFolderPath(path);
    if (name.empty()) name = "(no name)";
    // The category varies by caller, so it is looked up here rather than once per call site.
    const LogCategoryId id = RegisterLogCategory(category);
    if (LogEnabled(id, LogLevel::warn))
        LogFormat(id, LogLevel::warn, LogSource{__FILE__, __LINE__, __FUNCTION__}, "{}: {}", name, reason);
    return true;
}

bool ClaimDamagedFile(std::string_view path) {
    std::lock_guard lock(g_named_mutex);
    // Testing and inserting are one step under the lock, so of two threads naming the same file
    // just one gets true.
    return NamedFiles().insert(Key(path)).second;
}

bool DamagedFileNamed(std::string_view path) {
    std::lock_guard lock(g_named_mutex);
    return NamedFiles().count(Key(path)) != 0;
}

std::string WhyNotReadable(const std::filesystem::path& host) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // Looks at the link itself; following it would make a dangling link look like a missing file,
    // which is no problem to report.
    const fs::file_status link = fs::symlink_status(host, ec);
    if (ec || !fs::exists(link)) return {};
    if (fs::is_symlink(link)) {
        const fs::file_status target = fs::status(host, ec);
        if (ec && ec.value() == ELOOP) return "a link loop";
        if (ec || !fs::exists(target)) return "a link that leads nowhere";
    }
    // Tested before the open, because opening a folder read-only succeeds.
    if (fs::is_directory(fs::status(host, ec))) return "a folder";
    const int fd = ::open(host.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ELOOP) return "a link loop";
        return std::string("not readable: ") + std::strerror(errno);
    }
    ::close(fd);
    return {};
}

std::string CutShortAt(uint64_t byte) { return "cut short at byte " + std::to_string(byte); }

std::string PastTheEnd(std::string_view what, uint64_t value, uint64_t file_size) {
    return std::string(what) + " " + std::to_string(value) + " is past the file's end (" +
           std::to_string(file_size) + " bytes)";
}

void ForgetNamedDamagedFilesForTesting() {
    std::lock_guard lock(g_named_mutex);
    NamedFiles().clear();
}

}  // namespace tern
