/*
 * Mounts zip archives made in memory or by the zip tool and checks which members they offer, what
 * loading them returns, and how damaged ones are refused. A disk archive is mounted with an .idx
 * file made from it: a twelve-byte header, then each member's 30-byte local header and name,
 * without the data. Loading by path looks through the mounted archives and falls back to the disk.
 * Up to four archives keep a stream open, in a list shared by all threads with the latest used
 * first. A bad index should cost members and one warning line, not a wrong read.
 */
#include "generated/default/core/zip_archive.h"

#include <gtest/gtest.h>
#include <spdlog/spdlog.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <thread>
#include <utility>

#include "generated/default/core/alloc.h"
#include "generated/default/core/core_data.h"
#include "generated/default/core/file_load.h"
#include "generated/default/core/path_alias.h"
#include "runtime/kernel/guest_thread_state.h"
#include "runtime/logging/logging_spdlog.h"
#include "runtime/memory/guest_text.h"
#include "tests/core/zip_fixture.h"
#include "tests/support/log_capture.h"

namespace {

using namespace title;
using test::Bytes;
using test::ZipMember;

// Makes text that deflates well. It depends on the length alone, so a test can call it again to
// get the expected bytes instead of keeping a copy.
std::string Repetitive(size_t n) {
    std::string s;
    while (s.size() < n) s += "keltalvane court line " + std::to_string(s.size() % 97) + "\n";
    s.resize(n);
    return s;
}

// Makes bytes that hardly compress. The same length and seed give the same bytes on every run.
std::string Noise(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (char& c : s) c = char(rng());
    return s;
}

class ZipReader : public test::CoreFileFixture {
  protected:
    // Runs a shell command inside the test's folder; the quotes keep a path with spaces in one
    // piece. The ASSERT needs a void function and leaves only this helper, so the calling test
    // goes on after a failed command.
    void RunInRoot(const std::string& command) {
        std::string line = "cd '" + root().string() + "' && " + command;
        ASSERT_EQ(std::system(line.c_str()), 0) << line;
    }
    // Lists the names in the order of the entries, so a comparison with a fixed list also checks
    // the sorting.
    std::vector<std::string> Names(GuestPtr<ZipArchive> archive) {
        std::vector<std::string> names;
        for (uint32_t i = 0; i < archive->member_count; ++i) {
            names.push_back(tern::memory::ReadGuestString(archive->entries[i].name.address()));
        }
        return names;
    }
    // Counts the reports that contain the text, not how often it occurs in them.
    size_t ReportsContaining(const std::string& text) {
        size_t n = 0;
        for (const Report& r : reports()) n += r.text.find(text) != std::string::npos;
        return n;
    }
};

TEST_F(ZipReader, ArchivesOfTheZipToolLoadStoredAndDeflatedMembers) {
    const std::string court = Repetitive(5000), logo = Noise(3000, 7);
    WriteFile("src/Maps/Court.txt", court);
    WriteFile("src/Maps/Logo.bin", logo);
    WriteFile("src/empty.txt", "");
    // -0 stores every member and -9 compresses, and -r adds entries for the folders as well. Both
    // archives hold the same files, so the checks below can be shared.
    RunInRoot(
        "cd src && zip -q -0 -r ../stored.zip Maps empty.txt && zip -q -9 -r ../deflated.zip Maps empty.txt");
    for (const char* name : {"stored", "deflated"}) {
        SCOPED_TRACE(name);
        WriteBytes(std::string(name) + ".idx", test::MakeZipIndex(ReadBytes(std::string(name) + ".zip")));
        auto archive = Mount(std::string(name) + ".zip");
        ASSERT_TRUE(archive);
        EXPECT_EQ(Names(archive), (std::vector<std::string>{"maps/court.txt", "maps/logo.bin"}))
            << "folders and the empty file have no data and get no entry";
        int32_t court_index = Find(archive, "maps/court.txt");
        // Zip numbers its methods: 0 is stored and 8 is deflate.
        EXPECT_EQ(uint32_t(archive->entries[uint32_t(court_index)].method),
                  name == std::string("stored") ? 0u : 8u);
        EXPECT_EQ(Member(archive, "maps/court.txt"), court);
        EXPECT_EQ(Member(archive, "maps/logo.bin"), logo);
        EXPECT_EQ(ReportCount(), 0u);
        ReleaseMountedArchive(guest(), Alloc(276));  // an empty resource changes nothing
    }
    // Through LoadFile: a member's size counts the terminator, a disk file's does not.
    std::filesystem::remove_all(root() / "src" / "Maps");
    // The capitals and the backslash must be brought to "maps/court.txt" before the lookup can
    // succeed.
    auto member = Load("MAPS\\COURT.TXT", true);
    ASSERT_EQ(member.result, kLoadOk);
    // The text has 5000 bytes, so the size is 5001 and the zero byte lies at offset 5000.
    EXPECT_EQ(member.size, court.size() + 1);
    EXPECT_EQ(Load8(member.data + uint32_t(court.size())), 0);
    EXPECT_EQ(Load("empty.txt").result, kLoadNotFound) << "not in the archives and not at the root on disk";
    EXPECT_EQ(Load("src/empty.txt").result, kLoadEmpty);
}

TEST_F(ZipReader, MemberWithoutDataIsLookedForOnDisk) {
    WriteArchive("a.zip", test::MakeZip({{"zero.txt", "", false}, {"one.txt", "1", false}}));
    WriteFile("zero.txt", "on disk");
    auto archive = Mount("a.zip");
    // Only "one.txt" gets an entry. An entry for the empty "zero.txt" would hide the disk file of
    // the same name.
    EXPECT_EQ(archive->member_count, 1u);
    EXPECT_EQ(Load("zero.txt").bytes, "on disk");
    EXPECT_EQ(Load("one.txt").bytes, "1");
}

TEST_F(ZipReader, IndexThatDoesNotFitTheArchiveLeavesNoMembers) {
    Bytes zip = test::MakeZip({{"a.txt", "alpha", false}, {"b.txt", Repetitive(900), true}});
    Bytes good = test::MakeZipIndex(zip);
    // The header's length field starts at offset 8, after the magic and the count at offset 4. One
    // byte of difference from the real archive is enough to refuse the index.
    Bytes off_by_one = good;
    off_by_one[8] += 1;
    Bytes bad_magic = good;
    bad_magic[0] = 'X';
    Bytes count_zero = good;
    // The count is 2, so clearing its lowest byte makes it 0.
    count_zero[4] = 0;
    Bytes huge_count = good;
    for (int i = 4; i < 8; ++i) huge_count[size_t(i)] = 0xFF;
    // Keeps the twelve-byte header, the whole first record (30 bytes and the five of "a.txt") and
    // the second local header, but only two of the five characters of its name.
    Bytes cut_in_record(good.begin(), good.begin() + 12 + 30 + 5 + 30 + 2);  // second record cut short
    Bytes long_name = good;
    // Offset 26 of a local header holds the name length, which now reads 65535.
    long_name[12 + 30 + 5 + 26] = 0xFF;  // second record's name runs past the index
    long_name[12 + 30 + 5 + 27] = 0xFF;
    Bytes tiny(good.begin(), good.begin() + 6);
    Bytes not_a_header = good;
    not_a_header[12 + 30 + 5 + 2] = 1;  // "PK" 1 2: the walk stops there

    struct Case {
        const char* name;
        std::optional<Bytes> index;
        std::vector<std::string> members;
        // Null where the damage raises no report; the log must still name it once.
        const char* report;
    } cases[] = {
        {"good", good, {"a.txt", "b.txt"}, nullptr},
        {"missing", std::nullopt, {}, "index missing"},
        {"length off by one", off_by_one, {}, "does not match"},
        {"bad magic", bad_magic, {}, "corrupt"},
        {"too short for a header", tiny, {}, "corrupt"},
        {"count zero", count_zero, {}, nullptr},
        {"count too large to allocate", huge_count, {}, "out of memory"},
        {"record cut short", cut_in_record, {"a.txt"}, nullptr},
        {"name past the end", long_name, {"a.txt"}, nullptr},
        {"not a local header", not_a_header, {"a.txt"}, nullptr},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearReports();
        // A base name of its own for each case keeps the log search below from counting lines
        // about another case's archive.
        std::string base = "case" + std::to_string(n++);
        WriteBytes(base + ".zip", zip);
        if (c.index) WriteBytes(base + ".idx", *c.index);
        test::LogCapture log;
        auto archive = Mount(base + ".zip");
        // Every damaged index names the archive or the index once, at warning level.
        size_t naming = 0;
        for (const test::CapturedLine& line : log.lines())
            naming += line.level >= spdlog::level::warn && line.text.find(base + ".") != std::string::npos;
        EXPECT_EQ(naming, std::string(c.name) == "good" ? 0u : 1u);
        ASSERT_TRUE(archive);
        EXPECT_EQ(Names(archive), c.members);
        // Every list that is not empty contains "a.txt", so finding it must agree with the list
        // having members.
        EXPECT_EQ(Find(archive, "a.txt") >= 0, !c.members.empty());
        if (c.report) {
            EXPECT_EQ(ReportsContaining(c.report), 1u);
        }
        for (const std::string& m : c.members) EXPECT_NE(Member(archive, m), "<failed>");
    }
}

TEST_F(ZipReader, DamagedMemberDataFailsTheLoadWithoutReadingOutside) {
    std::string text = Repetitive(4000);
    Bytes zip = test::MakeZip({{"deflated.txt", text, true}, {"stored.txt", "plain", false}});
    Bytes index = test::MakeZipIndex(zip);
    // Only the index is altered; the archive on disk stays whole.
    Bytes truncated_stream = index;
    // The first member claims only half of its deflated data.
    uint32_t csize = test::GetLE32(index, 12 + 18);
    // Offset 18 of a local header holds the compressed size, low byte first. Writing two bytes is
    // enough because the deflated 4000-byte text is far below 65536, which leaves the upper two at
    // zero.
    truncated_stream[12 + 18] = uint8_t(csize / 2);
    truncated_stream[12 + 19] = uint8_t((csize / 2) >> 8);
    WriteBytes("t.zip", zip);
    WriteBytes("t.idx", truncated_stream);
    auto archive = Mount("t.zip");
    bool ok = true;
    test::LogCapture log;
    EXPECT_EQ(Member(archive, "deflated.txt", &ok), "<failed>");
    EXPECT_EQ(ReportsContaining("failed to inflate"), 1u) << "stopped short of its size";
    EXPECT_EQ(ReportsContaining("inflate: in"), 1u);
    // The second request fails like the first; it is there to show that the log line is not
    // repeated.
    EXPECT_EQ(Member(archive, "deflated.txt", &ok), "<failed>");
    const auto warnings = log.Texts("title");
    ASSERT_EQ(warnings.size(), 1u) << "one line, however often the member is asked for";
    EXPECT_NE(warnings[0].find("t.zip: its member deflated.txt cannot be unpacked"), std::string::npos)
        << warnings[0];

    // Garbage instead of deflate data.
    Bytes garbled = zip;
    // The data starts after the 30-byte header and the twelve characters of "deflated.txt", at
    // offset 42. Headers and sizes are untouched, so the index still fits and the fault shows up
    // only while inflating.
    for (size_t i = 30 + 12; i < 30 + 12 + 40; ++i) garbled[i] = uint8_t(i * 37);
    WriteBytes("g.zip", garbled);
    WriteBytes("g.idx", index);
    auto g_archive = Mount("g.zip");
    EXPECT_EQ(Member(g_archive, "deflated.txt"), "<failed>");
    // Damage in one member leaves its neighbour readable.
    EXPECT_EQ(Member(g_archive, "stored.txt"), "plain");
}

TEST_F(ZipReader, FifthArchivePushesOutTheOldestStream) {
    std::vector<GuestPtr<ZipArchive>> archives;
    // Five mounts compete for four streams, so mounting "e" closes the stream of "a". The archive
    // itself stays mounted.
    for (char c = 'a'; c <= 'e'; ++c) {
        std::string name(1, c);
        WriteArchive(name + ".zip", test::MakeZip({{name + ".txt", "member " + name, true}}));
        archives.push_back(Mount(name + ".zip"));
    }
    auto list = OpenArchiveList();
    EXPECT_EQ(uint32_t(archives[0]->file), 0u) << "the first stream was closed by the fifth mount";
    for (int i = 1; i < 5; ++i) EXPECT_NE(uint32_t(archives[size_t(i)]->file), 0u);
    // The list runs from the latest used to the oldest: e, d, c, b.
    EXPECT_EQ(uint32_t(list[0]), archives[4].address());
    EXPECT_EQ(uint32_t(list[3]), archives[1].address());

    // Loading from "a" reopens its stream and moves it to the front, which pushes out "b", by now
    // the oldest. The load of "b" further down reopens that one in the same way.
    EXPECT_EQ(Load("a.txt").bytes, "member a");
    EXPECT_NE(uint32_t(archives[0]->file), 0u);
    EXPECT_EQ(uint32_t(archives[1]->file), 0u) << "reopening the first closed the second";
    EXPECT_EQ(uint32_t(list[0]), archives[0].address());
    EXPECT_EQ(Load("b.txt").bytes, "member b");
    EXPECT_EQ(ReportCount(), 0u);

    // Releasing every archive frees what mounting took and empties the slots.
    for (uint32_t i = 0; i < kArchiveSlotCount; ++i) {
        GuestPtr<ZipArchive> a(Load32(core_data::kArchiveSlots + 4 * i));
        if (!a) continue;
        // A resource is a 276-byte block, of which only the archive's address is filled in here.
        uint32_t resource = Alloc(276);
        Store32(resource + kArchiveResourceArchiveOffset, a.address());
        ReleaseMountedArchive(guest(), resource);
    }
    for (uint32_t i = 0; i < kArchiveSlotCount; ++i) EXPECT_EQ(Load32(core_data::kArchiveSlots + 4 * i), 0u);
    for (uint32_t i = 0; i < kOpenArchiveSlots; ++i) EXPECT_EQ(uint32_t(list[i]), 0u);
    EXPECT_EQ(ReportCount(), 0u);
}

TEST_F(ZipReader, ThreadsLoadingMembersShareTheStreamsSafely) {
    // Six archives and four streams: the threads keep pushing each other's
    // streams out while they seek and read.
    std::vector<std::pair<std::string, std::string>> files;
    for (int a = 0; a < 6; ++a) {
        std::vector<ZipMember> members;
        for (int m = 0; m < 5; ++m) {
            std::string name = "arc" + std::to_string(a) + "/m" + std::to_string(m) + ".txt";
            // The length depends on the archive and the member, and the name is appended, so a
            // read from the wrong place cannot pass for the right one. Member 3 of archive 2 has
            // 500 + 900 + 2 bytes plus the 11 of its name, 1413 in all.
            std::string data = Repetitive(size_t(500 + 300 * m + a)) + name;
            members.push_back({name, data, m % 2 == 1});
            files.emplace_back(name, data);
        }
        WriteArchive("arc" + std::to_string(a) + ".zip", test::MakeZip(members));
        Mount("arc" + std::to_string(a) + ".zip");
    }
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // The loop counter is captured by value because it changes while the threads run; the file
        // list is shared by reference and only read.
        threads.emplace_back([&, t] {
            // Each thread needs a guest state of its own, made current before its first guest
            // call. The stack buffers below are taken from that state's context.
            tern::kernel::GuestThreadState state(memory());
            state.MakeCurrent();
            Guest g{state.context(), base()};
            std::mt19937 rng{uint32_t(t)};
            // Two words: LoadFile puts the size in the first and the address of the block in the
            // second.
            title::StackBuffer out(g, 8);
            for (int i = 0; i < 150; ++i) {
                const auto& [name, data] = files[rng() % files.size()];
                title::StackBuffer path(g, 64);
                tern::memory::WriteGuestString(path.address(), name, 64);
                int32_t r = LoadFile(g, path.As<char>(), out.As<be<uint32_t>>(), out.As<be<uint32_t>>() + 1,
                                     0, nullptr, nullptr, 0, 0);
                uint32_t block = Load32(out.address() + 4);
                // The result is tested first, so the block is not read after a failed load.
                if (r != kLoadOk ||
                    std::string(reinterpret_cast<char*>(GuestToHost(block)), Load32(out.address())) != data) {
                    ++wrong;
                }
                title::FreeTracked(g, block);
            }
        });
    }
    // All threads must be finished before the counter is final and before the locals they refer to
    // go away.
    for (auto& t : threads) t.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(ReportCount(), 0u);
}

