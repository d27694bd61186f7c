/*
 * Runs the whole preparation of a game folder against a small made-up build and checks three
 * things: the exit code, the exact lines printed, and the files on disk afterwards. The fixture
 * lays out a source, an old game folder and a shell script that stands in for the patch
 * interpreter. The expected path is to check the source, validate, copy into a stage folder beside
 * the destination, patch the stage if asked, then swap it in. The failure tests stop that path at
 * different points and expect the old folder unchanged.
 */
#include "tools/importer/prepare.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "hostapi/folders.h"
#include "tests/importer/importer_test_util.h"
#include "tests/support/scoped_env.h"

namespace {

namespace fs = std::filesystem;
using importer_test::Exists;
using importer_test::FixtureBuild;
using importer_test::Lines;
using importer_test::MakeFixtureBuild;
using importer_test::MakeGameFolder;
using importer_test::NamesContaining;
using importer_test::OutputCapture;
using importer_test::ReadFile;
using importer_test::TempDir;
using importer_test::TreeContents;
using importer_test::WriteFile;

// One line per 25 files copied, at 0.70 + 0.25 * n / 498. For n = 25 that is 0.71255, printed as
// 0.7126, and for n = 475 it is 0.9385. The last 23 files do not fill another 25, so there are 19
// values.
const std::vector<std::string> kCopyFractions = {
    "0.7126", "0.7251", "0.7377", "0.7502", "0.7628", "0.7753", "0.7879", "0.8004", "0.8130", "0.8255",
    "0.8381", "0.8506", "0.8632", "0.8757", "0.8883", "0.9008", "0.9134", "0.9259", "0.9385"};

class PrepareTest : public ::testing::Test {
  protected:
    void SetUp() override {
        MakeGameFolder(dir / "src", fixture, 498);
        WriteFile(dir / "old_game/data.idx", "the old index");
        // The source has no such file, so it shows whether the old folder is replaced as a whole
        // or merged with the new files.
        WriteFile(dir / "old_game/saves/slot1.sav", "an old save");
        // The launcher's patch script stand-in: records its arguments, marks the
        // folder it was given and exits with the code the test chose.
        WriteFile(dir / "bin/pwsh",
                  "#!/bin/sh\n"
                  "here=$(dirname \"$0\")\n"
                  "printf '%s\\n' \"$@\" > \"$here/args.txt\"\n"
                  "while [ $# -gt 0 ]; do\n"
                  "  if [ \"$1\" = -GameRoot ]; then echo patched > \"$2/patched.txt\"; fi\n"
                  "  shift\n"
                  "done\n"
                  "echo 'noise on the output that must not reach the launcher'\n"
                  "exit $(cat \"$here/exit_code\")\n");
        chmod((dir / "bin/pwsh").c_str(), 0755);
        SetPatchExitCode(0);
        // A full path keeps a pwsh installed on the machine from being run instead.
        script.interpreter = dir / "bin/pwsh";
    }

    void SetPatchExitCode(int code) { WriteFile(dir / "bin/exit_code", std::to_string(code) + "\n"); }

    // Hands on the exit code. The tests expect 0 for success, 4 for a source that fails
    // validation, 6 for a destination that cannot be used or replaced, and 7 for a patch that
    // failed or did not start.
    int Prepare(const std::string& source, const std::string& destination, bool run_script) {
        return importer::PrepareGameFolder(source, destination, run_script, fixture.build, script);
    }

    // The copy and result lines of a successful 498-file import in the prepare format.
    std::vector<std::string> ImportLines() {
        std::vector<std::string> lines = {"progress 0.6800 Validating game files",
                                          "progress 0.7000 Copying game files"};
        for (const std::string& f : kCopyFractions) lines.push_back("progress " + f + " Copying game files");
        lines.push_back("OK 498 files");
        return lines;
    }

    // Stage and set-aside folders are made next to the game folder, so a search of its parent
    // finds any left behind. It holds after failures as well as after success.
    void ExpectOnlyTheGameFolderBeside() {
        EXPECT_TRUE(NamesContaining(dir.path(), ".stage-").empty());
        EXPECT_TRUE(NamesContaining(dir.path(), ".old-").empty());
    }

