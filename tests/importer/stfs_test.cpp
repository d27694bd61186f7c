/*
 * Builds package images in memory, writes them to a temporary folder and runs the STFS reader over
 * them. The small functions at the top alter one field of a table entry, so a test can describe an
 * odd or broken package in one expression. The tests go from the pieces, such as block positions,
 * names and the header, to whole extractions, where they compare the exit code, the printed text,
 * the progress reports and the extracted tree. The last one feeds random tables to the reader.
 */
#include "tools/importer/stfs.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "hostapi/file_descriptor.h"
#include "tests/importer/importer_test_util.h"
#include "tests/importer/stfs_writer.h"

namespace {

using importer_test::Exists;
using importer_test::OutputCapture;
using importer_test::ReadFile;
using importer_test::TempDir;
using importer_test::TreeContents;
using importer_test::WriteFile;
using stfs_test::Entry;
using stfs_test::Package;

using stfs_test::File;
using stfs_test::Folder;

// Like the three functions below, it takes the entry by value and returns the changed copy, so
// calls can be wrapped around File or Folder.
Entry NameLength(Entry e, uint8_t length) {
    e.name_length = length;
    return e;
}
Entry StartBlock(Entry e, uint32_t block) {
    e.start_block = block;
    return e;
}
Entry RecordedSize(Entry e, uint32_t size) {
    e.recorded_size = size;
    return e;
}
// Clears the mark that the file's blocks follow one another. The reader refuses such a file with
// code 5.
Entry Fragmented(Entry e) {
    e.consecutive = false;
    return e;
}

// The callback gets no pointer to a test's own data, so its reports are collected here. A test
// that reads them has to clear the list first.
std::vector<std::pair<double, std::string>> g_progress;
void RecordProgress(double fraction, const char* stage) { g_progress.emplace_back(fraction, stage); }

std::string Pattern(size_t size, int seed) {
    std::string s(size, '\0');
    // i * 131 repeats every 256 bytes, so the i >> 12 term is what makes neighbouring 4096-byte
    // blocks differ. A skipped or repeated block then shows up in the comparison.
    for (size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 131 + seed * 17 + (i >> 12)) & 0xFF);
    return s;
}