TEST_F(ZipReader, ManyMembersAreSortedAndFoundInNormalForm) {
    std::vector<ZipMember> members;
    std::mt19937 rng(3);
    for (int i = 0; i < 60; ++i) {
        std::string name = "Dir" + std::to_string(rng() % 7) + "\\File_" + std::to_string(rng()) + ".DAT";
        members.push_back({name, "content " + std::to_string(i), i % 2 == 0});
    }
    WriteArchive("many.zip", test::MakeZip(members));
    auto archive = Mount("many.zip");
    ASSERT_EQ(archive->member_count, 60u);
    auto names = Names(archive);
    for (size_t i = 1; i < names.size(); ++i) {
        // Checks each neighbouring pair; equal names are allowed, so the order need not be strict.
        EXPECT_LE(CompareNamesNoCase(guest(), archive->entries[uint32_t(i - 1)].name,
                                     archive->entries[uint32_t(i)].name),
                  0);
    }
    for (const ZipMember& m : members) {
        std::string normal = m.name;
        // Works out the normal form separately from the reader: slashes for backslashes, and lower
        // case. The cast matters because tolower is undefined for negative char values.
        for (char& c : normal) c = c == '\\' ? '/' : char(std::tolower(uint8_t(c)));
        EXPECT_EQ(Member(archive, normal), m.data) << normal;
    }
    EXPECT_EQ(Find(archive, "dir0/none.dat"), -1);
}

