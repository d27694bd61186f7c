/*
 * Tests ExtractZip on real archives and on ones assembled member by member. Each test works in its
 * own temporary folder, creates the output folder "out" before extracting, and then compares the
 * result code and the files on disk. Accepted archives must reproduce their content, while members
 * that lead outside "out" and damaged archives must be refused. Files beside "out" serve as
 * witnesses that nothing was written there.
 */
#include "hostapi/zip_extract.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/importer/importer_test_util.h"
#include "tests/importer/zip_writer.h"

namespace {

using hostapi::ZipExtractResult;
using importer_test::Exists;
using importer_test::ReadFile;
using importer_test::TempDir;
using importer_test::TreeContents;
using importer_test::WriteFile;
using Kind = zip_test::Member::Kind;

TEST(ExtractZip, ArchiveFromTheZipToolExtractsIdentically) {
    TempDir dir;
    // The space and the apostrophes, here and in the archive's name, would break a path pasted
    // unquoted into a shell command.
    const std::string source = dir / "it's here";
    WriteFile(source + "/game/default.xex", "XEX2 body");
    // 70000 bytes is more than 64 KiB, so the content does not fit a single buffer of that size.
    WriteFile(source + "/game/AUDIO/a.ogg", std::string(70000, 'o'));
    WriteFile(source + "/game/empty", "");
    const std::string archive = dir / "dump's.zip";
    ASSERT_EQ(importer_test::RunTool(source, {"zip", "-qr", archive, "game"}), 0);

    std::filesystem::create_directories(dir / "out");
    EXPECT_EQ(hostapi::ExtractZip(archive, dir / "out"), ZipExtractResult::kOk);
    // The archive stores names starting at "game", so the output folder corresponds to the source
    // folder itself and the two trees compare directly.
    EXPECT_EQ(TreeContents(dir / "out"), TreeContents(source));
}

TEST(ExtractZip, BackslashNamesBecomeFolders) {
    TempDir dir;
    zip_test::Write(dir / "a.zip", {{"game\\AUDIO\\x.ogg", "ogg"}});
    std::filesystem::create_directories(dir / "out");
    ASSERT_EQ(hostapi::ExtractZip(dir / "a.zip", dir / "out"), ZipExtractResult::kOk);
    EXPECT_EQ(ReadFile(dir / "out/game/AUDIO/x.ogg"), "ogg");
}

// Members that would land outside the extraction folder refuse the whole archive, and
// nothing appears beside the folder or at a link's target.
TEST(ExtractZip, MembersReachingOutsideAreRefused) {
    struct Case {
        const char* what;
        std::vector<zip_test::Member> members;
    };
    // Some of these look harmless as text. With "v" pointing to ".", the target "v/.." reads like
    // the folder itself but resolves to its parent. The last case would even land inside, at
    // sub/x, and is refused because it writes through a link.
    const std::vector<Case> cases = {
        {"dot-dot", {{"ok.txt", "fine"}, {"../escaped.txt", "bad"}}},
        {"nested dot-dot", {{"a/../../escaped.txt", "bad"}}},
        {"backslash dot-dot", {{"..\\escaped.txt", "bad"}}},
        {"absolute", {{"/tmp/kel_import_zip_absolute_escape.txt", "bad"}}},
        {"link to an absolute path", {{"l", "/", Kind::kLink}, {"l/escaped.txt", "bad"}}},
        {"link climbing out", {{"l", "..", Kind::kLink}, {"l/escaped.txt", "bad"}}},
        {"link to itself then up", {{"v", ".", Kind::kLink}, {"w", "v/..", Kind::kLink}}},
        {"write through an inside link",
         {{"sub/", "", Kind::kFolder}, {"l", "sub", Kind::kLink}, {"l/x", "x"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        // Lies next to the output folder, where a member that climbs one level would arrive.
        WriteFile(dir / "victim.txt", "keep");
        zip_test::Write(dir / "a.zip", c.members);
        std::filesystem::create_directories(dir / "out");
        EXPECT_NE(hostapi::ExtractZip(dir / "a.zip", dir / "out"), ZipExtractResult::kOk);
        // The next three paths are where the members would land: one level up, at the root through
        // the link to "/", and at the absolute name.
        EXPECT_FALSE(Exists(dir / "escaped.txt"));
        EXPECT_FALSE(Exists("/escaped.txt"));
        EXPECT_FALSE(Exists("/tmp/kel_import_zip_absolute_escape.txt"));
        EXPECT_EQ(ReadFile(dir / "victim.txt"), "keep");
        // The second link of the "link to itself then up" case must not be created at all. No
        // other case has a member of this name.
        EXPECT_FALSE(Exists(dir / "out/w"));
    }
}

TEST(ExtractZip, LinkDownwardInsideTheFolderIsKept) {
    TempDir dir;
    zip_test::Write(dir / "a.zip", {{"sub/x.txt", "x"}, {"l", "sub/x.txt", Kind::kLink}});
    std::filesystem::create_directories(dir / "out");
    ASSERT_EQ(hostapi::ExtractZip(dir / "a.zip", dir / "out"), ZipExtractResult::kOk);
    // Reads through the link, so its target must have been extracted too and the link must resolve
    // inside the folder.
    EXPECT_EQ(ReadFile(dir / "out/l"), "x");
}

TEST(ExtractZip, DamagedArchivesAreUnreadable) {
    TempDir dir;
    zip_test::Write(dir / "good.zip",
                    {{"a.txt", std::string(50000, 'a')}, {"b.txt", std::string(50000, 'b')}});
    const std::string good = ReadFile(dir / "good.zip");
    // A ZIP keeps its directory of members at the end, so half the file has lost it even though
    // the first member's data may be intact.
    WriteFile(dir / "truncated.zip", good.substr(0, good.size() / 2));
    WriteFile(dir / "not-a.zip", "this is not an archive at all");
    // The last name is never created: an archive that cannot be opened gives the same result as a
    // damaged one.
    for (const char* name : {"truncated.zip", "not-a.zip", "missing.zip"}) {
        SCOPED_TRACE(name);
        std::filesystem::create_directories(dir / "out");
        EXPECT_EQ(hostapi::ExtractZip(dir / name, dir / "out"), ZipExtractResult::kUnreadable);
    }
}

// Names used twice as the same kind are no conflict: a folder member after the files
// in it, and a file given again (the later copy wins).
TEST(ExtractZip, NamesRepeatedAsTheSameKindAreFine) {
    TempDir dir;
    // The folder member "sub" comes after sub/x.txt, when the folder already exists. Creating it
    // again must neither fail nor empty it.
    zip_test::WriteRaw(
        dir / "a.zip",
        {{"sub/x.txt", "x"}, {"sub", "", false, true}, {"y.txt", "first"}, {"y.txt", "second"}});
    std::filesystem::create_directories(dir / "out");
    ASSERT_EQ(hostapi::ExtractZip(dir / "a.zip", dir / "out"), ZipExtractResult::kOk);
    EXPECT_EQ(ReadFile(dir / "out/sub/x.txt"), "x");
    EXPECT_EQ(ReadFile(dir / "out/y.txt"), "second");
}

// The current folder belongs to the whole process, so a change left behind would redirect the
// relative paths of any code that runs later.
TEST(ExtractZip, CurrentFolderIsRestored) {
    TempDir dir;
    zip_test::Write(dir / "a.zip", {{"a.txt", "a"}});
    std::filesystem::create_directories(dir / "out");
    const auto before = std::filesystem::current_path();
    ASSERT_EQ(hostapi::ExtractZip(dir / "a.zip", dir / "out"), ZipExtractResult::kOk);
    EXPECT_EQ(std::filesystem::current_path(), before);
}

}  // namespace
