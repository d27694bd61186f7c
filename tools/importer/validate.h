#pragma once

#include <string>

#include "tools/importer/expected_build.h"

namespace importer {

// Checks a game folder against the build: the executable image's magic, size and
// digest, then every expected file's size. Returns 0, 4 or 5 after writing the
// matching message. Names are found without regard to case.
int ValidateGameFiles(const std::string& folder, const ExpectedBuild& build);

// Checks a content package before it is extracted: its file name, its header and its
// digest. Returns 0 or 4 after writing the matching message.
int VerifyLivePackage(const std::string& package_path, const ExpectedBuild& build);

// The steps of VerifyLivePackage, for a caller that hashes the package while it does
// other work. First the name and header: 0, or 4 after writing the matching message.
int CheckLivePackageFile(const std::string& package_path);

enum class PackageDigest { kSupported, kUnreadable, kUnsupported };

// Hashes the package and compares the digest with the build's; writes nothing, so it
// may run on any thread.
PackageDigest HashLivePackage(const std::string& package_path, const ExpectedBuild& build);

// 0 for a supported digest; otherwise 4 after writing the matching message.
int ReportPackageDigest(PackageDigest digest);

}  // namespace importer
