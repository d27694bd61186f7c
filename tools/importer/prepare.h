#pragma once

#include <string>

#include "tools/importer/expected_build.h"

namespace importer {

// How the launcher's title-menu patch script is run.
struct PatchScript {
    // The script interpreter, looked up on PATH unless it holds a "/".
    std::string interpreter = "pwsh";
};

// Imports the source into a staging folder beside the destination, optionally runs
// the patch script on it, and swaps it into place, keeping the previous game folder
// until the swap has succeeded. Returns an exit code after writing the matching lines.
int PrepareGameFolder(const std::string& source, const std::string& destination, bool run_script,
                      const ExpectedBuild& build, const PatchScript& script = {});

}  // namespace importer
