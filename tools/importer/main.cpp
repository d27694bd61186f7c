/*
 * Passes the arguments after the program name to RunCommandLine and returns its exit code.
 */
#include <string>
#include <vector>

#include "tools/importer/command_line.h"
#include "tools/importer/expected_build.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    return importer::RunCommandLine(args, importer::SupportedBuild());
}
