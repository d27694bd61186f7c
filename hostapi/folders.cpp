/*
 * Answers questions about paths, and creates, moves, lists and removes folders, through POSIX
 * calls and std::filesystem. The choice between stat and lstat decides whether a link or its
 * target is judged. The case-blind search builds on the rest: FindPathNoCase walks level by level
 * through FindNameNoCase, which lists a folder only when the exact name is absent. Failures come
 * back as results, not exceptions.
 */
#include "hostapi/folders.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "hostapi/text_compare.h"

namespace hostapi {
namespace {

PathKind KindOf(const struct stat& st) {
    if (S_ISDIR(st.st_mode)) return PathKind::kFolder;
    if (S_ISREG(st.st_mode)) return PathKind::kFile;
    return PathKind::kOther;
}

}  // namespace

PathKind GetPathKind(const std::string& path) {
    struct stat st;
    if (path.empty() || stat(path.c_str(), &st) != 0) return PathKind::kMissing;
    return KindOf(st);
}

bool IsSymbolicLink(const std::string& path) {
    struct stat st;
    return !path.empty() && lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool PathExists(const std::string& path) {
    struct stat st;
    return !path.empty() && lstat(path.c_str(), &st) == 0;
}

bool IsPlainFolder(const std::string& path) {
    struct stat st;
    return !path.empty() && lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool CreateFolderTree(const std::string& path) {
    if (path.empty()) return false;
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    // Looks at the result instead of the return value of create_directories, which is false for a
    // folder that already existed.
    if (GetPathKind(path) == PathKind::kFolder) return true;
    // The caller reports why: the creation's own error, not the look that followed.
    errno = ec ? ec.value() : ENOTDIR;
    return false;
}

bool MovePath(const std::string& from, const std::string& to) {
    if (from.empty() || to.empty()) return false;
    // The kernel checks the new name and renames in one step, so nothing created in between can be
    // overwritten.
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // File systems without no-replace renames: check first, then rename.
    if (PathExists(to)) return false;
    return rename(from.c_str(), to.c_str()) == 0;
}

void RemoveTree(const std::string& path) {
    if (path.empty()) return;
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing.
    std::filesystem::remove_all(path, ec);
}

std::optional<std::vector<FolderEntry>> ListFolder(const std::string& path) {
    DIR* dir = opendir(path.empty() ? "." : path.c_str());
    if (!dir) return std::nullopt;
    std::vector<FolderEntry> entries;
    const int dir_fd = dirfd(dir);
    while (struct dirent* d = readdir(dir)) {
        std::string name = d->d_name;
        if (name == "." || name == "..") continue;
        FolderEntry entry;
        entry.name = std::move(name);
        struct stat st;
        // Looking up by the open folder's descriptor avoids building full paths. If this fails,
        // the entry is still listed, as kMissing and not a link; a dangling link also stays
        // kMissing but has is_link set.
        if (fstatat(dir_fd, entry.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
            entry.is_link = S_ISLNK(st.st_mode);
            if (!entry.is_link) {
                entry.kind = KindOf(st);
            } else if (fstatat(dir_fd, entry.name.c_str(), &st, 0) == 0) {
                entry.kind = KindOf(st);
            }
        }
        entries.push_back(std::move(entry));
    }
    closedir(dir);
    return entries;
}

std::string FullPath(const std::string& path) {
    if (path.empty()) return {};
    std::filesystem::path p(path);
    if (p.is_relative()) {
        std::error_code ec;
        std::filesystem::path cwd = std::filesystem::current_path(ec);
        if (ec) return {};
        p = cwd / p;
    }
    // Works on the text alone: "/a/b/../c" becomes "/a/c" even if b is a link leading elsewhere.
    return p.lexically_normal().string();
}

std::string ParentFolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    // "/a" gives "/", since cutting at position 0 would leave an empty string; "/a/b" gives "/a".
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string FileNameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    // A path ending in "/" gives an empty name.
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string ExecutablePath() {
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.string();
}

std::optional<std::string> FindNameNoCase(const std::string& folder, const std::string& name) {
    if (PathExists(folder + "/" + name)) return name;
    auto entries = ListFolder(folder);
    if (!entries) return std::nullopt;
    std::optional<std::string> found;
    for (const FolderEntry& entry : *entries) {
        // With "Readme" and "README" both present, a search for "readme" gives "README", as "E"
        // sorts before "e" in bytes.
        if (EqualsIgnoreCase(entry.name, name) && (!found || entry.name < *found)) found = entry.name;
    }
    return found;
}

std::optional<std::string> FindPathNoCase(const std::string& folder, const std::string& relative) {
    std::string current = folder;
    size_t start = 0;
    // Empty components are skipped: "Data//a.txt" yields "Data", "" and "a.txt", then start
    // becomes 12, past the size of 11, and the loop ends. An empty relative path returns the
    // folder itself, unchecked.
    while (start <= relative.size()) {
        size_t end = relative.find('/', start);
        if (end == std::string::npos) end = relative.size();
        const std::string part = relative.substr(start, end - start);
        start = end + 1;
        if (part.empty()) continue;
        std::optional<std::string> name = FindNameNoCase(current, part);
        if (!name) return std::nullopt;
        // Appends the name as spelled on disk, so the next level is looked up in a folder that
        // exists.
        current += "/" + *name;
    }
    return current;
}

}  // namespace hostapi
