#pragma once

#include <string>
#include <vector>

#include "tools/importer/expected_build.h"
#include "tools/importer/prepare.h"

namespace importer {

inline constexpr const char* kUsageLine =
    "usage: kel_import <zip|folder|LIVE package> <dest folder> | --prepare <zip|folder|LIVE package> <dest "
    "folder> | --launcher-prepare <zip|folder|LIVE package> <dest folder>";

// The only line of a build made without the reference digests, whatever source it is given.
inline constexpr const char* kNoDigestsLine =
    "ERROR This kel_import was built without the SHA-256 digests of the supported Kel Talvane build, so it "
    "accepts no game source. Build it with them: cmake --preset default "
    "-DKEL_IMPORT_XEX_SHA256=<digest of default.xex> -DKEL_IMPORT_PKG_SHA256_A=<digest of a content package> "
    "-DKEL_IMPORT_PKG_SHA256_B=<digest of the other>, then scripts/build.";

// Runs the importer on its arguments (without the program name) and returns the
// process's exit code.
int RunCommandLine(const std::vector<std::string>& args, const ExpectedBuild& build,
                   const PatchScript& script = {});

}  // namespace importer