    FixtureBuild fixture = MakeFixtureBuild();
    TempDir dir;
    OutputCapture out;
    importer::PatchScript script;
};

TEST_F(PrepareTest, ReplacesTheGameFolder) {
    ASSERT_EQ(Prepare(dir / "src", dir / "old_game", false), 0);
    std::vector<std::string> expected = {"progress 0.0200 Checking your game source"};
    for (const std::string& line : ImportLines()) expected.push_back(line);
    expected.push_back("progress 1.0000 Game files are ready");
    EXPECT_EQ(out.Lines(), expected);
    // Equal trees also mean that the old index and the old save are gone.
    EXPECT_EQ(TreeContents(dir / "old_game"), TreeContents(dir / "src"));
    EXPECT_FALSE(Exists(dir / "bin/args.txt"));  // no script for --prepare
    ExpectOnlyTheGameFolderBeside();
}

TEST_F(PrepareTest, CreatesAMissingGameFolderAndItsParents) {
    ASSERT_EQ(Prepare(dir / "src", dir / "new/parent/game//", false), 0);
    EXPECT_EQ(TreeContents(dir / "new/parent/game"), TreeContents(dir / "src"));
    // A dash is enough to find both ".stage-" and ".old-" names, since "game" itself has none.
    EXPECT_TRUE(NamesContaining(dir / "new/parent", "-").empty());
}

TEST_F(PrepareTest, RelativeDestinationIsTakenFromTheCurrentFolder) {
    const fs::path before = fs::current_path();
    fs::current_path(dir.path());
    // The folder "sub" is not there beforehand, yet the result has to land in dir/game.
    const int code = Prepare("src", "./sub/../game", false);
    // The current folder belongs to the whole process. It is put back before the assertion,
    // because a failing ASSERT leaves the test at once.
    fs::current_path(before);
    ASSERT_EQ(code, 0);
    EXPECT_EQ(TreeContents(dir / "game"), TreeContents(dir / "src"));
}

TEST_F(PrepareTest, PatchScriptRunsOnTheStagedFiles) {
    ASSERT_EQ(Prepare(dir / "src", dir / "old_game", true), 0);
    const std::vector<std::string> lines = out.Lines();
    // Guards the indexing below, which reads the third line from the end.
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[lines.size() - 3], "OK 498 files");
    EXPECT_EQ(lines[lines.size() - 2], "progress 0.9800 Applying title-menu patch");
    EXPECT_EQ(lines.back(), "progress 1.0000 Game files are ready");

    const std::string exe = hostapi::ExecutablePath();
    // The preparation runs inside the test process, so the stage name carries the test's own id.
    const std::string stage = dir.path() + "/old_game.stage-" + std::to_string(getpid());
    const std::vector<std::string> args = {
        "-NoProfile",
        "-NonInteractive",
        "-ExecutionPolicy",
        "Bypass",
        "-File",
        exe.substr(0, exe.rfind('/')) + "/launcher-support/Apply-TitleMenuPatches.ps1",
        "-GameRoot",
        stage};
    EXPECT_EQ(Lines(ReadFile(dir / "bin/args.txt")), args);
    // The marker was written into the stage folder. Finding it in the game folder shows that the
    // script ran before the stage took its place.
    EXPECT_EQ(ReadFile(dir / "old_game/patched.txt"), "patched\n");
    ExpectOnlyTheGameFolderBeside();
}

TEST_F(PrepareTest, FailedPatchKeepsTheOldGameFolder) {
    SetPatchExitCode(3);
    const auto old_contents = TreeContents(dir / "old_game");
    // The script's own code, 3, appears only in the message; the caller gets 7 for a failed patch.
    EXPECT_EQ(Prepare(dir / "src", dir / "old_game", true), 7);
    const std::vector<std::string> lines = out.Lines();
    EXPECT_EQ(lines[lines.size() - 2], "progress 0.9800 Applying title-menu patch");
    EXPECT_EQ(lines.back(), "ERROR Title-menu patch failed (PowerShell exit code 3).");
    EXPECT_EQ(TreeContents(dir / "old_game"), old_contents);
    ExpectOnlyTheGameFolderBeside();
}

TEST_F(PrepareTest, InterpreterIsLookedUpOnPath) {
    script = importer::PatchScript{};  // plain "pwsh"
    {
        test::ScopedEnv path("PATH", (dir / "bin").c_str());
        ASSERT_EQ(Prepare(dir / "src", dir / "old_game", true), 0);
        EXPECT_EQ(ReadFile(dir / "old_game/patched.txt"), "patched\n");
    }
    // Without it the script is not started: code 7 and no message of its own.
    fs::create_directory(dir / "empty_bin");
    // Taken after the first run, so the contents to be kept are the patched new files and not the
    // ones from SetUp.
    const auto old_contents = TreeContents(dir / "old_game");
    // Starts empty, which keeps the lines of the successful run above out of the checks below.
    OutputCapture capture;
    {
        test::ScopedEnv path("PATH", (dir / "empty_bin").c_str());
        EXPECT_EQ(Prepare(dir / "src", dir / "old_game", true), 7);
    }
    const std::vector<std::string> lines = capture.Lines();
    EXPECT_EQ(lines[lines.size() - 2], "OK 498 files");
    EXPECT_EQ(lines.back(), "progress 0.9800 Applying title-menu patch");
    EXPECT_EQ(TreeContents(dir / "old_game"), old_contents);
    ExpectOnlyTheGameFolderBeside();
}

