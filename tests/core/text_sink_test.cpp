/*
 * Checks a writer that turns section and entry calls into indented markup and sends the text to a
 * sink through the sink's virtual write slot. One fixed series of calls runs against a memory sink
 * and a file sink, and both must produce the same golden text. A memory sink publishes its buffer
 * through a word owned by the caller, who frees the buffer; a file sink is finished through its
 * delete slot.
 */
#include "generated/default/core/text_sink.h"

#include <gtest/gtest.h>

#include <functional>

#include "generated/default/core/alloc.h"
#include "generated/default/sdk/crt/crt_file.h"
#include "generated/default/sdk/xapi/xapi_paths.h"
#include "runtime/memory/guest_text.h"
#include "tests/support/guest_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace title;

// What the tree writer writes for a small tree, with the title's texts: entries
// after a start go into its start tag, a section without children closes
// itself, an entry after an ended child gets the entry prefix.
constexpr const char* kGoldenTree =
    "<root version=\"1\">\n"
    "\t<a k=\"v\"/>\n"
    "\t<b>\n"
    "\t\t<c/>\n"
    "\n"
    "\t</b>\n"
    "\t late=\"1\"\n"
    "</root>\n";

// Maps the "user" data root to a temporary directory, so relative names given to file sinks land
// there.
class TextSinks : public test::GuestFixture {
  protected:
    TextSinks() { xapi::SetDataRoot("user", dir_.path()); }
    ~TextSinks() override {
        // Runs before the member dir_ is destroyed, so no file is open and no root points at the
        // directory when it goes.
        crt::CloseAllFiles();
        xapi::ClearDataRoots();
    }

    GuestPtr<char> T(const std::string& s) { return GuestPtr<char>(GuestText(s)); }

    // Sections must nest: c ends before b, and b before root. The entry "late" comes after b has
    // ended, when root's start tag is already closed.
    void WriteTree(GuestPtr<TextSink> sink) {
        BeginTextSection(guest(), sink, T("root"));
        WriteTextEntry(guest(), sink, T("version"), T("1"));
        BeginTextSection(guest(), sink, T("a"));
        WriteTextEntry(guest(), sink, T("k"), T("v"));
        EndTextSection(guest(), sink, T("a"));
        BeginTextSection(guest(), sink, T("b"));
        BeginTextSection(guest(), sink, T("c"));
        EndTextSection(guest(), sink, T("c"));
        EndTextSection(guest(), sink, T("b"));
        WriteTextEntry(guest(), sink, T("late"), T("1"));
        EndTextSection(guest(), sink, T("root"));
    }

    // The sink writes the buffer's address into `word`, so the word must stay valid as long as the
    // sink is written to. It holds 0 until the first write.
    GuestPtr<MemoryTextSink> NewMemorySink(GuestPtr<be<uint32_t>> word) {
        auto sink = New<MemoryTextSink>();
        ConstructMemoryTextSink(guest(), sink, word);
        return sink;
    }
    void Write(GuestPtr<MemoryTextSink> sink, const std::string& text) {
        uint32_t t = Alloc(uint32_t(text.size() + 1));
        // Copies by length, so a text may hold a zero byte. The extra byte allocated is not part
        // of the length passed on.
        std::memcpy(GuestToHost(t), text.data(), text.size());
        CallVirtual(guest(), sink.address(), kTextSinkSlotWrite, GuestPtr<char>(t), uint32_t(text.size()));
    }

    test::TempDir dir_;
};

TEST_F(TextSinks, TreeWriterOutputThroughAMemorySink) {
    auto word = New<be<uint32_t>>();
    auto sink = NewMemorySink(word);
    WriteTree(GuestPtr<TextSink>(sink.address()));
    EXPECT_EQ(tern::memory::ReadGuestString(*word), kGoldenTree);
    EXPECT_EQ(uint32_t(sink->used), std::string(kGoldenTree).size());
    // Each Begin had its End, so the nesting depth is back to 0.
    EXPECT_EQ(int32_t(sink->base.depth), 0);
    FreeTracked(guest(), *word);
}

