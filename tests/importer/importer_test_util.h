#pragma once

#include <cstdint>
#include <cstdio>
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

// Output lines of the importer code, collected while the capture lives.
class OutputCapture {
  public:
    OutputCapture();
    ~OutputCapture();
    std::string Text();
    std::vector<std::string> Lines() { return importer_test::Lines(Text()); }

  private:
    char* buffer_ = nullptr;
    size_t size_ = 0;
    std::FILE* stream_ = nullptr;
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

}  // namespace importer_test