// The position is base + block * 4096 plus a number of steps for the hash blocks before it. From
// block 170 on that number is block / 170 + 1: 2 for block 170, 3 for block 340, 170 for block
// 28899. From block 28900, which is 170 * 170, a second level adds block / 28900 + 1, giving 171 +
// 2 = 173. The cases sit on both sides of each boundary.
TEST(StfsBlockPosition, HashBlocksAreSkipped) {
    struct Case {
        uint64_t block, base, step, position;
    } cases[] = {
        {0, 0xD000, 0x2000, 0xD000},
        {169, 0xD000, 0x2000, 0xD000 + 169 * 4096},
        {170, 0xD000, 0x2000, 0xD000 + 170 * 4096 + 2 * 0x2000},
        {170, 0xC000, 0x1000, 0xC000 + 170 * 4096 + 2 * 0x1000},
        {339, 0xC000, 0x1000, 0xC000 + 339 * 4096 + 2 * 0x1000},
        {340, 0xC000, 0x1000, 0xC000 + 340 * 4096 + 3 * 0x1000},
        {28899, 0xD000, 0x2000, 0xD000 + 28899ull * 4096 + 170 * 0x2000},
        {28900, 0xD000, 0x2000, 0xD000 + 28900ull * 4096 + (171 + 2) * 0x2000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(importer::StfsBlockPosition(c.block, c.base, c.step), c.position) << c.block;
    }
}

TEST(StfsNameToUtf8, ConvertsTheWindowsCodePage) {
    // In Windows-1252 the bytes 0x80, 0xE9 and 0x9F stand for U+20AC, U+00E9 and U+0178. 0x81 has
    // no character there and comes out as U+0081.
    const uint8_t name[] = {'A', 0x80, 0xE9, 0x9F, 0x81};
    EXPECT_EQ(importer::StfsNameToUtf8(name, sizeof name), "A\u20AC\u00E9\u0178\u0081");
    // A zero byte ends the name even when the given length goes further.
    const uint8_t cut[] = {'a', 'b', 0, 'c'};
    EXPECT_EQ(importer::StfsNameToUtf8(cut, sizeof cut), "ab");
}

TEST(CheckStfsHeader, AcceptsOnlyPackagesOfTheTitle) {
    TempDir dir;
    std::string good = stfs_test::Build(Package{});
    // Overwrites as many bytes as it is given, so the image keeps its length and only the named
    // field differs.
    auto with = [&](size_t at, const std::string& bytes) {
        std::string s = good;
        s.replace(at, bytes.size(), bytes);
        return s;
    };
    // Each case changes one thing in an accepted image. The other title differs by one in its last
    // byte, and the two sizes show that 0xD000 bytes is the smallest accepted length.
    struct Case {
        const char* what;
        std::string image;
        bool accepted;
    } cases[] = {
        {"LIVE", good, true},
        {"PIRS", with(0, "PIRS"), true},
        {"CON ", with(0, "CON "), true},
        {"lower-case magic", with(0, "live"), false},
        {"other title", with(0x360, "\x4D\x5A\x31\xC8"), false},
        {"0xD000 bytes", good.substr(0, 0xD000), true},
        {"0xCFFF bytes", good.substr(0, 0xCFFF), false},
    };
    for (const Case& c : cases) {
        WriteFile(dir / "p", c.image);
        EXPECT_EQ(importer::CheckStfsHeader(dir / "p"), c.accepted) << c.what;
    }
    EXPECT_FALSE(importer::CheckStfsHeader(dir / "missing"));
    // A folder can be opened for reading on Linux but has no header to read, so it has to be
    // refused too.
    EXPECT_FALSE(importer::CheckStfsHeader(dir.path()));
}

// Both layouts and all three magics: folders, nested folders, an empty file and a
// 1 MiB file whose blocks cross data block 170 come out byte for byte.
TEST(ExtractStfsPackage, ExtractsFoldersAndFilesByteIdentical) {
    for (bool short_layout : {false, true}) {
        for (const char* magic : {"LIVE", "PIRS", "CON "}) {
            SCOPED_TRACE(std::string(magic) + (short_layout ? " short" : " long"));
            TempDir dir;
            Package p;
            p.magic = magic;
            p.short_layout = short_layout;
            // The last argument is the parent's index in this table. CROWD.OGG names entry 1,
            // AUDIO, and the last two files name entry 3, "deeper", which itself lies in entry 1.
            p.entries = {
                File("default.xex", "XEX2" + Pattern(5000, 1)),
                Folder("AUDIO"),
                File("CROWD.OGG", Pattern(1 << 20, 2), 1),
                Folder("deeper", 1),
                File("empty.bin", "", 3),
                File("last.txt", "tail", 3),
            };
            stfs_test::Write(dir / "pkg", p);
            g_progress.clear();
            OutputCapture out;
            ASSERT_EQ(importer::ExtractStfsPackage(dir / "pkg", dir / "out", RecordProgress), 0);
            EXPECT_EQ(out.Text(), "");
            // Listed in path order, not in the order of the table.
            const std::vector<std::pair<std::string, std::string>> expected = {
                {"AUDIO/CROWD.OGG", p.entries[2].data},
                {"AUDIO/deeper/empty.bin", ""},
                {"AUDIO/deeper/last.txt", "tail"},
                {"default.xex", p.entries[0].data},
            };
            EXPECT_EQ(TreeContents(dir / "out"), expected);
            // One progress report per written file, rising to 0.65.
            ASSERT_EQ(g_progress.size(), 4u);
            // Folders are not counted, so the four files give 0.2375, 0.375, 0.5125 and 0.65.
            for (size_t i = 0; i < 4; ++i) {
                EXPECT_EQ(g_progress[i].second, "Extracting STFS package");
                EXPECT_DOUBLE_EQ(g_progress[i].first, 0.10 + 0.55 * (i + 1) / 4.0);
            }
        }
    }
}

TEST(ExtractStfsPackage, ReadingProgressEveryEightMiB) {
    TempDir dir;
    Package p;
    // 9 MiB passes the 8 MiB mark once and stays short of 16 MiB, so exactly one reading report is
    // due.
    p.entries = {File("big.bin", Pattern(9u << 20, 3))};
    stfs_test::Write(dir / "pkg", p);
    const double size = static_cast<double>(ReadFile(dir / "pkg").size());
    g_progress.clear();
    ASSERT_EQ(importer::ExtractStfsPackage(dir / "pkg", dir / "out", RecordProgress), 0);
    ASSERT_EQ(g_progress.size(), 2u);
    EXPECT_EQ(g_progress[0].second, "Reading STFS package");
    // Reading moves from 0.05 towards 0.10, where extracting takes over. With a little over 9 MiB
    // in the package this report is about 0.094.
    EXPECT_DOUBLE_EQ(g_progress[0].first, 0.05 + 0.05 * (8u << 20) / size);
    EXPECT_EQ(g_progress[1].second, "Extracting STFS package");
    EXPECT_EQ(ReadFile(dir / "out/big.bin"), p.entries[0].data);
}

TEST(ExtractStfsPackage, TableRules) {
    TempDir dir;
    Package p;
    // Parent 5 is the folder "later" at the end of this table. It has not been read when early.txt
    // is, so that file goes to the root.
    p.entries = {
        Folder("top"),
        // Parent index beyond the remembered folders, and one not seen yet: both land at the root.
        File("far.txt", "far", 0x1000),
        File("early.txt", "early", 5),
        // Name lengths 41 to 63 mark entries to skip.
        NameLength(File("skipped.txt", "skip"), 41),
        File("in_top.txt", "in top", 0),
        Folder("later"),
    };
    stfs_test::Write(dir / "pkg", p);
    ASSERT_EQ(importer::ExtractStfsPackage(dir / "pkg", dir / "out", nullptr), 0);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"early.txt", "early"}, {"far.txt", "far"}, {"top/in_top.txt", "in top"}};
    EXPECT_EQ(TreeContents(dir / "out"), expected);
    // Empty folders do not show in the tree listing, so this one is checked by itself.
    EXPECT_TRUE(Exists(dir / "out/later"));
}

