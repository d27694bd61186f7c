/*
 * Tests the importer's two checks on its input: ValidateGameFiles for an unpacked game folder and
 * VerifyLivePackage for a single package file. Each test writes input that passes, usually spoils
 * one thing, and compares the return code and the exact text printed. Since the input is filler,
 * the expected digests are computed from the files just written and handed over in an
 * ExpectedBuild. Digests must therefore be taken before anything is spoilt. Code 0 means accepted,
 * 4 an unsupported executable or package, and 5 a missing or wrongly sized game file.
 */
#include "tools/importer/validate.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/importer/importer_test_util.h"
#include "tests/importer/stfs_writer.h"
#include "tools/importer/expected_build.h"

namespace {

using importer_test::OutputCapture;
using importer_test::TempDir;
using importer_test::WriteFile;

// Shared by the refusals with code 4 for a game folder: whatever is wrong with the executable, the
// text is the same.
constexpr const char* kNotSupported =
    "ERROR default.xex is missing or is not the supported Kel Talvane build.\n";

// A file of exactly `size` bytes that starts with `head`, the rest left sparse.
void SparseFile(const std::string& path, uint64_t size, const std::string& head = "") {
    WriteFile(path, head);
    // Extending with truncate gives a hole that reads as zeros, so large files take little disk
    // space. A failed ASSERT returns from this helper only, and the calling test runs on.
    ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(size)), 0);
}

// Writes the supported build's files at their exact sizes into the folder and returns
// the build with the digest of the executable written here.
importer::ExpectedBuild WriteSupportedSizes(const std::string& folder) {
    importer::ExpectedBuild build;
    build.files = importer::SupportedGameFiles();
    // Entry 0 of the list has to be the executable, because its size is used here and the loop
    // below starts at 1.
    SparseFile(folder + "/default.xex", build.files[0].size, "XEX2" + std::string(1000, 'x'));
    for (size_t i = 1; i < build.files.size(); ++i)
        SparseFile(folder + "/" + build.files[i].name, build.files[i].size);
    hostapi::Sha256Digest digest;
    // The digest covers the whole file including the zeros after the head, so it has to be
    // computed after the file has its final size.
    EXPECT_TRUE(hostapi::Sha256File(folder + "/default.xex", digest));
    build.executable_digest = digest;
    return build;
}

// The baseline for the tests below: an untouched folder passes and prints nothing, so a refusal
// there comes from what the test changed.
TEST(ValidateGameFiles, SupportedSizesPass) {
    TempDir dir;
    importer::ExpectedBuild build = WriteSupportedSizes(dir.path());
    OutputCapture out;
    EXPECT_EQ(importer::ValidateGameFiles(dir.path(), build), 0);
    EXPECT_EQ(out.Text(), "");
}

TEST(ValidateGameFiles, MissingOrWrongSizeNamesTheFile) {
    for (const char* name : {"data.zip", "data.idx", "ArcadeInfo.xml", "game_icon.png", "achievement01.png",
                             "AUDIO/CROWD_LOOP1_V1.OGG"}) {
        for (int change : {-1, +1, 0}) {  // one byte short, one byte long, missing
            SCOPED_TRACE(std::string(name) + " " + std::to_string(change));
            TempDir dir;
            importer::ExpectedBuild build = WriteSupportedSizes(dir.path());
            // The last name in the list lies in a subfolder, so nested files are covered too.
            const std::string path = dir / name;
            if (change == 0) {
                std::filesystem::remove(path);
            } else {
                // The sum is unsigned, but adding -1 wraps round to the right value: 300 + (-1)
                // gives 299. This needs a file of at least one byte. The folder is new in each
                // round, so changes do not add up.
                ASSERT_EQ(
                    truncate(path.c_str(), static_cast<off_t>(std::filesystem::file_size(path) + change)), 0);
            }
            OutputCapture out;
            EXPECT_EQ(importer::ValidateGameFiles(dir.path(), build), 5);
            // The message gives the name as it stands in the build's list, without the folder in
            // front.
            EXPECT_EQ(out.Text(), std::string("ERROR Missing or wrong size: ") + name + "\n");
        }
    }
}