TEST_F(ZipReader, NamesDifferingOnlyInCaseCompareEqual) {
    EXPECT_EQ(CompareNamesNoCase(guest(), GuestPtr<char>(GuestText("Menu/A.xml")),
                                 GuestPtr<char>(GuestText("menu/a.XML"))),
              0);
    // A name that is the beginning of another sorts before it.
    EXPECT_LT(CompareNamesNoCase(guest(), GuestPtr<char>(GuestText("ab")), GuestPtr<char>(GuestText("abc"))),
              0);
    EXPECT_GT(CompareNamesNoCase(guest(), GuestPtr<char>(GuestText("b")), GuestPtr<char>(GuestText("A"))), 0);
    WriteArchive("case.zip",
                 test::MakeZip({{"Team/Logo.PNG", "upper", false}, {"team/logo.png", "lower", false}}));
    auto archive = Mount("case.zip");
    // Names that become equal in normal form are both kept. Which of the two a lookup returns is
    // left open, so the next check asks only that one is found.
    EXPECT_EQ(Names(archive), (std::vector<std::string>{"team/logo.png", "team/logo.png"}));
    EXPECT_GE(Find(archive, "team/logo.png"), 0);
}

// Archives whose members' offsets the local headers do not give, as streaming
// writers and ZIP64 writers leave them: refused whole, in one warning naming
// the archive and why, and their files read from the disk instead.
struct UnwalkableArchive {
    // Becomes part of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    const char* why;
    // Edits the index in place; second_record is the offset of the second member's local header
    // within it.
    std::function<void(Bytes& index, size_t second_record)> damage;
};

