/*
 * Covers the wide text record and the bounded formatter FormatText. A record starts at a shared
 * empty text with length and capacity 0, gets a heap buffer of its own when SetTextRecord gives it
 * text, and goes back to the shared text through InitTextRecord, which frees that buffer.
 * ConstructTextRecord has to run first, since the other two rely on the fields it sets. The record
 * tests follow block sizes and the heap's byte total to see which buffer is live, and the
 * formatter tests check the result, the text and the memory past the capacity.
 */
#include "generated/default/ui/wide_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "generated/default/core/alloc.h"
#include "generated/default/ui/text_format.h"
#include "runtime/memory/guest_text.h"
#include "tests/support/guest_fixture.h"

namespace {

using namespace title;

class WideTextRecordTest : public test::GuestFixture {
  protected:
    uint32_t Empty() { return Load32(ui_data::kEmptyWideTextPointer); }
    GuestPtr<TextRecord> Constructed() {
        auto record = New<TextRecord>();
        ConstructTextRecord(guest(), record);
        return record;
    }
    std::u16string Text(GuestPtr<TextRecord> record) { return tern::memory::ReadGuestWide(record->chars); }
    // A block counts as live while the heap gives it a nonzero size, so a freed address must
    // report 0.
    bool Live(uint32_t block) { return heap().BlockSize(block) != 0; }
};

TEST_F(WideTextRecordTest, ConstructionPointsAtTheSharedTextWithoutFreeingWhatWasThere) {
    const uint32_t block = AllocTracked(guest(), 16);
    auto record = New<TextRecord>();
    record->chars = block;  // left over in memory that is not a record yet
    record->length = 7;
    record->capacity = 7;
    ConstructTextRecord(guest(), record);
    EXPECT_EQ(record->chars, Empty());
    EXPECT_EQ(record->length, 0u);
    EXPECT_EQ(record->capacity, 0u);
    // Construction treats the old fields as garbage and frees nothing. Using it to empty a record
    // that owns a buffer would therefore leak that buffer; InitTextRecord is the call for that.
    EXPECT_TRUE(Live(block));
    EXPECT_EQ(ReportCount(), 0u);
}

TEST_F(WideTextRecordTest, ClearFreesAnOwnedBufferAndLeavesTheSharedTextAlone) {
    auto record = Constructed();
    InitTextRecord(guest(), record);  // an empty record: nothing to free
    EXPECT_EQ(record->chars, Empty());
    EXPECT_EQ(Load16(Empty()), 0u);

    // A maximum of -1 sets no limit, so the whole text up to its terminator is copied.
    SetTextRecord(guest(), record, GuestWideText(u"abc"), -1);
    const uint32_t owned = record->chars;
    ASSERT_TRUE(Live(owned));
    InitTextRecord(guest(), record);
    EXPECT_FALSE(Live(owned));
    EXPECT_EQ(record->chars, Empty());
    EXPECT_EQ(record->capacity, 0u);
}

TEST_F(WideTextRecordTest, AShortenedCopyThenAShorterTextReusesTheBuffer) {
    auto record = Constructed();
    SetTextRecord(guest(), record, GuestWideText(u"abcdef"), 3);
    EXPECT_EQ(Text(record), u"abc");
    EXPECT_EQ(record->length, 3u);
    EXPECT_EQ(record->capacity, 3u);
    const uint32_t buffer = record->chars;

    // Two characters fit in the capacity of 3, so the buffer stays where it is and only the length
    // drops.
    SetTextRecord(guest(), record, GuestWideText(u"xy"), -1);
    EXPECT_EQ(record->chars, buffer);
    EXPECT_EQ(Text(record), u"xy");
    EXPECT_EQ(record->length, 2u);
    EXPECT_EQ(record->capacity, 3u) << "the capacity never shrinks";

    // The source text is allocated before the heap is measured, so that between the two readings
    // only the record's own buffers change.
    const uint32_t longer = GuestWideText(u"longer");
    const uint32_t in_use = heap().bytes_in_use(), old_size = heap().BlockSize(buffer);
    SetTextRecord(guest(), record, longer, -1);
    EXPECT_EQ(heap().bytes_in_use(), in_use - old_size + heap().BlockSize(record->chars))
        << "the old buffer went";
    EXPECT_EQ(Text(record), u"longer");
    EXPECT_EQ(record->capacity, 6u);
    InitTextRecord(guest(), record);
}

TEST_F(WideTextRecordTest, NullEmptyOrZeroMaximumClearsAndFreesTheOldText) {
    struct Case {
        const char* name;
        const char16_t* text;  // null: no text
        int32_t maximum;
    };
    for (const Case& c :
         {Case{"null text", nullptr, 5}, Case{"empty text", u"", -1}, Case{"maximum 0", u"abc", 0}}) {
        SCOPED_TRACE(c.name);
        auto record = Constructed();
        SetTextRecord(guest(), record, GuestWideText(u"old"), -1);
        const uint32_t old = record->chars;
        // A null entry is passed as guest address 0, which is a different input from the guest
        // text that holds only a terminator.
        SetTextRecord(guest(), record, c.text ? GuestWideText(c.text) : 0u, c.maximum);
        EXPECT_EQ(record->chars, Empty());
        EXPECT_EQ(record->length, 0u);
        EXPECT_EQ(record->capacity, 0u);
        EXPECT_FALSE(Live(old));
    }
}

TEST_F(WideTextRecordTest, ATextTakenFromTheRecordsOwnBufferIsCopiedIntact) {
    auto record = Constructed();
    SetTextRecord(guest(), record, GuestWideText(u"abcdef"), -1);
    // The source begins 2 characters, or 4 bytes, into the record's own buffer. Freeing or
    // overwriting that buffer before the text is read would damage it. The 4 characters left fit
    // in the capacity of 6, which therefore stays.
    SetTextRecord(guest(), record, record->chars + 2 * 2, -1);
    EXPECT_EQ(Text(record), u"cdef");
    EXPECT_EQ(record->capacity, 6u);
    InitTextRecord(guest(), record);
}

TEST_F(WideTextRecordTest, AFailedAllocationLeavesTheRecordEmptyAndTheOldBufferFreedOnce) {
    auto record = Constructed();
    SetTextRecord(guest(), record, GuestWideText(u"old"), -1);
    const uint32_t old = record->chars;
    // A text so long that its copy cannot fit in what is left of the heap.
    const uint32_t chars = 20u << 20;
    // The source alone takes 2 * 20,971,521 = 41,943,042 bytes, terminator included, and the copy
    // would need as much again.
    const uint32_t huge = Alloc(2 * (chars + 1));
    ASSERT_NE(huge, 0u);
    // Filling bytes with 0x41 makes each character 0x4141, so no zero ends the text before the
    // terminator stored below.
    std::memset(GuestToHost(huge), 0x41, 2 * size_t(chars));
    Store16(huge + 2 * chars, 0);
    const uint32_t in_use = heap().bytes_in_use(), old_size = heap().BlockSize(old);
    ClearReports();

    SetTextRecord(guest(), record, huge, -1);
    EXPECT_EQ(record->chars, Empty());
    EXPECT_EQ(record->length, 0u);
    EXPECT_EQ(record->capacity, 0u);
    // The total falls by exactly the old buffer: the old text is not kept when the new one cannot
    // be allocated.
    EXPECT_EQ(heap().bytes_in_use(), in_use - old_size);
    EXPECT_GE(ReportCount(), 1u) << "the failed allocation is reported";
    heap().Free(huge);
}

class FormatTextTest : public test::GuestFixture {
  protected:
    std::u16string Read(uint32_t buffer) { return tern::memory::ReadGuestWide(buffer); }
};

// The capacity counts the terminator. With 6, "abcde" fits and gives 5, while "abcdef" would need
// 7, so it is cut to five characters plus terminator and gives -1.
TEST_F(FormatTextTest, WritesWhatFitsAndGivesMinusOneWithATerminatedPrefixWhenItDoesNot) {
    const uint32_t format = GuestWideText(u"%s");
    struct Case {
        const char16_t* text;
        int32_t capacity;
        int32_t result;
        const char16_t* written;
    };
    for (const Case& c : {Case{u"abcde", 6, 5, u"abcde"}, Case{u"abcdef", 6, -1, u"abcde"},
                          Case{u"abcdefg", 6, -1, u"abcde"}, Case{u"", 1, 0, u""}}) {
        SCOPED_TRACE(std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)));
        const uint32_t buffer = Alloc(64);
        std::memset(GuestToHost(buffer), 0x7F, 64);
        EXPECT_EQ(FormatText(guest(), buffer, c.capacity, format, GuestWideText(c.text)), c.result);
        EXPECT_EQ(Read(buffer), c.written);
        // The 0x7F fill makes an untouched character read 0x7F7F. For capacity 6 the one checked
        // lies at byte 12, the first beyond the limit.
        EXPECT_EQ(Load16(buffer + 2 * uint32_t(c.capacity)), 0x7F7Fu) << "nothing past the capacity";
    }
}

