/*
 * Runs whole imports against small made-up builds and checks the exit code, the printed lines and
 * the resulting tree. A source is first classified; a ZIP or package is extracted into a staging
 * folder, then the game folder is found, validated and copied, with the percentage rising from 3
 * to at most 95 on the way. Codes separate the failures: 2 for a missing source, 3 for nothing
 * usable, 4 for an unsupported digest, 5 for faulty or incomplete content and 6 for the
 * destination. Staging folders must be gone after success and failure alike.
 */
#include "tools/importer/import.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/importer/importer_test_util.h"
#include "tests/importer/zip_writer.h"

namespace {

namespace fs = std::filesystem;
using importer_test::Exists;
using importer_test::FixtureBuild;
using importer_test::kPackageName;
using importer_test::LinesStartingWith;
using importer_test::MakeFixtureBuild;
using importer_test::MakeGameFolder;
using importer_test::NamesContaining;
using importer_test::OutputCapture;
using importer_test::ReadFile;
using importer_test::TempDir;
using importer_test::TreeContents;
using importer_test::WriteFile;

// Ends in a newline so that it can be compared with the whole captured text; for a ZIP, the
// extraction line comes before it.
const std::string kNoUsableContent = std::string(
                                         "ERROR No usable Kel Talvane content found.\n"
                                         "Point Setup at either:\n"
                                         "  - an extracted game folder (or ZIP) with default.xex, or\n"
                                         "  - an Xbox LIVE package tree containing:\n"
                                         "      ...\\4D5A31C7\\000D0000\\") +
                                     kPackageName +
                                     "\n"
                                     "    (the inner file must match a supported SHA-256).\n";

// Percentages of the copy progress lines of a 498-file import, one per 25 files.
const std::vector<std::string> kCopyPercents = {"71", "73", "74", "75", "76", "78", "79", "80", "81", "83",
                                                "84", "85", "86", "88", "89", "90", "91", "93", "94"};

// Builds the lines every successful import ends with, whatever its source; lines about extraction
// come before these and are added by the caller.
std::vector<std::string> ValidateAndCopyLines(size_t files, const std::string& suffix) {
    std::vector<std::string> lines = {"PROGRESS 68 100 Validating game files",
                                      "PROGRESS 70 100 Copying game files"};
    // One line per full 25 files: 300 files give 12 lines, the last at 85. The percentages fit 70
    // + 25 * n / 498, rounded, so they depend on the expected 498 files and not on the real count,
    // and one table serves all sizes. It has 19 entries, so files must stay below 500.
    for (size_t i = 0; i < files / 25; ++i)
        lines.push_back("PROGRESS " + kCopyPercents[i] + " 100 Copying game files");
    lines.push_back("OK " + std::to_string(files) + " files" + suffix);
    return lines;
}

// No staging folder of any kind is left beside the destination.
void ExpectNoStagingFolders(const std::string& parent) {
    EXPECT_TRUE(NamesContaining(parent, "-stage-").empty());
}

// Gives each test its own build, temporary folder and output capture. The capture covers the whole
// test, so a test with several imports reads only the last line or opens another capture in an
// inner scope for each. The build can be changed: WriteAcceptedPackage makes it accept the package
// it writes.
class ImportTest : public ::testing::Test {
  protected:
    FixtureBuild fixture = MakeFixtureBuild();
    TempDir dir;
    OutputCapture out;

