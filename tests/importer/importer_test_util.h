#pragma once

#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "tests/importer/stfs_writer.h"
#include "tests/support/temp_dir.h"
#include "tools/importer/expected_build.h"

namespace importer_test {

// The title's content package file name, as the launcher and the user see it.
inline constexpr const char* kPackageName = "0A1B2C3D4E5F60718293A4B5C6D7E8F90123456789";

using TempDir = test::TempDir;

void WriteFile(const std::string& path, const std::string& contents);  // creates folders
std::string ReadFile(const std::string& path);
bool Exists(const std::string& path);  // without following a final link
std::vector<std::string> Lines(const std::string& text);
// Every file below a folder as "relative path" -> contents, sorted by path.
std::vector<std::pair<std::string, std::string>> TreeContents(const std::string& folder);
// The names in a folder, sorted.
std::vector<std::string> NamesIn(const std::string& folder);
// Names in a folder that contain `part`.
std::vector<std::string> NamesContaining(const std::string& folder, const std::string& part);

// A small stand-in for the supported build: the same seven names with small sizes, and
// the digests of the executable and package this fixture writes.
struct FixtureBuild {
    importer::ExpectedBuild build;
    std::string executable;  // contents of the accepted default.xex
};
FixtureBuild MakeFixtureBuild();

// Writes the expected files of the build into `folder` plus filler files in nested
// folders up to `total_files`.
void MakeGameFolder(const std::string& folder, const FixtureBuild& fixture, int total_files);

// A content package holding every file and folder below `folder`, under `root_folder`
// inside the package (none: at the package root).
stfs_test::Package PackageOfFolder(const std::string& folder, const std::string& root_folder = "");

// Writes the package and adds its digest to the build's accepted package digests.
void WriteAcceptedPackage(const std::string& path, const stfs_test::Package& package, FixtureBuild& fixture);

// The lines that start with `prefix`.
std::vector<std::string> LinesStartingWith(const std::vector<std::string>& lines, const std::string& prefix);

// Output lines and log lines of the importer code, collected while the capture lives.
class OutputCapture {
  public:
    OutputCapture();
    ~OutputCapture();
    std::string Text();
    std::vector<std::string> Lines() { return importer_test::Lines(Text()); }
    std::string Log();

  private:
    char* buffer_ = nullptr;
    size_t size_ = 0;
    std::FILE* stream_ = nullptr;
    char* log_buffer_ = nullptr;
    size_t log_size_ = 0;
    std::FILE* log_stream_ = nullptr;
};

struct ProgramRun {
    int exit_code = -1;
    std::string out;
    std::string err;
};
// Runs a tool (looked up on PATH) in `folder` with the arguments, no shell between;
// returns its exit code.
int RunTool(const std::string& folder, const std::vector<std::string>& argv);

// Runs the built kel_import program with the arguments and waits for it.
ProgramRun RunKelImport(const std::vector<std::string>& args);

struct ChildRun {
    int exit_code = -1;  // -1 when the child did not exit by itself
    int signal = 0;      // the signal that ended it, if one did
    pid_t pid = 0;
    std::string out;  // its output lines
    std::string log;  // its log lines
};
// Runs the importer's command line with the build in a child process, as the program
// would run it (its own process id, its own end). `before` runs in the child first:
// a limit to set, an observer of its steps.
ChildRun RunImportInChild(const std::vector<std::string>& args, const importer::ExpectedBuild& build,
                          const std::function<void()>& before = {});

}  // namespace importer_test
