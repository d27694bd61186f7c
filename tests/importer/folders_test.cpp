/*
 * Exercises the folder helpers on real temporary trees: removing a tree, moving a path, finding a
 * path whatever its case, and making a path absolute. The first three are judged by what is on
 * disk afterwards or by the spelling returned, while the last works on the text of the path alone.
 */
#include "hostapi/folders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/importer/importer_test_util.h"

namespace {

namespace fs = std::filesystem;
using importer_test::Exists;
using importer_test::ReadFile;
using importer_test::TempDir;
using importer_test::WriteFile;

// Removing a tree removes links inside it, never what they point at.
TEST(RemoveTree, LinksAreRemovedNotFollowed) {
    TempDir dir;
    WriteFile(dir / "outside/keep.txt", "keep");
    WriteFile(dir / "tree/sub/file.txt", "x");
    fs::create_directory_symlink(dir / "outside", dir / "tree/sub/to_outside");
    // Covers a link to a folder and one to a file inside the tree; top_link below is itself the
    // path to remove.
    fs::create_symlink(dir / "outside/keep.txt", dir / "tree/file_link");
    fs::create_directory_symlink(dir / "outside", dir / "top_link");

    hostapi::RemoveTree(dir / "tree");
    hostapi::RemoveTree(dir / "top_link");
    hostapi::RemoveTree("");
    EXPECT_FALSE(Exists(dir / "tree"));
    EXPECT_FALSE(Exists(dir / "top_link"));
    EXPECT_EQ(ReadFile(dir / "outside/keep.txt"), "keep");
}

TEST(MovePath, NeverReplacesAnExistingName) {
    TempDir dir;
    WriteFile(dir / "a/one.txt", "1");
    WriteFile(dir / "b/two.txt", "2");
    // An empty folder is the telling case: a plain POSIX rename would replace it without
    // complaint, while it refuses a folder with files in it by itself.
    fs::create_directory(dir / "empty");
    EXPECT_FALSE(hostapi::MovePath(dir / "a", dir / "b"));
    EXPECT_FALSE(hostapi::MovePath(dir / "a", dir / "empty"));
    // Also shows that the two refused moves left the source whole.
    EXPECT_TRUE(hostapi::MovePath(dir / "a", dir / "c"));
    EXPECT_EQ(ReadFile(dir / "c/one.txt"), "1");
    EXPECT_EQ(ReadFile(dir / "b/two.txt"), "2");
}

TEST(FindPathNoCase, ExactNameFirstThenAnyCase) {
    TempDir dir;
    WriteFile(dir / "Audio/Crowd.ogg", "c");
    EXPECT_EQ(hostapi::FindPathNoCase(dir.path(), "AUDIO/CROWD.OGG"), dir / "Audio/Crowd.ogg");
    // Each part of the path is matched without case, and the result carries the spelling on disk,
    // not the one asked for.
    EXPECT_EQ(hostapi::FindPathNoCase(dir.path(), "audio/crowd.ogg"), dir / "Audio/Crowd.ogg");
    EXPECT_EQ(hostapi::FindPathNoCase(dir.path(), "audio/other.ogg"), std::nullopt);
    // Now two spellings exist side by side, which needs a case-sensitive file system, and the
    // exact one must win.
    WriteFile(dir / "AUDIO/CROWD.OGG", "C");
    EXPECT_EQ(hostapi::FindPathNoCase(dir.path(), "AUDIO/CROWD.OGG"), dir / "AUDIO/CROWD.OGG");
}

TEST(FullPath, FoldsDotsLexically) {
    const std::string cwd = fs::current_path().string();
    EXPECT_EQ(hostapi::FullPath("/a/./b/../c"), "/a/c");
    // The ".." takes away "y" but the slash before it stays; a relative path is put below the
    // current folder. None of these paths has to exist.
    EXPECT_EQ(hostapi::FullPath("x/y/.."), cwd + "/x/");
    EXPECT_EQ(hostapi::FullPath("/a/b//"), "/a/b/");
}

}  // namespace