const UnwalkableArchive kUnwalkableArchives[] = {
    // No sizes in the local header: they follow the data.
    {"DataDescriptorWithoutSizes", "data descriptors",
     [](Bytes& index, size_t second) {
         // Bytes 14 to 25 of a local header are the checksum, the compressed size and the
         // uncompressed size.
         for (size_t i = 14; i < 26; ++i) index[second + i] = 0;
     }},
    // Sizes given as well: the descriptor still lies between the members.
    {"DataDescriptorWithSizes", "data descriptors", [](Bytes&, size_t) {}},
    {"Zip64Sizes", "ZIP64",
     [](Bytes& index, size_t second) {
         // Byte 6 is the low byte of the flags, where the test archive sets 0x0008. With that
         // cleared, the two size fields of 0xFFFFFFFF, which is how ZIP64 marks sizes kept
         // elsewhere, are the one reason left for refusing.
         index[second + 6] = 0;  // no descriptor flag
         for (size_t i = 18; i < 26; ++i) index[second + i] = 0xFF;
     }},
};

class ZipReaderUnwalkable : public ZipReader, public ::testing::WithParamInterface<UnwalkableArchive> {};

TEST_P(ZipReaderUnwalkable, IsRefusedInOneLineNamingItAndWhy) {
    const UnwalkableArchive& c = GetParam();
    // The middle member carries flag 0x0008, the mark of a data descriptor. A member before it and
    // one after it show that the whole archive is refused, not just the flagged part.
    Bytes zip = test::MakeZip({{"first.txt", "one", false},
                               {"streamed.txt", Repetitive(500), true, "", 0x0008},
                               {"after.txt", "three", false}});
    Bytes index = test::MakeZipIndex(zip);
    // The second record starts after the twelve-byte header, the first local header of 30 bytes
    // and the nine characters of "first.txt", at offset 51.
    c.damage(index, 12 + 30 + 9);
    WriteBytes("s.zip", zip);
    WriteBytes("s.idx", index);
    // Differs from the member's "one", so the last check can tell which of the two was loaded.
    WriteFile("first.txt", "disk one");
    test::LogCapture log;
    auto archive = Mount("s.zip");
    EXPECT_EQ(archive->member_count, 0u);
    std::vector<std::string> naming;
    for (const test::CapturedLine& line : log.lines())
        if (line.level >= spdlog::level::warn && line.text.find("s.zip") != std::string::npos)
            naming.push_back(line.text);
    ASSERT_EQ(naming.size(), 1u);
    EXPECT_NE(naming[0].find(c.why), std::string::npos) << naming[0];
    std::printf("%s: %s\n", c.name, naming[0].c_str());
    EXPECT_EQ(Load("first.txt").bytes, "disk one") << "never read from a guessed offset";
}