TEST_F(PrepareTest, FailedImportKeepsTheOldGameFolder) {
    // The first four bytes are still right, so a check of the magic alone would let this file
    // through.
    WriteFile(dir / "src/default.xex", "XEX2 but not the supported one");
    const auto old_contents = TreeContents(dir / "old_game");
    EXPECT_EQ(Prepare(dir / "src", dir / "old_game", true), 4);
    // There is no copying line: validation has to fail before the first file is copied.
    EXPECT_EQ(out.Text(),
              "progress 0.0200 Checking your game source\n"
              "progress 0.6800 Validating game files\n"
              "ERROR default.xex is missing or is not the supported Kel Talvane build.\n");
    EXPECT_EQ(TreeContents(dir / "old_game"), old_contents);
    EXPECT_FALSE(Exists(dir / "bin/args.txt"));
    ExpectOnlyTheGameFolderBeside();
}

TEST_F(PrepareTest, DestinationThatIsNotAPlainFolderIsLeftAlone) {
    // Following the link would show a proper folder, so the destination itself has to be looked
    // at, not what it points to.
    fs::create_directory_symlink(dir / "old_game", dir / "link");
    WriteFile(dir / "a_file", "just a file");
    const auto old_contents = TreeContents(dir / "old_game");
    for (const char* name : {"link", "a_file"}) {
        SCOPED_TRACE(name);
        OutputCapture capture;
        EXPECT_EQ(Prepare(dir / "src", dir / name, false), 6);
        EXPECT_EQ(capture.Lines().back(), "ERROR The game folder is not a plain folder.");
    }
    EXPECT_TRUE(fs::is_symlink(dir / "link"));
    EXPECT_EQ(fs::read_symlink(dir / "link"), dir / "old_game");
    EXPECT_EQ(TreeContents(dir / "old_game"), old_contents);
    EXPECT_EQ(ReadFile(dir / "a_file"), "just a file");
    ExpectOnlyTheGameFolderBeside();
}

TEST_F(PrepareTest, OldGameFolderThatCannotBeMovedAsideStays) {
    // A file already holding the name the old game folder moves to (a folder of that
    // name would be a stopped import's leftover, and cleared).
    const std::string previous = dir.path() + "/old_game.old-" + std::to_string(getpid());
    WriteFile(previous, "x");
    const auto old_contents = TreeContents(dir / "old_game");
    EXPECT_EQ(Prepare(dir / "src", dir / "old_game", false), 6);
    EXPECT_EQ(out.Lines().back(), "ERROR Could not replace the old game files.");
    EXPECT_EQ(TreeContents(dir / "old_game"), old_contents);
    EXPECT_EQ(ReadFile(previous), "x");
    // The shared helper cannot be used here, because the blocking .old- file is meant to remain.
    EXPECT_TRUE(NamesContaining(dir.path(), ".stage-").empty());
}

TEST_F(PrepareTest, DestinationPathLengthLimit) {
    // 195 characters are accepted, 196 refused before anything is created.
    std::string parent = dir / "deeper";
    // The name fills up what the parent and one slash leave. With a parent of 30 characters it is
    // 164 long, and 30 + 1 + 164 = 195.
    const std::string name195 = std::string(195 - parent.size() - 1, 'g');
    ASSERT_EQ(Prepare(dir / "src", parent + "/" + name195, false), 0);
    EXPECT_TRUE(Exists(parent + "/" + name195 + "/default.xex"));

    OutputCapture capture;
    const std::string other_parent = dir / "other";
    const std::string path196 = other_parent + "/" + std::string(196 - other_parent.size() - 1, 'g');
    // Confirms the sum above, so that the refusal is tested exactly one character past the limit.
    ASSERT_EQ(path196.size(), 196u);
    EXPECT_EQ(Prepare(dir / "src", path196, false), 6);
    EXPECT_EQ(capture.Text(), "ERROR The game folder path is not usable.\n");
    // Even the missing parent must not have been created, so the length is checked before any
    // folder is made.
    EXPECT_FALSE(Exists(other_parent));
}

}  // namespace