TEST(ExtractStfsPackage, TableLengthComesFromTheFirstEntry) {
    // A folder first: the table is 16 blocks (1024 entries) long, and an entry after
    // them is never reached.
    TempDir dir;
    Package folder_first;
    folder_first.table_blocks = 17;
    // An entry takes 64 bytes, so 16 blocks of 4096 hold exactly these 1024. The repeated name is
    // no error: the folder is simply there already.
    for (int i = 0; i < 1024; ++i) folder_first.entries.push_back(Folder("d"));
    folder_first.entries.push_back(StartBlock(File("beyond.txt", "beyond"), 17));
    stfs_test::Write(dir / "a", folder_first);
    ASSERT_EQ(importer::ExtractStfsPackage(dir / "a", dir / "out_a", nullptr), 0);
    EXPECT_TRUE(Exists(dir / "out_a/d"));
    EXPECT_FALSE(Exists(dir / "out_a/beyond.txt"));

    // A file first whose start block is 20: the table runs over 20 blocks.
    Package file_first;
    file_first.table_blocks = 20;
    file_first.entries.push_back(File("first.txt", "first"));
    for (int i = 1; i < 1100; ++i) file_first.entries.push_back(Folder("d"));
    // This is entry 1100, at byte 70400 of the table and so in its block 17. A table of 16 blocks
    // would miss it, one of 20 holds it.
    file_first.entries.push_back(File("late.txt", "late"));
    stfs_test::Write(dir / "b", file_first);
    ASSERT_EQ(importer::ExtractStfsPackage(dir / "b", dir / "out_b", nullptr), 0);
    EXPECT_EQ(ReadFile(dir / "out_b/first.txt"), "first");
    EXPECT_EQ(ReadFile(dir / "out_b/late.txt"), "late");
}

struct FailureCase {
    const char* what;
    Package package;
    int code;
    std::string output;
};