INSTANTIATE_TEST_SUITE_P(Archives, ZipReaderUnwalkable, ::testing::ValuesIn(kUnwalkableArchives),
                         [](const auto& info) { return std::string(info.param.name); });

// The zip tool's own unwalkable archives: written to a pipe (a data
// descriptor after each member) and with ZIP64 forced.
TEST_F(ZipReader, StreamedAndZip64ArchivesOfTheZipToolAreRefusedByName) {
    WriteFile("src/court.txt", Repetitive(3000));
    // Output to a pipe cannot be rewound, so zip cannot go back to fill in the sizes and writes
    // them after the data. -fz forces ZIP64 fields even for this small file.
    RunInRoot("cd src && zip -q - court.txt | cat > ../streamed.zip && zip -q -fz ../forced64.zip court.txt");
    for (const auto& [name, why] :
         {std::pair{"streamed", "data descriptors"}, std::pair{"forced64", "ZIP64"}}) {
        SCOPED_TRACE(name);
        WriteBytes(std::string(name) + ".idx", test::MakeZipIndex(ReadBytes(std::string(name) + ".zip")));
        test::LogCapture log;
        auto archive = Mount(std::string(name) + ".zip");
        EXPECT_EQ(archive->member_count, 0u);
        std::vector<std::string> naming;
        for (const test::CapturedLine& line : log.lines())
            if (line.level >= spdlog::level::warn &&
                line.text.find(std::string(name) + ".zip") != std::string::npos)
                naming.push_back(line.text);
        ASSERT_EQ(naming.size(), 1u);
        EXPECT_NE(naming[0].find(why), std::string::npos) << naming[0];
        std::printf("%s\n", naming[0].c_str());
    }
}

