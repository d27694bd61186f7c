/*
 * Follows a requested name until its bytes or lines come out: the path is normalized and rewritten
 * by aliases, a load hook may answer it, and a mounted archive is searched before the disk. The
 * first group tests the alias table alone, the second whole loads, and the third the line reader
 * that works on a loaded blob. Aliases, mounts, the hook and the read lock are state in guest
 * memory, so a test sets them up before the load that should see them.
 */
#include "generated/default/core/file_load.h"

#include <gtest/gtest.h>

#include <thread>

#include "generated/default/core/core_data.h"
#include "generated/default/core/path_alias.h"
#include "generated/default/sdk/crt/crt_heap.h"
#include "generated/default/users/title_lock.h"
#include "runtime/memory/guest_text.h"
#include "tests/core/zip_fixture.h"

namespace {

using namespace title;
using test::Bytes;
using test::ZipMember;

class PathAliases : public test::GuestFixture {
  protected:
    void Add(const std::string& alias, const std::string& target) {
        AddPathAlias(guest(), GuestPtr<char>(GuestText(alias)), GuestPtr<char>(GuestText(target)));
    }
    // Gives the function's own answer and the rewritten path. The answer is a flag and not a
    // count: it is 1 even where two aliases were applied in a row.
    std::pair<uint32_t, std::string> Apply(const std::string& path) {
        uint32_t out = Alloc(kPathBufferSize);
        uint32_t matched = ApplyPathAliases(guest(), GuestPtr<char>(out), GuestPtr<char>(GuestText(path)));
        return {matched, tern::memory::ReadGuestString(out)};
    }
};

TEST_F(PathAliases, NormalFormTurnsBackslashesAndCapitalsOnly) {
    // Source and destination are the same buffer, so the conversion must work in place. The two
    // bytes above 0x7F show that only ASCII capitals are lowered.
    uint32_t text = GuestText("Data\\Menu\\Title.XML \xC4\xD6");
    NormalizePath(guest(), GuestPtr<char>(text), GuestPtr<char>(text));
    EXPECT_EQ(tern::memory::ReadGuestString(text), "data/menu/title.xml \xC4\xD6");
}

TEST_F(PathAliases, LaterAliasesApplyFirstAndChain) {
    // The table is walked from the newest entry to the oldest. "c/x" first becomes "a/x" through
    // the second alias and then "b/x" through the first; in the other direction it would stop at
    // "a/x". The alias given as "A\\" also matches "a/", so case and slashes do not matter in it.
    Add("A\\", "b/");
    Add("c/", "A/");
    EXPECT_EQ(Apply("c/x"), std::make_pair(1u, std::string("b/x")));
    EXPECT_EQ(Apply("a/y"), std::make_pair(1u, std::string("b/y")));
    EXPECT_EQ(Apply("d/z"), std::make_pair(0u, std::string("d/z")));
    EXPECT_EQ(Apply("c"), std::make_pair(0u, std::string("c")))
        << "the alias is compared over its whole length";
}

TEST_F(PathAliases, EmptyAliasPrefixesEveryPath) {
    // An empty alias is a prefix of any path and removes nothing from it, so its target is simply
    // put in front.
    Add("", "lang/fi/");
    EXPECT_EQ(Apply("menu.xml"), std::make_pair(1u, std::string("lang/fi/menu.xml")));
}

TEST_F(PathAliases, FullTableReportsAndKeepsItsEntries) {
    // Fills the table exactly, which must not be reported yet. The next alias is reported and
    // dropped: the count stays at the capacity and "z/q" finds no match.
    for (uint32_t i = 0; i < kPathAliasCapacity; ++i) Add("a" + std::to_string(i) + "/", "t/");
    EXPECT_EQ(ReportCount(), 0u);
    Add("z/", "y/");
    EXPECT_EQ(ReportCount(), 1u);
    EXPECT_EQ(Load32(core_data::kPathAliasCount), kPathAliasCapacity);
    EXPECT_EQ(Apply("z/q").first, 0u);
}

TEST_F(PathAliases, LongAliasesAndRewritesStayInsideTheirFields) {
    std::string long_target(400, 't');
    Add("x/", long_target);
    auto entry = GuestPtr<PathAliasEntry>(core_data::kPathAliasTable);
    // Of 400 characters 255 are kept, plus the zero. The limit of 256 lets strnlen answer 256 if
    // the terminator were missing, instead of reading on into the next field.
    EXPECT_EQ(strnlen(entry->target, 256), 255u);
    // The newer "y/" is applied first and leads to "x/", whose cut target has 255 characters. With
    // the 400 of the path that makes 655, more than the buffer holds, so the result is cut to
    // leave room for the zero.
    Add("y/", "x/");
    auto [matched, path] = Apply("y/" + std::string(400, 'p'));
    EXPECT_EQ(matched, 1u);
    EXPECT_EQ(path.size(), kPathBufferSize - 1);
}

// A load hook of the title: answers "hook/..." paths itself.
int32_t TestLoadHook(Guest&, GuestPtr<char> path, GuestPtr<be<uint32_t>> size, GuestPtr<be<uint32_t>> data,
                     uint32_t, uint32_t) {
    std::string p = tern::memory::ReadGuestString(path.address());
    // -2 means that the hook does not handle this path, and the loader goes on to its other
    // sources.
    if (!p.starts_with("hook/")) return -2;
    *size = 3;
    *data = 0x1234;
    // This number comes back to the caller unchanged as the result of the load.
    return 7;
}
// Gives the host function a guest address, which is what the hook's slot in guest memory holds.
TITLE_FUNCTION(0x8228FF00, TestLoadHook);

class FileLoading : public test::CoreFileFixture {};

TEST_F(FileLoading, PathsInAnyCaseAndSlashFindTheFile) {
    WriteFile("a/b.png", "png bytes");
    for (const char* path : {"A\\B.PNG", "a/b.png", "./a/b.png", "a\\B.png"}) {
        auto loaded = Load(path);
        EXPECT_EQ(loaded.result, kLoadOk) << path;
        EXPECT_EQ(loaded.bytes, "png bytes") << path;
    }
}

TEST_F(FileLoading, DiskFileSizeNeverCountsTheTerminator) {
    WriteFile("ten.bin", "0123456789");
    auto loaded = Load("ten.bin", true);
    ASSERT_EQ(loaded.result, kLoadOk);
    EXPECT_EQ(loaded.size, 10u);
    // The block has room for the ten bytes and a terminating zero, but the size reported to the
    // caller stays 10. The allocator may hand out more, hence "at least".
    EXPECT_GE(title::crt::BlockSize(loaded.data), 11u);
    EXPECT_EQ(Load8(loaded.data + 10), 0);
}

TEST_F(FileLoading, ResultCodesForMissingAndEmptyFiles) {
    WriteFile("empty.txt", "");
    // An empty file has been found, so it has its own result code, gives no block and is not
    // reported.
    auto empty = Load("empty.txt");
    EXPECT_EQ(empty.result, kLoadEmpty);
    EXPECT_EQ(empty.size, 0u);
    EXPECT_EQ(empty.data, 0u);
    EXPECT_EQ(ReportCount(), 0u);

    auto missing = Load("Missing\\File.txt");
    EXPECT_EQ(missing.result, kLoadNotFound);
    ASSERT_EQ(ReportCount(), 1u);
    EXPECT_EQ(reports()[0].kind, ReportKind::DebugPrintfPrefixed);
    EXPECT_NE(reports()[0].text.find("missing/file.txt"), std::string::npos)
        << "the report shows the rewritten path";

    // The last argument turns the report off; the count of 1 is still the one from the load
    // before.
    EXPECT_EQ(Load("missing.txt", false, nullptr, 0, false).result, kLoadNotFound);
    EXPECT_EQ(ReportCount(), 1u) << "no report was asked for";

    EXPECT_EQ(Load(std::string(600, 'a')).result, kLoadNotFound) << "too long for the path buffers";
    // A path that climbs above the game folder is answered like a missing file.
    EXPECT_EQ(Load("../outside.txt", false, nullptr, 0, false).result, kLoadNotFound);
}

TEST_F(FileLoading, AliasesRewriteBeforeEverySource) {
    WriteFile("b/x.txt", "through two aliases");
    AddPathAlias(guest(), GuestPtr<char>(GuestText("a/")), GuestPtr<char>(GuestText("b/")));
    // Added last and therefore tried first: "C\\X.TXT" is normalized to "c/x.txt", then becomes
    // "a/x.txt" and "b/x.txt".
    AddPathAlias(guest(), GuestPtr<char>(GuestText("c/")), GuestPtr<char>(GuestText("a/")));
    EXPECT_EQ(Load("C\\X.TXT").bytes, "through two aliases");
}

TEST_F(FileLoading, MountedArchiveIsSearchedBeforeTheDisk) {
    WriteFile("data/menu.txt", "from disk");
    WriteFile("data/only_disk.txt", "disk only");
    // The last field of a member asks for deflated data. The member's name keeps its capitals here
    // and is still found by a request written in another case.
    WriteArchive("packs/menu.zip", test::MakeZip({{"Data/Menu.txt", "from archive", true}}));
    Mount("packs/menu.zip");
    EXPECT_EQ(Load("DATA\\MENU.TXT").bytes, "from archive");
    EXPECT_EQ(Load("data/only_disk.txt").bytes, "disk only");
}

TEST_F(FileLoading, AMemberThatFailsToLoadFallsBackToTheDisk) {
    WriteFile("broken.txt", "disk copy");
    Bytes zip = test::MakeZip({{"broken.txt", std::string(2000, 'q'), true}});
    WriteArchive("bad.zip", zip);
    // Damage the deflated data after writing the index, keeping the length.
    zip[30 + 10 + 2] ^= 0xFF;
    // The fixed part of a ZIP local header is 30 bytes and "broken.txt" has 10, so the data starts
    // at byte 40 and the bytes at 42 and 43 are flipped.
    zip[30 + 10 + 3] ^= 0xFF;
    // Only the archive is rewritten; the index made before still lists the member. The search
    // therefore finds it, unpacking fails, and the loader has to go on to the disk.
    WriteBytes("bad.zip", zip);
    Mount("bad.zip");
    EXPECT_EQ(Load("broken.txt").bytes, "disk copy");
}

TEST_F(FileLoading, HeapByteTellsWhereAnArchiveBlockCameFrom) {
    WriteArchive("heap.zip", test::MakeZip({{"m.txt", "member", false}}));
    WriteFile("d.txt", "disk");
    Mount("heap.zip");
    GuestPtr<TitleHeap> heap = NewTitleHeap(guest(), 0x10000);
    uint32_t used = Alloc(1);
    // 0x55 is neither of the two answers, so it shows whether the loader wrote the byte at all: 1
    // for a block from the given heap, 0 for an archive member loaded without one.
    Store8(used, 0x55);
    auto member = Load("m.txt", false, heap, used);
    EXPECT_EQ(member.bytes, "member");
    EXPECT_EQ(Load8(used), 1);
    // A block is preceded by 32 bytes of its own, so the first one in the region starts its data
    // at region_start + 32.
    EXPECT_EQ(member.data - 32, heap->region_start) << "the block is the heap's first";
    Store8(used, 0x55);
    Load("m.txt", false, nullptr, used);
    EXPECT_EQ(Load8(used), 0);
    Store8(used, 0x55);
    EXPECT_EQ(Load("d.txt", false, heap, used).bytes, "disk");
    EXPECT_EQ(Load8(used), 0x55) << "a disk load leaves the byte alone";
}

TEST_F(FileLoading, LoadHookAnswersBeforeArchivesAndDisk) {
    WriteFile("hook/a.txt", "disk");
    WriteFile("other.txt", "disk other");
    Store32(core_data::kFileLoadHook, GuestAddressOf<&TestLoadHook>());
    // The hook compares with a lower-case "hook/", so this match also shows that the path is
    // normalized before the hook sees it.
    auto hooked = Load("Hook/A.txt");
    EXPECT_EQ(hooked.result, 7);
    EXPECT_EQ(hooked.size, 3u);
    EXPECT_EQ(Load("other.txt").bytes, "disk other") << "-2 from the hook moves on";
}

TEST_F(FileLoading, DiskReadsHoldTheFileReadLock) {
    WriteFile("locked.txt", "x");
    uint32_t lock = Alloc(28);
    // The loader finds its lock through this slot. One load that succeeds and one that fails
    // follow, since both have to give it back.
    Store32(core_data::kFileReadLock, lock);
    EXPECT_EQ(Load("locked.txt").bytes, "x");
    EXPECT_EQ(Load("absent.txt", false, nullptr, 0, false).result, kLoadNotFound);
    // Released on every way out: another thread can take it now.
    bool taken = false;
    // The thread takes the lock and releases it itself, and join() makes sure that it has finished
    // before the flag is read.
    std::thread([&] {
        taken = title::Lock(guest(), lock, 0);
        if (taken) title::Unlock(guest(), lock);
    }).join();
    EXPECT_TRUE(taken);
}

class FileBlobs : public test::CoreFileFixture {
  protected:
    // Reads until the reader answers something other than 1. The limit of 20 lines ends the loop
    // if a reader never gets past some position, and the line buffer is 16 bytes larger than the
    // capacity the reader is told.
    std::vector<std::string> Lines(const std::string& path, uint32_t capacity = 64) {
        auto blob = New<FileBlob>();
        LoadFileBlob(guest(), blob, GuestPtr<char>(GuestText(path)));
        std::vector<std::string> lines;
        uint32_t line = Alloc(capacity + 16);
        while (ReadBlobLine(guest(), blob, GuestPtr<char>(line), capacity) == 1 && lines.size() < 20) {
            lines.push_back(tern::memory::ReadGuestString(line));
        }
        FreeFileBlob(guest(), blob);
        return lines;
    }
};

TEST_F(FileBlobs, LineEndsOfEveryKindEndOneLine) {
    struct Case {
        const char* text;
        // CR LF, a lone LF and a lone CR each end one line. A line end at the very end of the file
        // opens no further line, while two in a row give an empty line between them.
        std::vector<std::string> lines;
    } cases[] = {
        {"ab\r\ncd", {"ab", "cd"}},
        {"ab\ncd", {"ab", "cd"}},  // a lone LF does not swallow the next line's first byte
        {"ab\rcd\r\n", {"ab", "cd"}},
        {"ab\r\n\r\ncd\n", {"ab", "", "cd"}},
        {"", {}},
    };
    int i = 0;
    for (const Case& c : cases) {
        std::string name = "t" + std::to_string(i++) + ".txt";
        WriteFile(name, c.text);
        EXPECT_EQ(Lines(name), c.lines) << name;
    }
}

TEST_F(FileBlobs, ArchiveBlobsCountTheirTerminatorAsOneMoreEmptyLine) {
    WriteArchive("lines.zip",
                 test::MakeZip({{"open.txt", "a\r\nb", false}, {"packed.txt", "a\r\nb\r\n", true}}));
    WriteFile("plain.txt", "a\r\nb\r\n");
    Mount("lines.zip");
    // A blob from an archive counts its terminating zero in its size. After "b\r\n" that zero is
    // still unread and becomes one more, empty line; in "open.txt" it ends the "b" itself, and
    // nothing is left.
    EXPECT_EQ(Lines("packed.txt"), (std::vector<std::string>{"a", "b", ""}));
    EXPECT_EQ(Lines("open.txt"), (std::vector<std::string>{"a", "b"}));  // no line end before the zero
    EXPECT_EQ(Lines("plain.txt"), (std::vector<std::string>{"a", "b"}));
}

TEST_F(FileBlobs, LongLinesAreReportedAndCutToTheBuffer) {
    WriteFile("long.txt", std::string(100, 'L') + "\nend");
    // A capacity of 10 leaves 9 characters and the zero. The other 91 are skipped and not returned
    // as further lines, so the second line is "end".
    auto lines = Lines("long.txt", 10);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], std::string(9, 'L'));
    EXPECT_EQ(lines[1], "end");
    EXPECT_EQ(ReportCount(), 1u);
}

TEST_F(FileBlobs, MissingFileGivesAnEmptyBlob) {
    auto blob = New<FileBlob>();
    // A stale position shows that the loader resets the blob even when it finds no file; the line
    // reader then ends at once.
    blob->position = 99;
    LoadFileBlob(guest(), blob, GuestPtr<char>(GuestText("nothing.txt")));
    EXPECT_EQ(uint32_t(blob->data), 0u);
    EXPECT_EQ(uint32_t(blob->size), 0u);
    EXPECT_EQ(uint32_t(blob->position), 0u);
    uint32_t line = Alloc(8);
    EXPECT_EQ(ReadBlobLine(guest(), blob, GuestPtr<char>(line), 8), 0u);
    FreeFileBlob(guest(), blob);
}

}  // namespace