TEST(ExtractStfsPackage, BadPackagesGiveTheirMessageAndCode) {
    // Takes the entries by value and moves them into an otherwise default package, which the cases
    // below then damage.
    auto package = [](std::vector<Entry> entries) {
        Package p;
        p.entries = std::move(entries);
        return p;
    };
    Package past_end = package({File("ok.txt", "ok"), File("cut.bin", Pattern(20000, 4))});
    // cut.bin needs five blocks for its 20000 bytes. The package now ends 100 bytes into block 18,
    // before the last of them.
    past_end.truncate_to = stfs_test::DataBlockPosition(18, false) + 100;
    // The first entry's start block gives the table length, so this table claims 60 blocks while
    // the next line leaves only 40 in the package.
    Package table_out = package({StartBlock(File("a.txt", "a"), 60)});
    table_out.truncate_to = 0xD000 + 40 * 4096;
    Package short_package = package({});
    short_package.truncate_to = 0xCFFF;
    Package too_short_for_table = package({});
    too_short_for_table.truncate_to = 0xD000 + 4096;
    Package other_title = package({File("a.txt", "a")});
    other_title.title_id = 0x4D5A31C8;

    // Code 3 means the package or its table cannot be used, code 5 that a file's data cannot be
    // read. The size 0xFFFFFFFF is a trap for 32-bit sums: rounding up to blocks adds 4095, which
    // would wrap to 4094 and give zero blocks.
    const std::vector<FailureCase> cases = {
        {"fragmented file", package({File("ok.txt", "ok"), Fragmented(File("frag.bin", "x"))}), 5,
         "ERROR STFS file is fragmented (not supported): frag.bin\n"},
        {"blocks past the end", past_end, 5, "ERROR STFS read past end of package for cut.bin\n"},
        {"4 GiB size", package({RecordedSize(File("huge.bin", "x"), 0xFFFFFFFF)}), 5,
         "ERROR STFS read past end of package for huge.bin\n"},
        {"table past the end", table_out, 3, ""},
        {"first table block missing", too_short_for_table, 3, ""},
        {"0xCFFF bytes", short_package, 3, "ERROR That STFS package is not Kel Talvane (title 4D5A31C7).\n"},
        {"other title", other_title, 3, "ERROR That STFS package is not Kel Talvane (title 4D5A31C7).\n"},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        stfs_test::Write(dir / "pkg", c.package);
        OutputCapture out;
        EXPECT_EQ(importer::ExtractStfsPackage(dir / "pkg", dir / "out", RecordProgress), c.code);
        EXPECT_EQ(out.Text(), c.output);
    }
}

// A package name is one path component: names that would climb out of the destination
// or split into folders are refused before anything is written for them.
TEST(ExtractStfsPackage, UnsafeNamesAreRefused) {
    // A backslash is an ordinary character in Linux file names, but it is refused here just like a
    // slash.
    for (const char* name : {"..", ".", "../escaped.txt", "a/b.txt", "..\\escaped.txt", "line\nbreak"}) {
        for (bool folder : {false, true}) {
            SCOPED_TRACE(std::string(name) + (folder ? " folder" : " file"));
            TempDir dir;
            Package p;
            // x.txt names entry 0 as its parent. If a folder called ".." were accepted, this file
            // would be written outside the destination.
            p.entries = {folder ? Folder(name) : File(name, "bad"), File("x.txt", "bad", 0)};
            stfs_test::Write(dir / "pkg", p);
            OutputCapture out;
            // The destination lies two levels down, so a name that climbs out still lands inside
            // the temporary folder, where the checks below can find it.
            EXPECT_EQ(importer::ExtractStfsPackage(dir / "pkg", dir / "stage/out", nullptr), 6);
            std::string printable = name;
            // The message replaces a line break in the name with '?', which keeps the error on one
            // line.
            for (char& c : printable) c = c == '\n' ? '?' : c;
            EXPECT_EQ(out.Text(), "ERROR Could not write extracted file: " + printable + "\n");
            EXPECT_FALSE(Exists(dir / "escaped.txt"));
            EXPECT_FALSE(Exists(dir / "stage/escaped.txt"));
            EXPECT_FALSE(Exists(dir / "stage/x.txt"));
            EXPECT_FALSE(Exists(dir / "stage/out/x.txt"));
        }
    }
}

TEST(ExtractStfsPackage, UnwritableDestinationFails) {
    TempDir dir;
    // No folder can be made below a plain file, so the failure comes from the file system and not
    // from the package.
    WriteFile(dir / "blocker", "a file where a folder should be");
    Package p;
    p.entries = {File("a.txt", "a")};
    stfs_test::Write(dir / "pkg", p);
    OutputCapture out;
    EXPECT_EQ(importer::ExtractStfsPackage(dir / "pkg", dir / "blocker/out", nullptr), 6);
    EXPECT_EQ(out.Text(), "ERROR Could not write extracted file: a.txt\n");
}