    // Uses the fixture's build as it is at the time of the call, so a package has to be accepted
    // before this is called.
    int Import(const std::string& source, const std::string& destination) {
        return importer::ImportGameSource(source, destination, fixture.build);
    }
};

TEST_F(ImportTest, FolderWithTheGameThreeLevelsDown) {
    MakeGameFolder(dir / "src/a/b/c", fixture, 498);
    ASSERT_EQ(Import(dir / "src", dir / "game"), 0);
    EXPECT_EQ(out.Lines(), ValidateAndCopyLines(498, ""));
    // Compared with the innermost folder: the levels above the game must not appear in the
    // destination.
    EXPECT_EQ(TreeContents(dir / "game"), TreeContents(dir / "src/a/b/c"));
    ExpectNoStagingFolders(dir.path());
}

TEST_F(ImportTest, GameFolderFoundDownToDepthSix) {
    MakeGameFolder(dir / "src/1/2/3/4/5/6", fixture, 300);
    EXPECT_EQ(Import(dir / "src", dir / "game"), 0);
    // One level deeper than the limit, with as many files as before, so only the depth can make
    // the difference.
    MakeGameFolder(dir / "deep/1/2/3/4/5/6/7", fixture, 300);
    EXPECT_EQ(Import(dir / "deep", dir / "game2"), 3);
    EXPECT_FALSE(Exists(dir / "game2"));
}

TEST_F(ImportTest, DirectImportReplacesSameNamedFilesAndKeepsOthers) {
    MakeGameFolder(dir / "src", fixture, 300);
    WriteFile(dir / "game/data.idx", "old index");
    WriteFile(dir / "game/saves/mine.sav", "my save");
    // The trailing slash on the destination must not matter.
    ASSERT_EQ(Import(dir / "src", dir / "game/"), 0);
    EXPECT_EQ(ReadFile(dir / "game/data.idx"), ReadFile(dir / "src/data.idx"));
    EXPECT_EQ(ReadFile(dir / "game/saves/mine.sav"), "my save");
}

TEST_F(ImportTest, ZipFromTheZipToolWithTheGameThreeLevelsDown) {
    MakeGameFolder(dir / "src/a/b/c", fixture, 498);
    // The quote and the spaces check that the archive's path reaches the extraction unchanged.
    const std::string archive = dir / "it's a dump.zip";
    // Zipped from inside src, so the entries begin with "a/" and the game is again three levels
    // down.
    ASSERT_EQ(importer_test::RunTool(dir / "src", {"zip", "-qr", archive, "a"}), 0);
    ASSERT_EQ(Import(archive, dir / "game"), 0);
    std::vector<std::string> expected = {"PROGRESS 3 100 Extracting ZIP"};
    for (const std::string& line : ValidateAndCopyLines(498, "")) expected.push_back(line);
    EXPECT_EQ(out.Lines(), expected);
    EXPECT_EQ(TreeContents(dir / "game"), TreeContents(dir / "src/a/b/c"));
    ExpectNoStagingFolders(dir.path());
}

// The least accepted count is half of the expected 498: 249 passes and 248 does not. The files are
// counted after the copy, so code 5 comes here only once the files have been written.
TEST_F(ImportTest, TooFewFilesLookIncomplete) {
    MakeGameFolder(dir / "src248", fixture, 248);
    EXPECT_EQ(Import(dir / "src248", dir / "game248"), 5);
    EXPECT_EQ(out.Lines().back(),
              "ERROR Only 248 files were copied (expected about 498). The dump looks incomplete.");

    MakeGameFolder(dir / "src249", fixture, 249);
    EXPECT_EQ(Import(dir / "src249", dir / "game249"), 0);
    EXPECT_EQ(out.Lines().back(), "OK 249 files");
}

TEST_F(ImportTest, SourceClassification) {
    WriteFile(dir / "notes.txt", "hello");
    const std::string unsupported = std::string(
                                        "ERROR Supply a .zip archive, an extracted game folder "
                                        "(default.xex), or the Xbox LIVE content file ") +
                                    kPackageName + " (title 4D5A31C7).\n";
    // A device such as /dev/null exists but is neither a folder nor a usable file, so it gets code
    // 3 like the text file, not the code 2 of a missing path.
    struct Case {
        std::string source;
        int code;
        std::string output;
    } cases[] = {
        {dir / "missing", 2, "ERROR The ZIP or folder was not found.\n"},
        {dir / "notes.txt", 3, unsupported},
        {"/dev/null", 3, unsupported},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        // A fresh capture per case, so the whole text can be compared without the output of the
        // cases before.
        OutputCapture capture;
        EXPECT_EQ(Import(c.source, dir / "game"), c.code);
        EXPECT_EQ(capture.Text(), c.output);
    }
    EXPECT_FALSE(Exists(dir / "game"));
}

// The extension is matched without case.
TEST_F(ImportTest, ArchiveNameEndingInUpperCaseZipIsExtracted) {
    MakeGameFolder(dir / "src", fixture, 260);
    ASSERT_EQ(importer_test::RunTool(dir / "src", {"zip", "-qr", dir / "DUMP.ZIP", "."}), 0);
    EXPECT_EQ(Import(dir / "DUMP.ZIP", dir / "game"), 0);
}

TEST_F(ImportTest, BrokenOrUnsafeZipIsNotExtracted) {
    MakeGameFolder(dir / "src", fixture, 260);
    ASSERT_EQ(importer_test::RunTool(dir / "src", {"zip", "-qr", dir / "good.zip", "."}), 0);
    const std::string good = ReadFile(dir / "good.zip");
    // A ZIP keeps its central directory at the end, so cutting off the last third takes the list
    // of entries away.
    WriteFile(dir / "truncated.zip", good.substr(0, good.size() * 2 / 3));
    // The first entry is a valid executable, so the archive is refused for the name that climbs
    // out of the staging folder and not for lacking a game.
    zip_test::Write(dir / "slip.zip", {{"default.xex", fixture.executable}, {"../escaped.txt", "bad"}});
    // Here no name contains "..": the first entry is a link to /tmp and the second would be
    // written through it.
    zip_test::Write(dir / "link.zip",
                    {{"out", "/tmp", zip_test::Member::Kind::kLink}, {"out/escaped.txt", "bad"}});
    for (const char* name : {"truncated.zip", "slip.zip", "link.zip"}) {
        SCOPED_TRACE(name);
        OutputCapture capture;
        EXPECT_EQ(Import(dir / name, dir / "game"), 3);
        EXPECT_EQ(capture.Text(), "PROGRESS 3 100 Extracting ZIP\nERROR The ZIP could not be extracted.\n");
        ExpectNoStagingFolders(dir.path());
        EXPECT_FALSE(Exists(dir / "game"));
        // The staging folder lies beside the destination, so one level up from it is this folder;
        // the link would have led to /tmp instead.
        EXPECT_FALSE(Exists(dir / "escaped.txt"));
        EXPECT_FALSE(Exists("/tmp/escaped.txt"));
    }
}

// The archive path and the staging folder may each be at most 519 characters long,
// counting a single quote twice.
TEST_F(ImportTest, ZipPathLengthLimitCountsQuotesTwice) {
    MakeGameFolder(dir / "src", fixture, 260);
    ASSERT_EQ(importer_test::RunTool(dir / "src", {"zip", "-qr", dir / "good.zip", "."}), 0);
    // Builds a path whose length is exactly the one asked for when quotes count twice. With a
    // temporary path of 20 characters and 519 asked for, the path with its quotes is 121 long and
    // counts 221; less 4 for ".zip", 298 minus 4 leaves 294. One folder takes 201 with its slash,
    // and the last name gets a slash and 92 letters. The temporary path must be short enough that
    // the unsigned subtraction does not wrap.
    auto archive_with_quoted_length = [&](size_t quoted) {
        // dir/<100 quotes>/<a's, in folders of 200>.zip
        std::string path = dir / std::string(100, '\'');
        size_t rest = quoted - (path.size() + 100) - 4;  // quotes count twice; ".zip" at the end
        // Stopping at 201 leaves at least the slash for the last part and keeps its name at no
        // more than 204 characters, below the usual limit of 255.
        while (rest > 201) {
            path += "/" + std::string(200, 'a');
            rest -= 201;
        }
        fs::create_directories(path);
        path += "/" + std::string(rest - 1, 'a') + ".zip";
        fs::copy_file(dir / "good.zip", path, fs::copy_options::overwrite_existing);
        return path;
    };
    {
        OutputCapture capture;
        EXPECT_EQ(Import(archive_with_quoted_length(519), dir / "game519"), 0);
    }
    {
        OutputCapture capture;
        // One letter more than the accepted path. The real length is only 420, so a limit that
        // counted each quote once would let this one through.
        EXPECT_EQ(Import(archive_with_quoted_length(520), dir / "game520"), 3);
        EXPECT_EQ(capture.Text(), "PROGRESS 3 100 Extracting ZIP\nERROR The ZIP could not be extracted.\n");
    }
    ExpectNoStagingFolders(dir.path());
}

TEST_F(ImportTest, NothingUsableFound) {
    WriteFile(dir / "src/readme.txt", "nothing here");
    EXPECT_EQ(Import(dir / "src", dir / "game"), 3);
    // A folder needs no extraction, so the error is the only output.
    EXPECT_EQ(out.Text(), kNoUsableContent);

    zip_test::Write(dir / "empty.zip", {{"readme.txt", "nothing"}});
    // The outer capture already holds the first import's text, so the second gets its own.
    OutputCapture capture;
    EXPECT_EQ(Import(dir / "empty.zip", dir / "game"), 3);
    EXPECT_EQ(capture.Text(), "PROGRESS 3 100 Extracting ZIP\n" + kNoUsableContent);
    ExpectNoStagingFolders(dir.path());
}

// The package is found in the full folder layout, in parts of it, right at the top, and seven
// plain folders down.
TEST_F(ImportTest, PackageInAContentTree) {
    MakeGameFolder(dir / "game_files", fixture, 300);
    const stfs_test::Package package = importer_test::PackageOfFolder(dir / "game_files", "Content");
    for (const std::string tree : {"tree/4D5A31C7/000D0000", "tree/000D0000", "tree", "tree/1/2/3/4/5/6/7"}) {
        SCOPED_TRACE(tree);
        // A copy for each round, so the accepted digest does not carry over to the next. This is
        // why the import is called directly below: the Import helper would use the unchanged
        // fixture, which does not accept this package.
        FixtureBuild build = fixture;
        importer_test::WriteAcceptedPackage(dir / (tree + "/" + kPackageName), package, build);
        OutputCapture capture;
        ASSERT_EQ(importer::ImportGameSource(dir / "tree", dir / "game", build.build), 0);
        const std::vector<std::string> lines = capture.Lines();
        ASSERT_GE(lines.size(), 3u);
        EXPECT_EQ(lines[0], "PROGRESS 4 100 Verifying LIVE package hash");
        EXPECT_EQ(lines[1], "PROGRESS 5 100 Extracting Xbox LIVE package");
        const auto files = LinesStartingWith(lines, "PROGRESS ");
        size_t extracted = 0;
        std::string last;
        // Extraction lines share their prefix with the others, so they are told apart by their
        // text; the last one must reach 65, just short of validation at 68.
        for (const std::string& line : files) {
            if (line.find("Extracting STFS package") != std::string::npos) {
                ++extracted;
                last = line;
            }
        }
        EXPECT_EQ(extracted, 300u);  // one per file
        EXPECT_EQ(last, "PROGRESS 65 100 Extracting STFS package");
        EXPECT_EQ(lines.back(), "OK 300 files (from STFS package)");
        EXPECT_EQ(TreeContents(dir / "game"), TreeContents(dir / "game_files"));
        ExpectNoStagingFolders(dir.path());
        // Both must go before the next round, or the search could find the earlier package and the
        // comparison could pass on files already there.
        fs::remove_all(dir / "tree");
        fs::remove_all(dir / "game");
    }
}

TEST_F(ImportTest, PackageDeeperThanTheListingReachesIsNotFound) {
    MakeGameFolder(dir / "game_files", fixture, 300);
    // Listing goes eight folders down, and the probes look two more below the last.
    importer_test::WriteAcceptedPackage(dir / ("tree/1/2/3/4/5/6/7/8/9/" + std::string(kPackageName)),
                                        importer_test::PackageOfFolder(dir / "game_files"), fixture);
    // The package's digest is accepted, so code 3 without any verification line means it was not
    // found at all, not that it was refused.
    EXPECT_EQ(Import(dir / "tree", dir / "game"), 3);
    EXPECT_EQ(out.Text(), kNoUsableContent);
}

TEST_F(ImportTest, PackageGivenDirectlyOrInsideAZip) {
    MakeGameFolder(dir / "game_files", fixture, 300);
    const std::string package_path =
        dir / ("pkg/" + std::string("0a1b2c3d4e5f60718293a4b5c6d7e8f90123456789"));
    importer_test::WriteAcceptedPackage(package_path, importer_test::PackageOfFolder(dir / "game_files"),
                                        fixture);

    ASSERT_EQ(Import(package_path, dir / "game"), 0);
    EXPECT_EQ(out.Lines().back(), "OK 300 files (from STFS package)");
    EXPECT_EQ(TreeContents(dir / "game"), TreeContents(dir / "game_files"));

    // Zips the same package, so extraction of the archive simply comes before the steps of the
    // direct import.
    ASSERT_EQ(importer_test::RunTool(dir / "pkg", {"zip", "-qr", dir / "package.zip", "."}), 0);
    OutputCapture capture;
    ASSERT_EQ(Import(dir / "package.zip", dir / "game_from_zip"), 0);
    const std::vector<std::string> lines = capture.Lines();
    EXPECT_EQ(lines[0], "PROGRESS 3 100 Extracting ZIP");
    // Verification follows at once: nothing is printed about the search inside the extracted
    // archive.
    EXPECT_EQ(lines[1], "PROGRESS 4 100 Verifying LIVE package hash");
    EXPECT_EQ(lines.back(), "OK 300 files (from STFS package)");
    EXPECT_EQ(TreeContents(dir / "game_from_zip"), TreeContents(dir / "game_files"));
    ExpectNoStagingFolders(dir.path());
}

// Covers two packages that are found but cannot be used: one passes its digest and yields no game
// where it is looked for, the other fails its digest.
TEST_F(ImportTest, PackageFailures) {
    MakeGameFolder(dir / "game_files", fixture, 300);
    // A package whose game files lie deeper than the search after extraction looks.
    MakeGameFolder(dir / "nested/a/b/c", fixture, 300);
    // Its digest is accepted, so the import gets past verification and the failure comes from the
    // search. Three levels are too deep here, though a plain source folder may hold the game six
    // levels down.
    importer_test::WriteAcceptedPackage(dir / ("nogame/" + std::string(kPackageName)),
                                        importer_test::PackageOfFolder(dir / "nested"), fixture);
    // The same package name with an unsupported digest.
    {
        stfs_test::Package p = importer_test::PackageOfFolder(dir / "game_files");
        // One extra entry changes the package's bytes, and plain Write does not add the new digest
        // to the build.
        p.entries.push_back(stfs_test::File("more", "more"));
        stfs_test::Write(dir / ("unsupported/" + std::string(kPackageName)), p);
    }
    {
        OutputCapture capture;
        // Code 5, not the 3 of a source with nothing usable: a package was found and extracted,
        // but the result is incomplete.
        EXPECT_EQ(Import(dir / "nogame", dir / "game"), 5);
        EXPECT_EQ(capture.Lines().back(), "ERROR STFS extraction did not produce default.xex.");
    }
    {
        OutputCapture capture;
        EXPECT_EQ(Import(dir / "unsupported", dir / "game"), 4);
        EXPECT_EQ(capture.Text(),
                  std::string("PROGRESS 4 100 Verifying LIVE package hash\nERROR Unsupported SHA-256 "
                              "for the inner LIVE package ") +
                      kPackageName + ".\n");
    }
    EXPECT_FALSE(Exists(dir / "game"));
    ExpectNoStagingFolders(dir.path());
}

// The digest is taken while the package is extracted, but what is shown stays in the
// order of one step after the other: a package that fails its digest shows no line
// of the extraction even when the extraction failed too, and a supported package's
// extraction failure comes after the lines that lead to it.
TEST_F(ImportTest, PackageDigestDecidesWhatTheExtractionShows) {
    const std::string package = "pkg/" + std::string(kPackageName);
    stfs_test::Package broken;
    // The order of the entries matters: two good files come first so that they show progress, then
    // the fragmented one stops the extraction, and the last must not be reached.
    broken.entries = {stfs_test::File("default.xex", fixture.executable), stfs_test::File("ok.txt", "ok")};
    stfs_test::Entry fragmented = stfs_test::File("frag.bin", "x");
    fragmented.consecutive = false;
    broken.entries.push_back(fragmented);
    broken.entries.push_back(stfs_test::File("never.txt", "never"));

    stfs_test::Write(dir / package, broken);
    {
        OutputCapture capture;
        // The digest is not accepted yet, so code 4 wins and the fragmented file is not mentioned.
        EXPECT_EQ(Import(dir / package, dir / "game"), 4);
        EXPECT_EQ(capture.Text(), std::string("PROGRESS 4 100 Verifying LIVE package hash\n"
                                              "ERROR Unsupported SHA-256 for the inner LIVE package ") +
                                      kPackageName + ".\n");
    }
    ExpectNoStagingFolders(dir.path());

    // Writes the same package again, this time with its digest accepted; only that differs between
    // the two imports.
    importer_test::WriteAcceptedPackage(dir / package, broken, fixture);
    {
        OutputCapture capture;
        EXPECT_EQ(Import(dir / package, dir / "game"), 5);
        // The percentages fit 10 + 55 * n / 4 for the four entries: 23.75 shows as 24 and 37.5 as
        // 38. The third file fails before it gets a line of its own.
        EXPECT_EQ(capture.Lines(), (std::vector<std::string>{
                                       "PROGRESS 4 100 Verifying LIVE package hash",
                                       "PROGRESS 5 100 Extracting Xbox LIVE package",
                                       "PROGRESS 24 100 Extracting STFS package",
                                       "PROGRESS 38 100 Extracting STFS package",
                                       "ERROR STFS file is fragmented (not supported): frag.bin",
                                   }));
    }
    EXPECT_FALSE(Exists(dir / "game"));
    ExpectNoStagingFolders(dir.path());
}

// Extracted files reach a game folder that is already there as copied ones would:
// same-named files are replaced, the others stay, and the progress counts every file.
TEST_F(ImportTest, PackageImportIntoAnExistingGameFolder) {
    MakeGameFolder(dir / "game_files", fixture, 300);
    const std::string package = dir / ("pkg/" + std::string(kPackageName));
    importer_test::WriteAcceptedPackage(package, importer_test::PackageOfFolder(dir / "game_files"), fixture);
    // Two files share their names with files of the package and two do not; media/set0 holds one
    // of each, so replacing that folder as a whole would lose mine.txt.
    WriteFile(dir / "game/data.idx", "old index");
    WriteFile(dir / "game/media/set0/file0.bin", "old filler");
    WriteFile(dir / "game/media/set0/mine.txt", "mine");
    WriteFile(dir / "game/saves/mine.sav", "my save");

    ASSERT_EQ(Import(package, dir / "game"), 0);
    const std::vector<std::string> lines = out.Lines();
    const std::vector<std::string> expected = ValidateAndCopyLines(300, " (from STFS package)");
    // Must hold before the next line steps back from the end by that many lines.
    ASSERT_GE(lines.size(), expected.size());
    // Only the tail is compared, because the lines of verification and extraction come first.
    EXPECT_EQ(std::vector<std::string>(lines.end() - expected.size(), lines.end()), expected);
    std::vector<std::pair<std::string, std::string>> want = TreeContents(dir / "game_files");
    want.emplace_back("media/set0/mine.txt", "mine");
    want.emplace_back("saves/mine.sav", "my save");
    // The two added files go to the end of the list, while the tree's contents are compared in
    // sorted order.
    std::sort(want.begin(), want.end());
    EXPECT_EQ(TreeContents(dir / "game"), want);
    ExpectNoStagingFolders(dir.path());
}

// Files the import extracted itself are moved into place; a link inside the extracted
// tree leads to the same files twice, and both names still arrive whole.
TEST_F(ImportTest, ExtractedTreeWithALinkArrivesWhole) {
    MakeGameFolder(dir / "src/game", fixture, 300);
    // The link's target is relative to its own folder, so it leads to media/set0 beside it, also
    // after extraction.
    fs::create_directory_symlink("set0", dir / "src/game/media/alias");
    const std::string archive = dir / "linked.zip";
    // The y option stores the link as a link; without it, zip would follow it and the archive
    // would hold two plain copies, leaving nothing to test.
    ASSERT_EQ(importer_test::RunTool(dir / "src", {"zip", "-qry", archive, "game"}), 0);
    ASSERT_EQ(Import(archive, dir / "game"), 0);
    // If the file had been moved away under the first name reached, the other name would find
    // nothing left to take.
    EXPECT_EQ(ReadFile(dir / "game/media/alias/file0.bin"), "filler 0");
    EXPECT_EQ(ReadFile(dir / "game/media/set0/file0.bin"), "filler 0");
    // The alias arrives as a real folder with files of its own, so it does not depend on set0.
    EXPECT_FALSE(fs::is_symlink(dir / "game/media/alias"));
    ExpectNoStagingFolders(dir.path());
}

TEST_F(ImportTest, InvalidSourceIsNotCopied) {
    MakeGameFolder(dir / "src", fixture, 300);
    // The file is there but has the wrong size. Validation catches this before the copy begins, so
    // unlike a source with too few files it leaves no destination behind.
    WriteFile(dir / "src/data.idx", "short");
    EXPECT_EQ(Import(dir / "src", dir / "game"), 5);
    EXPECT_EQ(out.Text(), "PROGRESS 68 100 Validating game files\nERROR Missing or wrong size: data.idx\n");
    EXPECT_FALSE(Exists(dir / "game"));
}

TEST_F(ImportTest, UnwritableDestination) {
    MakeGameFolder(dir / "src", fixture, 300);
    // No folder can be created below a regular file, so the write fails whatever the user's rights
    // are, even for root.
    WriteFile(dir / "blocker", "a file where the game folder's parent should be");
    EXPECT_EQ(Import(dir / "src", dir / "blocker/game"), 6);
    // Only the last line is checked, since the source is valid and progress is shown before the
    // write fails.
    EXPECT_EQ(out.Lines().back(), "ERROR Could not write the game files.");
    EXPECT_EQ(ReadFile(dir / "blocker"), "a file where the game folder's parent should be");
}

TEST_F(ImportTest, DestinationPathMustBeUsable) {
    MakeGameFolder(dir / "src", fixture, 300);
    // An empty path, and a name of 300 characters where Linux file systems commonly allow 255
    // bytes. Both are refused before the source is validated, so no progress line appears.
    for (const std::string& destination : {std::string(), dir.path() + "/" + std::string(300, 'd')}) {
        OutputCapture capture;
        EXPECT_EQ(Import(dir / "src", destination), 6);
        EXPECT_EQ(capture.Text(), "ERROR The game folder path is not usable.\n");
    }
}

// The destination inside the source, and a link back up the source tree: both are
// passed over instead of copied into themselves for ever.
TEST_F(ImportTest, CopyNeverEntersItself) {
    MakeGameFolder(dir / "src", fixture, 300);
    // Leads from src/media back to src, so following it would start the whole tree again at each
    // level.
    fs::create_directory_symlink("..", dir / "src/media/up");
    ASSERT_EQ(Import(dir / "src", dir / "src/installed"), 0);
    // The count stays at 300: neither the link nor the files already copied into the destination
    // are counted.
    EXPECT_EQ(out.Lines().back(), "OK 300 files");
    EXPECT_FALSE(Exists(dir / "src/installed/installed"));
    EXPECT_FALSE(Exists(dir / "src/installed/media/up"));
}

TEST(FindGameFolder, ExecutableNameIgnoresCase) {
    TempDir dir;
    WriteFile(dir / "a/b/DEFAULT.XEX", "x");
    // The given folder is depth 0, so a/b is at depth 2 and a limit of 1 stops at a. The result is
    // the folder that holds the executable, not the executable itself.
    EXPECT_EQ(importer::FindGameFolder(dir.path(), 2), dir / "a/b");
    EXPECT_EQ(importer::FindGameFolder(dir.path(), 1), std::nullopt);
}

}  // namespace
