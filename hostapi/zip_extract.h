#pragma once

#include <string>

namespace hostapi {

enum class ZipExtractResult {
    kOk,
    kUnreadable,         // not a ZIP archive, truncated or damaged
    kUnsafeMember,       // a member would land outside the folder (absolute path, "..", link out)
    kConflictingMember,  // a member would turn a file of the archive into a folder, or the reverse
    kWriteFailed,        // the folder or a member could not be written whole
};

// Which member stopped an extraction and why, in words for a log.
struct ZipExtractProblem {
    std::string member;  // empty when it was the archive itself
    std::string reason;  // the archive library's text or the system's reason
};

// Extracts every member of a ZIP archive into an existing folder, replacing files of
// the same name. Member names written with "\" are taken with "/" as the separator.
// Members that could reach outside the folder are refused, and the whole extraction
// with them: absolute paths, ".." components, links whose target is absolute or
// holds "..", and writes through a link. A member is extracted only as the archive has
// it: any complaint of the archive library (a wrong CRC, data shorter or longer than
// its header says) or a write that does not go through whole (a full disk) fails it,
// and no byte is written past the data the member holds. What was extracted before a
// failure stays; `problem`, when given, names the failure.
ZipExtractResult ExtractZip(const std::string& archive, const std::string& folder,
                            ZipExtractProblem* problem = nullptr);

}  // namespace hostapi
