#pragma once

#include <optional>
#include <string>

#include "tools/importer/expected_build.h"

namespace importer {

// Turns a ZIP archive, an extracted game folder, a content tree or the content package
// itself into a validated game folder at `destination`. Returns an exit code after
// writing the matching lines.
int ImportGameSource(const std::string& source, const std::string& destination, const ExpectedBuild& build);

// The first folder at or below `folder` (at most `depth` levels down) that holds
// "default.xex".
std::optional<std::string> FindGameFolder(const std::string& folder, int depth);

// The content package file at one of the content-tree places below `folder`, or the
// first one found by listing at most `depth` levels down.
std::optional<std::string> FindLiveContentFile(const std::string& folder, int depth);

// Removes a folder and everything in it, silently; an empty path is ignored.
void DeleteTree(const std::string& path);

}  // namespace importer