TEST_F(FormatTextTest, ALocalizedTextShownThroughATitleFormatComesOutVerbatim) {
    const uint32_t buffer = Alloc(200);
    const uint32_t localized = GuestWideText(u"%s%n 100%");
    // The percent signs inside the argument are plain text and must not be read as a format. Its 9
    // characters and the two brackets give 11.
    EXPECT_EQ(FormatText(guest(), buffer, 100, GuestWideText(u"[%s]"), localized), 11);
    EXPECT_EQ(Read(buffer), u"[%s%n 100%]");
}

TEST_F(FormatTextTest, GuestCallersReachItThroughItsEntryWithVariadicArguments) {
    const uint32_t buffer = Alloc(200);
    // Calling by guest address sends the variadic arguments through the guest calling convention,
    // which the direct calls above do not exercise.
    const int32_t written = CallGuest<int32_t>(guest(), FormatTextEntryAddress(), buffer, int32_t(100),
                                               GuestWideText(u"%d-%s"), int32_t(-42), GuestWideText(u"ok"));
    EXPECT_EQ(written, 6);
    EXPECT_EQ(Read(buffer), u"-42-ok");
}

TEST_F(FormatTextTest, NoCapacityWritesNothing) {
    const uint32_t buffer = Alloc(8);
    Store16(buffer, 0x4141);
    // Capacity 0 leaves no room even for a terminator, so the marker must survive, and a negative
    // capacity is treated the same way.
    for (int32_t capacity : {0, -1}) {
        EXPECT_EQ(FormatText(guest(), buffer, capacity, GuestWideText(u"x")), -1);
        EXPECT_EQ(Load16(buffer), 0x4141u);
    }
}

}  // namespace
