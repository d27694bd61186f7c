#pragma once

#include <optional>
#include <string>
#include <vector>

// Folder and path services for the console tools. Paths are plain UTF-8 strings with
// "/" as the separator.
namespace hostapi {

enum class PathKind { kMissing, kFile, kFolder, kOther };

// What the path names, following symbolic links (a dangling link is kMissing).
PathKind GetPathKind(const std::string& path);
// True when the path itself is a symbolic link.
bool IsSymbolicLink(const std::string& path);
// True when something exists at the path itself (a dangling link counts).
bool PathExists(const std::string& path);
// True when the path is a folder that is not a symbolic link.
bool IsPlainFolder(const std::string& path);

// Creates the folder with every missing level. True when the folder exists afterwards.
bool CreateFolderTree(const std::string& path);

// Renames a file or folder; fails (false) when the new name already exists.
bool MovePath(const std::string& from, const std::string& to);

// Removes a folder and everything in it for good. Symbolic links inside are removed,
// never followed; a link given as the path is removed itself. Failures are ignored.
void RemoveTree(const std::string& path);

struct FolderEntry {
    std::string name;
    PathKind kind = PathKind::kMissing;  // links followed
    bool is_link = false;
};

// The entries of a folder in the order the file system returns them, without "." and
// "..". Empty optional when the folder cannot be listed.
std::optional<std::vector<FolderEntry>> ListFolder(const std::string& path);

// Absolute form of the path: joined to the current folder when relative, with "." and
// ".." folded lexically (links are not resolved). Trailing separators are kept.
std::string FullPath(const std::string& path);

// The last component of a path (all of it when it holds no "/").
std::string FileNameOf(const std::string& path);

// The folder that holds the path's last component: "." for a bare name, "/" for a
// name at the root.
std::string ParentFolderOf(const std::string& path);

// The running program's own file, or empty when it cannot be told.
std::string ExecutablePath();

// The entry of `folder` named `name`: that exact name when it exists, else the lowest
// (in byte order, so never hanging on the folder's listing order) of the names equal
// to it without regard to case; nothing when there is none.
std::optional<std::string> FindNameNoCase(const std::string& folder, const std::string& name);

// Finds `relative` (components separated by "/") under `folder`, taking at each level
// the entry FindNameNoCase gives.
std::optional<std::string> FindPathNoCase(const std::string& folder, const std::string& relative);

}  // namespace hostapi