TEST_F(ZipReader, StreamedImageInMemoryIsRefused) {
    Bytes image = test::MakeZip({{"a.txt", "first member", false, "", 0x0008}, {"b.txt", "second", false}});
    test::LogCapture log;
    auto archive = MountFromMemory(image);
    // The mount still returns an archive, one with no members, rather than null.
    EXPECT_EQ(archive->member_count, 0u);
    size_t naming = 0;
    for (const test::CapturedLine& line : log.lines())
        naming += line.level >= spdlog::level::warn && line.text.find("memory.zip") != std::string::npos &&
                  line.text.find("data descriptors") != std::string::npos;
    EXPECT_EQ(naming, 1u);
}

TEST_F(ZipReader, ArchiveInMemoryCopiesStoredAndInflatesDeflatedMembers) {
    std::string text = Repetitive(3000);
    Bytes image = test::MakeZip({{"Stored.txt", "stored bytes", false}, {"deflated.txt", text, true}});
    auto archive = MountFromMemory(image);
    ASSERT_TRUE(archive);
    EXPECT_EQ(archive->member_count, 2u);
    // An archive in memory has no file behind it, so it holds no stream.
    EXPECT_EQ(uint32_t(archive->file), 0u);
    EXPECT_EQ(Member(archive, "stored.txt"), "stored bytes");
    EXPECT_EQ(Member(archive, "deflated.txt"), text);
    // The general path lookup finds members of a memory archive as well.
    EXPECT_EQ(Load("deflated.txt").bytes, text);
    EXPECT_EQ(ReportCount(), 0u);
}