TEST_F(TextSinks, MemorySinkGrowsInSteps) {
    auto word = New<be<uint32_t>>();
    auto sink = NewMemorySink(word);
    EXPECT_EQ(uint32_t(*word), 0u);
    Write(sink, std::string(10, 'x'));
    EXPECT_EQ(uint32_t(sink->capacity), 512u);
    EXPECT_EQ(uint32_t(sink->used), 10u);
    // Kept to show that growth moves the buffer: an address copied out of the word goes stale at
    // the next write that grows it.
    const uint32_t first = *word;
    Write(sink, std::string(600, 'y'));
    // 10 + 600 = 610 bytes no longer fit in 512, so the capacity goes up to 1024 and the first ten
    // bytes are carried over.
    EXPECT_EQ(uint32_t(sink->capacity), 1024u);
    EXPECT_NE(uint32_t(*word), first) << "the caller's word follows the buffer";
    EXPECT_EQ(tern::memory::ReadGuestString(*word, 4096), std::string(10, 'x') + std::string(600, 'y'));
    FreeTracked(guest(), *word);

    // A first write of 600 bytes must pass over the 512 step at once and start with 1024.
    auto fresh = NewMemorySink(word);
    Write(fresh, std::string(600, 'z'));
    EXPECT_EQ(uint32_t(fresh->capacity), 1024u);
    EXPECT_EQ(tern::memory::ReadGuestString(*word, 4096), std::string(600, 'z'));
    FreeTracked(guest(), *word);
}

TEST_F(TextSinks, MemorySinkCountsOnlyWhatItAppended) {
    auto word = New<be<uint32_t>>();
    auto sink = NewMemorySink(word);
    // Five bytes are passed, but the append ends at the zero byte after "ab". Counting 5 would put
    // the next text behind that zero, where a reader of the string would never reach it; counting
    // 2 gives "abx".
    Write(sink, std::string("ab\0cd", 5));
    EXPECT_EQ(uint32_t(sink->used), 2u);
    Write(sink, "x");
    EXPECT_EQ(uint32_t(sink->used), 3u);
    EXPECT_EQ(tern::memory::ReadGuestString(*word), "abx");
    FreeTracked(guest(), *word);
}

TEST_F(TextSinks, FileSinkWritesUnderTheUserRoot) {
    auto sink = New<FileTextSink>();
    ConstructFileTextSink(guest(), sink, T("tree.txt"));
    ASSERT_NE(int32_t(sink->file), -1);
    WriteTree(GuestPtr<TextSink>(sink.address()));
    // The file is compared only after the delete slot has run, so the check covers the finished
    // output.
    CallVirtual<uint32_t>(guest(), sink.address(), kTextSinkSlotDelete, 0u);
    EXPECT_EQ(test::TempDir::Read(dir_ / "tree.txt"), kGoldenTree);
    EXPECT_EQ(ReportCount(), 0u);
}

TEST_F(TextSinks, AFileThatCannotBeOpenedIsSaidOnceAndWritesNothing) {
    test::LogCapture log;
    auto sink = New<FileTextSink>();
    ConstructFileTextSink(guest(), sink, T("no/such/folder/out.txt"));
    EXPECT_EQ(int32_t(sink->file), -1);
    // Writes the whole tree to the sink without a file, to show that none of these writes adds a
    // report or a warning.
    WriteTree(GuestPtr<TextSink>(sink.address()));
    CallVirtual<uint32_t>(guest(), sink.address(), kTextSinkSlotDelete, 0u);
    EXPECT_EQ(ReportCount(), 1u);
    // Counts log lines naming the path over construction, writing and deletion together.
    size_t warnings = 0;
    for (const auto& line : log.lines())
        warnings += line.text.find("no/such/folder/out.txt") != std::string::npos;
    EXPECT_EQ(warnings, 1u);
}

}  // namespace