// The file is written from the pieces of the package in their order, replaces a
// longer file of that name, and a piece the package does not hold fails the write.
TEST(WriteExtractedFile, WritesThePiecesInOrderAndReplaces) {
    TempDir dir;
    WriteFile(dir / "package", "0123456789");
    hostapi::FileDescriptor package(open((dir / "package").c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_TRUE(package.valid());
    ASSERT_TRUE(importer::WriteExtractedFile(dir / "a/b/c.bin", package.get(), {{0, 10}}));
    // Each pair is an offset and a length: {7, 2} gives "78" and {1, 3} gives "123". If the ten
    // bytes written before were not cut off, the file would end in "56789".
    ASSERT_TRUE(importer::WriteExtractedFile(dir / "a/b/c.bin", package.get(), {{7, 2}, {1, 3}}));
    EXPECT_EQ(ReadFile(dir / "a/b/c.bin"), "78123");
    ASSERT_TRUE(importer::WriteExtractedFile(dir / "empty", package.get(), {}));
    EXPECT_TRUE(Exists(dir / "empty"));
    EXPECT_EQ(ReadFile(dir / "empty"), "");
    // Only two bytes are left from offset 8 of the ten, so a piece of three cannot be filled.
    EXPECT_FALSE(importer::WriteExtractedFile(dir / "past_end", package.get(), {{8, 3}}));
}

// A stop asked for from outside ends the extraction before the next entry.
TEST(ExtractStfsPackage, StopEndsBeforeTheNextEntry) {
    TempDir dir;
    Package p;
    p.entries = {File("a.txt", "a"), File("b.txt", "b")};
    stfs_test::Write(dir / "pkg", p);
    // Already set before the call, so not even the first file may be written. The result is code 6
    // without a message.
    const std::atomic<bool> stop{true};
    OutputCapture out;
    EXPECT_EQ(importer::ExtractStfsPackage(dir / "pkg", dir / "out", nullptr, &stop), 6);
    EXPECT_EQ(out.Text(), "");
    EXPECT_FALSE(Exists(dir / "out/a.txt"));
}

}  // namespace

namespace {

// Garbled file tables (random flags, names, parents, start blocks and sizes) end with
// one of the reader's codes and write nothing outside the destination.
TEST(ExtractStfsPackage, GarbledTablesNeverEscapeOrCrash) {
    TempDir dir;
    // A fixed seed gives the same tables in every run, so a failing round can be repeated.
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        // The low bits of such a generator repeat after a few steps, so they are dropped.
        return seed >> 8;
    };
    for (int round = 0; round < 150; ++round) {
        std::string image = stfs_test::Build(Package{});
        // Zeros fill 40 blocks after the header. The random entries take at most 200 * 64 = 12800
        // bytes, a little over three of them.
        image.resize(0xD000 + 40 * 4096, '\0');
        const size_t entries = 1 + next() % 200;
        for (size_t i = 0; i < entries * 64; ++i) {
            // About a quarter of the bytes are random; the others come from six characters that
            // make dots, slashes and backslashes frequent in the names.
            image[0xD000 + i] = static_cast<char>(next() % 4 == 0 ? next() : "abc./\\"[next() % 6]);
        }
        // A table length the package holds, so the entries themselves are read.
        image[0xD02F] = static_cast<char>(16 + next() % 8);
        // These are the upper two bytes of the first entry's start block, stored low byte first.
        // Cleared, they leave a table of 16 to 23 blocks, which fits in the 40.
        image[0xD030] = image[0xD031] = 0;
        WriteFile(dir / "pkg", image);
        const std::string out_dir = dir / ("out/" + std::to_string(round));
        // Keeps the error lines of the refused tables out of the test's own output.
        OutputCapture out;
        const int code = importer::ExtractStfsPackage(dir / "pkg", out_dir, nullptr);
        EXPECT_TRUE(code == 0 || code == 3 || code == 5 || code == 6)
            << "round " << round << " code " << code;
    }
    // Everything written stays inside the destinations.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "pkg" || name == "out") << name;
    }
}

}  // namespace
