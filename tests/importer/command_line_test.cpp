// The importer's command line as the launcher sees it: its standard output lines and
// its exit code. The argument and source cases run the command line with a build whose
// digests match nothing (the real program of a build without digests refuses every
// source at once, tested last); accepted sources are covered by the tests that give
// the import code a fixture build.
#include "tools/importer/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/importer/importer_test_util.h"
#include "tests/importer/stfs_writer.h"
#include "tools/importer/expected_build.h"
#include "tools/importer/progress.h"

namespace {

using importer_test::Exists;
using importer_test::kPackageName;
using importer_test::MakeFixtureBuild;
using importer_test::MakeGameFolder;
using importer_test::ReadFile;
using importer_test::RunKelImport;
using importer_test::TempDir;
using importer_test::WriteFile;

// A build with reference digests that no file here has.
importer::ExpectedBuild UnmatchedBuild() {
    // Starts from the fixture build so that everything but the digests stays valid; the executable
    // digest must be set there, since it is written through without a check.
    importer::ExpectedBuild build = MakeFixtureBuild().build;
    build.executable_digest->fill(0xAB);
    for (auto& digest : build.package_digests) digest.fill(0xCD);
    return build;
}

// Runs the command line inside the test process, so the build can be passed in. The capture has to
// exist before the call and be read before it goes out of scope; the error stream is not filled in
// here.
importer_test::ProgramRun RunWithUnmatchedBuild(const std::vector<std::string>& args) {
    importer_test::ProgramRun run;
    importer_test::OutputCapture capture;
    run.exit_code = importer::RunCommandLine(args, UnmatchedBuild());
    run.out = capture.Text();
    return run;
}

// Compared as a whole with the output, so a change to the usage text, its final newline included,
// has to be made here too.
const std::string kUsage =
    "usage: kel_import <zip|folder|LIVE package> <dest folder> | --prepare <zip|folder|LIVE package> <dest "
    "folder> | "
    "--launcher-prepare <zip|folder|LIVE package> <dest folder>\n";

// Exit code 2 stands both for a wrong argument count and for a source that does not exist; the
// text tells them apart. A mode word that does not count as one is taken as an ordinary path: with
// four arguments, "--prepare" becomes the source, and the answer is that it was not found.
TEST(KelImportProgram, ArgumentLists) {
    TempDir dir;
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string out;
    } cases[] = {
        {{}, 2, kUsage},
        {{dir / "only_one"}, 2, kUsage},
        // Mode words count only as the first of exactly three arguments, written as they are.
        {{"--PREPARE", dir / "a", dir / "b"}, 2, "ERROR The ZIP or folder was not found.\n"},
        {{"--prepare", dir / "b"}, 2, "ERROR The ZIP or folder was not found.\n"},
        {{"--prepare", dir / "a", dir / "b", dir / "c"}, 2, "ERROR The ZIP or folder was not found.\n"},
        {{dir / "a", "--prepare", dir / "b"}, 2, "ERROR The ZIP or folder was not found.\n"},
        {{"--launcher-prepare", dir / "a", dir / "b"},
         2,
         "progress 0.0200 Checking your game source\nERROR The ZIP or folder was not found.\n"},
    };
    for (const Case& c : cases) {
        // The empty argument list has no first element to show in the trace.
        SCOPED_TRACE(c.args.empty() ? "(none)" : c.args[0]);
        importer_test::ProgramRun run = RunWithUnmatchedBuild(c.args);
        EXPECT_EQ(run.exit_code, c.code);
        EXPECT_EQ(run.out, c.out);
    }
    // This was the destination in several cases, among them the two-argument one; a missing source
    // must not leave it created.
    EXPECT_FALSE(Exists(dir / "b"));
    EXPECT_FALSE(Exists(dir / "--prepare"));
}

