#include <cstdio>
#include <string>
#include <vector>

#include "tools/importer/command_line.h"
#include "tools/importer/expected_build.h"

int main(int argc, char** argv) {
    if (!importer::SupportedBuildHasDigests()) {
        // Standard output belongs to the launcher's protocol; this note is for whoever built us.
        std::fprintf(stderr,
                     "kel_import: built without the reference SHA-256 digests; every game source will be "
                     "refused (configure KEL_IMPORT_XEX_SHA256, KEL_IMPORT_PKG_SHA256_A/B)\n");
    }
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    return importer::RunCommandLine(args, importer::SupportedBuild());
}
