// The one line that names a damaged game file: its path as the game folder
// holds it, however the loader wrote it, and once per run for one file.

#include "runtime/logging/damaged_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/log_capture.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Checks that a damaged file is named once whatever form its path takes, and which reason an
// unreadable path gets. The names already claimed last for the whole process, so the fixture
// clears them before and after each test; otherwise a path named in one test would be refused in
// the next. The reasons are checked apart from that, on real files, folders and links in a
// temporary folder.
class DamagedFileLine : public ::testing::Test {
  protected:
    DamagedFileLine() { tern::ForgetNamedDamagedFilesForTesting(); }
    ~DamagedFileLine() override { tern::ForgetNamedDamagedFilesForTesting(); }
};

TEST_F(DamagedFileLine, OneFileWrittenInAnyFormIsNamedOnceByItsGameFolderPath) {
    test::LogCapture log;
    EXPECT_TRUE(tern::NameDamagedFile("sound", "game:\\Sound\\Chime.xma", "cut short at byte 12"));
    // Letter case, slash direction, the game: prefix and a leading ./ or backslash do not count,
    // so each form matches the path named above.
    for (const char* again :
         {"sound/chime.xma", "./sound\\CHIME.xma", "GAME:/sound/chime.xma", "\\sound\\chime.xma"})
        EXPECT_FALSE(tern::NameDamagedFile("title", again, "another reason")) << again;
    EXPECT_FALSE(tern::ClaimDamagedFile("sound/chime.xma"));
    EXPECT_TRUE(tern::DamagedFileNamed("SOUND/CHIME.XMA"));
    const auto lines = log.lines();
    // Refused names write nothing, so the first caller's logger and reason stand. The path loses
    // game: but keeps its capitals.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].logger, "sound");
    EXPECT_EQ(lines[0].text, "Sound/Chime.xma: cut short at byte 12");

    // Another file, and a file with no name, are each named.
    EXPECT_TRUE(tern::ClaimDamagedFile("fonts/main.fnt"));
    EXPECT_TRUE(tern::NameDamagedFile("title", "", "empty"));
    EXPECT_EQ(log.lines().back().text, "(no name): empty");
}

TEST_F(DamagedFileLine, WhatKeepsAFileFromBeingReadIsSaidAndAFileThatCanBeReadHasNoReason) {
    test::TempDir dir;
    dir.Write("file.bin", "bytes");
    fs::create_directories(dir / "folder");
    // This link's target is its own name, so following it never ends.
    fs::create_symlink("loop", dir / "loop");
    fs::create_symlink("nothing.bin", dir / "dangling");
    fs::create_symlink("file.bin", dir / "good_link");
    EXPECT_EQ(tern::WhyNotReadable(dir / "file.bin"), "");
    EXPECT_EQ(tern::WhyNotReadable(dir / "good_link"), "");
    EXPECT_EQ(tern::WhyNotReadable(dir / "missing.bin"), "") << "a missing file is not found, not damaged";
    EXPECT_EQ(tern::WhyNotReadable(dir / "folder"), "a folder");
    EXPECT_EQ(tern::WhyNotReadable(dir / "loop"), "a link loop");
    EXPECT_EQ(tern::WhyNotReadable(dir / "dangling"), "a link that leads nowhere");
}

}  // namespace