// The executable is checked first, and alone decides code 4, whatever the other files.
TEST(ValidateGameFiles, ExecutableMustBeTheSupportedBuild) {
    struct Case {
        const char* what;
        // Gets both the folder and the build, since a case may damage the file on disk or the
        // expectation it is compared with. The lambdas capture nothing, which lets them convert to
        // plain function pointers.
        void (*spoil)(const std::string& folder, importer::ExpectedBuild& build);
    } cases[] = {
        {"other magic",
         [](const std::string& f, importer::ExpectedBuild& b) {
             // The size stays right here. The magic differs, and with it the digest, which still
             // belongs to the file written before.
             SparseFile(f + "/default.xex", b.files[0].size, "XEX1" + std::string(1000, 'x'));
         }},
        {"one byte short",
         [](const std::string& f, importer::ExpectedBuild& b) {
             ASSERT_EQ(truncate((f + "/default.xex").c_str(), static_cast<off_t>(b.files[0].size - 1)), 0);
         }},
        {"other digest",
         [](const std::string&, importer::ExpectedBuild& b) { (*b.executable_digest)[0] ^= 1; }},
        {"no digest configured",
         [](const std::string&, importer::ExpectedBuild& b) { b.executable_digest.reset(); }},
        {"missing",
         [](const std::string& f, importer::ExpectedBuild&) { std::filesystem::remove(f + "/default.xex"); }},
        {"a folder",
         [](const std::string& f, importer::ExpectedBuild&) {
             // The file has to go first, because a folder cannot be created under a name that is
             // taken.
             std::filesystem::remove(f + "/default.xex");
             std::filesystem::create_directory(f + "/default.xex");
         }},
        {"too short for a magic",
         [](const std::string& f, importer::ExpectedBuild&) { WriteFile(f + "/default.xex", "XE"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        importer::ExpectedBuild build = WriteSupportedSizes(dir.path());
        std::filesystem::remove(dir / "data.zip");  // would be code 5 if looked at
        // Runs after WriteSupportedSizes has stored the digest, so a change to the file is not
        // carried into the expectation.
        c.spoil(dir.path(), build);
        OutputCapture out;
        EXPECT_EQ(importer::ValidateGameFiles(dir.path(), build), 4);
        EXPECT_EQ(out.Text(), kNotSupported);
    }
}

// Applies to a build that carries no reference digests and is skipped otherwise. The sizes are
// right, yet the answer is code 4 with the usual text, so files cannot pass on their sizes alone.
TEST(ValidateGameFiles, SupportedBuildWithoutDigestsRefusesEverything) {
    if (importer::SupportedBuildHasDigests()) GTEST_SKIP() << "this build carries reference digests";
    TempDir dir;
    WriteSupportedSizes(dir.path());
    OutputCapture out;
    EXPECT_EQ(importer::ValidateGameFiles(dir.path(), importer::SupportedBuild()), 4);
    EXPECT_EQ(out.Text(), kNotSupported);
}

// Changes the case of a folder, of a file inside it, of the executable and of an extension, then
// expects the same silent success as with the listed spelling.
TEST(ValidateGameFiles, NamesAreFoundWithoutRegardToCase) {
    TempDir dir;
    importer::ExpectedBuild build = WriteSupportedSizes(dir.path());
    std::filesystem::rename(dir / "AUDIO", dir / "audio");
    // Goes through the lower-case folder, so it depends on the rename just above.
    std::filesystem::rename(dir / "audio/CROWD_LOOP1_V1.OGG", dir / "audio/crowd_loop1_v1.ogg");
    std::filesystem::rename(dir / "default.xex", dir / "DEFAULT.XEX");
    std::filesystem::rename(dir / "ArcadeInfo.xml", dir / "arcadeinfo.XML");
    OutputCapture out;
    EXPECT_EQ(importer::ValidateGameFiles(dir.path(), build), 0);
    EXPECT_EQ(out.Text(), "");
}

// A package that passes each check when the default name is used, together with a build that lists
// its digest. Tests then change the name, the content or the digest list, one at a time.
struct PackageFixture {
    TempDir dir;
    std::string path;
    importer::ExpectedBuild build;

    explicit PackageFixture(const std::string& name = importer_test::kPackageName) {
        path = dir / name;
        stfs_test::Package p;
        p.entries = {stfs_test::File("default.xex", "XEX2")};
        stfs_test::Write(path, p);
        hostapi::Sha256Digest digest;
        // EXPECT is used because a failing ASSERT returns from its function, which does not
        // compile in a constructor.
        EXPECT_TRUE(hostapi::Sha256File(path, digest));
        hostapi::Sha256Digest other{};
        // The match is last on purpose: the loop has to look past the first digest, and pop_back
        // in the refusal test takes away the right one.
        build.package_digests = {other, digest};  // the second of the two matches
    }
};

// The second name is written in lower case and has 42 characters, so acceptance does not hang on
// one fixed spelling.
TEST(VerifyLivePackage, AcceptsTheNamedPackageWithASupportedDigest) {
    for (const std::string& name : {std::string(importer_test::kPackageName),
                                    std::string("0a1b2c3d4e5f60718293a4b5c6d7e8f90123456789")}) {
        SCOPED_TRACE(name);
        PackageFixture fixture(name);
        OutputCapture out;
        EXPECT_EQ(importer::VerifyLivePackage(fixture.path, fixture.build), 0);
        EXPECT_EQ(out.Text(), "PROGRESS 4 100 Verifying LIVE package hash\n");
    }
}

TEST(VerifyLivePackage, RefusalsAndTheirMessages) {
    const std::string name = importer_test::kPackageName;
    {
        // Differs from the lower-case name accepted above in case and in its last character, X in
        // place of 9. The content is still good, and no progress line is expected, so the name is
        // judged before any hashing.
        PackageFixture fixture("0A1B2C3D4E5F60718293A4B5C6D7E8F9012345678X");
        OutputCapture out;
        EXPECT_EQ(importer::VerifyLivePackage(fixture.path, fixture.build), 4);
        EXPECT_EQ(out.Text(), "ERROR Expected LIVE content file named " + name + ".\n");
    }
    {
        PackageFixture fixture;
        // The name stays right while the content loses its magic and title. Again no progress line
        // appears, so the header is judged before the digest.
        WriteFile(fixture.path, std::string(0xD000, 'x'));
        OutputCapture out;
        EXPECT_EQ(importer::VerifyLivePackage(fixture.path, fixture.build), 4);
        EXPECT_EQ(out.Text(), "ERROR " + name + " is not a LIVE/PIRS/CON package for title 4D5A31C7.\n");
    }
    {
        PackageFixture fixture;
        // Name and header pass now, so the progress line comes first and the refusal follows from
        // the digest.
        fixture.build.package_digests.pop_back();
        OutputCapture out;
        EXPECT_EQ(importer::VerifyLivePackage(fixture.path, fixture.build), 4);
        EXPECT_EQ(out.Text(),
                  "PROGRESS 4 100 Verifying LIVE package hash\nERROR Unsupported SHA-256 for the inner LIVE "
                  "package " +
                      name + ".\n");
    }
}

}  // namespace
