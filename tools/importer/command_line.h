#pragma once

#include <string>
#include <vector>

#include "tools/importer/expected_build.h"
#include "tools/importer/prepare.h"

namespace importer {

inline constexpr const char* kUsageLine =
    "usage: kel_import <zip|folder|LIVE package> <dest folder> | --prepare <zip|folder|LIVE package> <dest "
    "folder> | --launcher-prepare <zip|folder|LIVE package> <dest folder>";

// Runs the importer on its arguments (without the program name) and returns the
// process's exit code.
int RunCommandLine(const std::vector<std::string>& args, const ExpectedBuild& build,
                   const PatchScript& script = {});

}  // namespace importer