// The exit code tells how far a source got: 3 when it is no usable kind or holds nothing usable, 4
// when content was found but its digest is not accepted, 6 when the destination path is refused.
TEST(KelImportProgram, SourcesItCannotUse) {
    TempDir dir;
    WriteFile(dir / "notes.txt", "hello");
    // Has the opening bytes of a ZIP entry but no archive behind them, so the extraction is
    // announced before it fails.
    WriteFile(dir / "broken.zip", "PK\x03\x04 and then nothing sensible");
    WriteFile(dir / "empty/readme.txt", "nothing");
    importer_test::FixtureBuild fixture = MakeFixtureBuild();
    MakeGameFolder(dir / "game_files", fixture, 260);
    // The package holds the same files as the plain folder, so both forms of one game are refused
    // for their digests alone.
    stfs_test::Write(dir / ("pkg/" + std::string(kPackageName)),
                     importer_test::PackageOfFolder(dir / "game_files"));

    const std::string name = kPackageName;
    // The same step is reported in two forms: a direct import prints "PROGRESS 68 100" where
    // prepare mode prints "progress 0.6800", after a first line of its own at 0.0200. In the last
    // case a folder name of 200 characters, still within the usual 255-byte limit for a name, is
    // refused in prepare mode before any progress is shown.
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string out;
    } cases[] = {
        {{dir / "notes.txt", dir / "game"},
         3,
         "ERROR Supply a .zip archive, an extracted game folder (default.xex), or the Xbox LIVE content "
         "file " +
             name + " (title 4D5A31C7).\n"},
        {{dir / "broken.zip", dir / "game"},
         3,
         "PROGRESS 3 100 Extracting ZIP\nERROR The ZIP could not be extracted.\n"},
        {{dir / "empty", dir / "game"},
         3,
         "ERROR No usable Kel Talvane content found.\nPoint Setup at either:\n  - an extracted game folder "
         "(or ZIP) with "
         "default.xex, or\n  - an Xbox LIVE package tree containing:\n      ...\\4D5A31C7\\000D0000\\" +
             name + "\n    (the inner file must match a supported SHA-256).\n"},
        // Digests of another build: neither the executable nor the package passes.
        {{dir / "game_files", dir / "game"},
         4,
         "PROGRESS 68 100 Validating game files\nERROR default.xex is missing or is not the supported Kel "
         "Talvane "
         "build.\n"},
        {{dir / ("pkg/" + name), dir / "game"},
         4,
         "PROGRESS 4 100 Verifying LIVE package hash\nERROR Unsupported SHA-256 for the inner LIVE package " +
             name + ".\n"},
        {{"--prepare", dir / "game_files", dir / "game"},
         4,
         "progress 0.0200 Checking your game source\nprogress 0.6800 Validating game files\nERROR "
         "default.xex is "
         "missing or is not the supported Kel Talvane build.\n"},
        {{"--prepare", dir / "game_files", dir / std::string(200, 'x')},
         6,
         "ERROR The game folder path is not usable.\n"},
    };
    for (const Case& c : cases) {
        // Every case has at least two arguments, so both can be read without a check.
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        importer_test::ProgramRun run = RunWithUnmatchedBuild(c.args);
        EXPECT_EQ(run.exit_code, c.code);
        EXPECT_EQ(run.out, c.out);
    }
    EXPECT_FALSE(Exists(dir / "game"));
    // The staging folder's name contains this text, so a failure after extraction began must have
    // cleaned up too.
    EXPECT_TRUE(importer_test::NamesContaining(dir.path(), "-stage-").empty());
}

TEST(KelImportProgram, ABuildWithoutDigestsSaysSoFirstAndAlone) {
    // With digests built in, the real program would go on to look at the sources, and the expected
    // line would not appear.
    if (importer::SupportedBuildHasDigests()) GTEST_SKIP() << "this build carries reference digests";
    TempDir dir;
    MakeGameFolder(dir / "game_files", MakeFixtureBuild(), 10);
    const std::string expected = std::string(importer::kNoDigestsLine) + "\n";
    // The last source does not exist, yet it must get the digest message with code 4 and not the
    // "not found" answer with code 2: the digests are checked before the source is looked at. The
    // launcher modes print no progress line first either.
    const std::vector<std::vector<std::string>> sources = {
        {dir / "game_files", dir / "game"},
        {"--prepare", dir / "game_files", dir / "game"},
        {"--launcher-prepare", dir / "missing.zip", dir / "game"},
    };
    for (const auto& args : sources) {
        SCOPED_TRACE(args[0]);
        importer_test::ProgramRun run = RunKelImport(args);
        EXPECT_EQ(run.exit_code, 4);
        EXPECT_EQ(run.out, expected);
        EXPECT_EQ(run.err, "");
    }
    // Searching backwards from position 0 can only match at the very start, so this checks the
    // prefix.
    EXPECT_EQ(expected.rfind("ERROR ", 0), 0u) << "a line of the launcher's protocol";
    EXPECT_NE(expected.find("-DKEL_IMPORT_XEX_SHA256="), std::string::npos) << "says how to build with them";
    EXPECT_FALSE(Exists(dir / "game"));

    // The argument count is checked even before the digests, so a call without arguments still
    // gets the usage text and code 2.
    importer_test::ProgramRun usage = RunKelImport({});
    EXPECT_EQ(usage.exit_code, 2);
    EXPECT_EQ(usage.out, kUsage);
}

}  // namespace
