#pragma once

#include <string>

namespace hostapi {

enum class ZipExtractResult {
    kOk,
    kUnreadable,    // not a ZIP archive, truncated or damaged
    kUnsafeMember,  // a member would land outside the folder (absolute path, "..", link out)
    kWriteFailed,   // the folder or a member could not be written
};

// Extracts every member of a ZIP archive into an existing folder, replacing files of
// the same name. Member names written with "\" are taken with "/" as the separator.
// Members that could reach outside the folder are refused, and the whole extraction
// with them: absolute paths, ".." components, links whose target is absolute or
// holds "..", and writes through a link. What was extracted before a failure stays.
ZipExtractResult ExtractZip(const std::string& archive, const std::string& folder);

}  // namespace hostapi
