/*
 * Finds what stopped imports left beside and inside a destination, and recognises it purely by
 * name: a known kind or mark followed by the id of a process that no longer runs. RemoveLeftovers
 * first collects the folders beside the destination, then puts back a set-aside game folder if
 * none is in place, and removes the remaining ones. The partial files inside the game folder come
 * last. A name that does not parse completely is left alone.
 */
#include "tools/importer/leftovers.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <vector>

#include "hostapi/folders.h"
#include "tools/importer/import_log.h"

namespace importer {
namespace {

constexpr const char* kPartialFileMark = ".kel-partial-";
constexpr const char* kLeftoverKinds[] = {"stage", "old", "zip-stage", "stfs-stage"};

// A process id written in decimal, nothing else.
std::optional<pid_t> ParsePid(const std::string& digits) {
    // At most nine digits keep the value under 1000000000, which fits a 32-bit pid_t, so neither
    // the conversion nor the cast can overflow.
    if (digits.empty() || digits.size() > 9) return std::nullopt;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
    }
    const long value = std::strtol(digits.c_str(), nullptr, 10);
    // Zero must not reach kill, where it addresses the caller's whole process group instead of one
    // process.
    if (value <= 0) return std::nullopt;
    return static_cast<pid_t>(value);
}

// A name this process carries is a leftover of an earlier process that had its id.
bool IsRunning(pid_t pid) {
    if (pid == getpid()) return false;
    // Signal 0 delivers nothing and only tests for existence. EPERM means that the process exists
    // but belongs to another user, so it counts as running.
    return kill(pid, 0) == 0 || errno == EPERM;
}

struct Leftover {
    std::string path;
    bool is_old_folder = false;  // "<dest>.old-<pid>": the game folder set aside by a swap
};

// "stage-12.zip-stage-12" and the like: one or more staging names, each of a process
// that no longer runs. Empty when the suffix is not the importer's or is still in use.
std::optional<bool> ParseLeftoverSuffix(const std::string& suffix) {
    bool only_old = true;
    size_t count = 0;
    size_t start = 0;
    // The comparison includes the end, so a suffix with a trailing dot such as "stage-12." yields
    // a last empty part, which has no dash and rejects the name.
    while (start <= suffix.size()) {
        size_t end = suffix.find('.', start);
        if (end == std::string::npos) end = suffix.size();
        const std::string part = suffix.substr(start, end - start);
        // Split at the last dash, because a kind can contain one itself: "zip-stage-12" gives
        // "zip-stage" and 12.
        const size_t dash = part.rfind('-');
        if (dash == std::string::npos) return std::nullopt;
        const std::string kind = part.substr(0, dash);
        bool known = false;
        for (const char* k : kLeftoverKinds) known = known || kind == k;
        std::optional<pid_t> pid = ParsePid(part.substr(dash + 1));
        if (!known || !pid || IsRunning(*pid)) return std::nullopt;
        only_old = only_old && kind == "old";
        ++count;
        start = end + 1;
    }
    // True only for a lone "old-<pid>". A chained name such as "old-12.stage-12" is still a
    // leftover but gives false, so it is removed and never put back as the game folder.
    return only_old && count == 1;
}

std::vector<Leftover> FindBeside(const std::string& destination) {
    std::vector<Leftover> found;
    const std::string parent = hostapi::ParentFolderOf(destination);
    const std::string prefix = hostapi::FileNameOf(destination) + ".";
    auto entries = hostapi::ListFolder(parent);
    if (!entries) return found;
    for (const hostapi::FolderEntry& entry : *entries) {
        if (entry.is_link || entry.kind != hostapi::PathKind::kFolder) continue;
        if (entry.name.size() <= prefix.size() || entry.name.compare(0, prefix.size(), prefix) != 0) continue;
        std::optional<bool> old = ParseLeftoverSuffix(entry.name.substr(prefix.size()));
        if (!old) continue;
        found.push_back({parent == "/" ? "/" + entry.name : parent + "/" + entry.name, *old});
    }
    return found;
}

bool IsLeftoverPartialFile(const std::string& name) {
    const size_t mark = name.rfind(kPartialFileMark);
    // A mark at position 0 has no file name in front of it, so such a file is not taken for a
    // partial copy.
    if (mark == std::string::npos || mark == 0) return false;
    std::optional<pid_t> pid = ParsePid(name.substr(mark + std::char_traits<char>::length(kPartialFileMark)));
    return pid && !IsRunning(*pid);
}

// Links are not followed: what lies behind one is not this destination's.
void RemovePartialFiles(const std::string& folder) {
    auto entries = hostapi::ListFolder(folder);
    if (!entries) return;
    for (const hostapi::FolderEntry& entry : *entries) {
        if (entry.is_link) continue;
        const std::string path = folder + "/" + entry.name;
        if (entry.kind == hostapi::PathKind::kFolder) {
            RemovePartialFiles(path);
        } else if (entry.kind == hostapi::PathKind::kFile && IsLeftoverPartialFile(entry.name)) {
            if (unlink(path.c_str()) == 0) LogLine("Removed %s, left by a stopped import.", path.c_str());
        }
    }
}

}  // namespace

void RemoveLeftovers(const std::string& destination) {
    std::string dest = destination;
    while (dest.size() > 1 && dest.back() == '/') dest.pop_back();
    if (dest.empty() || dest == "/") return;

    std::vector<Leftover> leftovers = FindBeside(dest);
    // An empty folder under the game folder's name is no game folder either.
    const bool has_old_folder =
        std::any_of(leftovers.begin(), leftovers.end(), [](const Leftover& l) { return l.is_old_folder; });
    // rmdir fails on a folder that holds anything, so only an empty one makes way for the
    // set-aside folder.
    if (has_old_folder && hostapi::IsPlainFolder(dest)) rmdir(dest.c_str());
    if (!hostapi::PathExists(dest)) {
        for (Leftover& leftover : leftovers) {
            if (!leftover.is_old_folder || !hostapi::MovePath(leftover.path, dest)) continue;
            LogLine("Put back the game folder %s that a stopped import had set aside as %s.", dest.c_str(),
                    leftover.path.c_str());
            // The cleared path tells the removal loop below to skip the folder that was just put
            // back.
            leftover.path.clear();
            break;
        }
    }
    for (const Leftover& leftover : leftovers) {
        if (leftover.path.empty()) continue;
        hostapi::RemoveTree(leftover.path);
        LogLine("Removed %s, left by a stopped import.", leftover.path.c_str());
    }
    // Done last, so that a game folder just put back is cleared of partial files too.
    if (hostapi::IsPlainFolder(dest)) RemovePartialFiles(dest);
}

}  // namespace importer