TEST_F(ZipReader, DamagedImageInMemoryNeverReadsOutsideIt) {
    Bytes image = test::MakeZip({{"a.txt", "first member", false}, {"b.txt", Repetitive(2000), true}});
    // Cut inside the second member's data: only the first lies wholly inside.
    Bytes cut(image.begin(), image.begin() + 30 + 5 + 12 + 30 + 5 + 20);
    auto archive = MountFromMemory(cut);
    EXPECT_EQ(Names(archive), (std::vector<std::string>{"a.txt"}));

    // A stored member that claims more bytes than it holds is not copied.
    Bytes lying = image;
    // Offset 22 holds the uncompressed size, which becomes 0x7FFF, or 32767, while the compressed
    // size stays 12.
    lying[22] = 0xFF;  // uncompressed size of the first member
    lying[23] = 0x7F;
    auto liar = MountFromMemory(lying);
    EXPECT_EQ(Member(liar, "a.txt"), "<failed>");
    // Still found, because the way to the next member does not depend on the false size; 32767
    // bytes would lead far past the image.
    EXPECT_EQ(Member(liar, "b.txt"), Repetitive(2000));

    // Not an archive at all.
    std::string n = Noise(200, 9);
    // Without a local header at the start the archive is mounted empty, and a lookup in it gives
    // -1.
    auto none = MountFromMemory(Bytes(n.begin(), n.end()));
    EXPECT_EQ(none->member_count, 0u);
    EXPECT_EQ(Find(none, "a.txt"), -1);
}

}  // namespace
