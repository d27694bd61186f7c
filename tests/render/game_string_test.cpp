/*
 * Checks how narrow and wide game strings manage their buffers when they are assigned, cleared,
 * converted and compared. An empty string owns no memory and points at a shared empty text, so
 * emptying a string must free its own buffer and leave that text unwritten. A non-empty string
 * reuses its buffer while the new text fits and otherwise gets a new one. The tests therefore note
 * the buffer address before an operation and compare it, the capacity and the heap afterwards. The
 * wide tests add conversion from UTF-8, where a failure also ends in the empty state.
 */
#include "generated/default/render/game_string.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "generated/default/ui/wide_text.h"
#include "runtime/memory/guest_text.h"
#include "tests/support/guest_fixture.h"

namespace {

using namespace title;

class GameStringTest : public test::GuestFixture {
  protected:
    // The string is made empty first because assignment looks at the buffer already held. Null
    // text stops there and leaves the string on the shared empty text.
    GuestPtr<GameString> NewString(const char* text) {
        auto s = New<GameString>();
        InitEmptyString(guest(), s);
        if (text) AssignStringChars(guest(), s, GuestPtr<char>(GuestText(text)), -1);
        return s;
    }
    // Goes by the stored length and not the terminator, so a wrong length shows up as wrong text.
    // The terminator is checked separately.
    std::string Text(GuestPtr<GameString> s) { return std::string(s->chars.get(), uint32_t(s->length)); }
    // A size of 0 means that no live block starts at this address.
    bool Freed(uint32_t block) { return heap().BlockSize(block) == 0; }
};

TEST_F(GameStringTest, AssignmentsSizeBuffersExactlyAndReuseThemWhileTheyFit) {
    struct Case {
        const char* start;  // null: an empty string
        const char* text;   // null: a null text
        int32_t max;
        const char* expected;
        uint32_t capacity;
        bool keeps_buffer;
    };
    // The capacity counts characters without the terminator. A shorter text keeps the old
    // capacity, so "abc" over "hello" still reports 5.
    const Case cases[] = {
        {"hello", nullptr, -1, "", 0, false},
        {"hello", "", -1, "", 0, false},
        {"hello", "abc", 0, "", 0, false},
        {"hello", "abc", -5, "abc", 5, true},             // negative: the whole text
        {"hello", "abcdefgh", 2, "ab", 5, true},          // cut, terminated after the cut
        {"hello", "abcdefgh", 20, "abcdefgh", 8, false},  // longer: a new buffer of exactly its length
        {"hello", "vwxyz", -1, "vwxyz", 5, true},         // exactly the capacity
        {nullptr, "abc", -1, "abc", 3, false},
        {nullptr, nullptr, -1, "", 0, false},
    };
    for (const Case& c : cases) {
        auto s = NewString(c.start);
        // Noted before the assignment, since a replaced buffer can no longer be found through the
        // string.
        const uint32_t old_buffer = s->chars.address();
        const uint32_t text = c.text ? GuestText(c.text) : 0;
        AssignStringChars(guest(), s, GuestPtr<char>(text), c.max);
        const std::string what = std::string(c.start ? c.start : "(empty)") + " <- " +
                                 (c.text ? c.text : "(null)") + " max " + std::to_string(c.max);
        EXPECT_EQ(Text(s), c.expected) << what;
        EXPECT_EQ(uint32_t(s->capacity), c.capacity) << what;
        EXPECT_EQ(s->chars.get()[uint32_t(s->length)], '\0') << what;
        if (c.expected[0] == '\0') {
            EXPECT_EQ(s->chars.address(), kEmptyStringSentinel) << what;
        }
        // A string that began empty had no buffer of its own, so there is nothing to compare or to
        // find freed.
        if (c.start) {
            EXPECT_EQ(c.keeps_buffer, s->chars.address() == old_buffer) << what;
            if (!c.keeps_buffer) {
                EXPECT_TRUE(Freed(old_buffer)) << what;
            }
        }
    }
    // Each empty string points at this byte, so a terminator or character written through one of
    // them would alter all the others.
    EXPECT_EQ(Load8(kEmptyStringSentinel), 0) << "nothing was written into the shared empty text";
    EXPECT_EQ(ReportCount(), 0u);
}

TEST_F(GameStringTest, ClearingAnEmptyStringFreesNothing) {
    auto s = NewString(nullptr);
    const uint32_t in_use = heap().bytes_in_use();
    // The second call repeats the case of a string already on the shared text, which is not a heap
    // block and must not be handed to the heap.
    ClearString(guest(), s);
    ClearString(guest(), s);
    EXPECT_EQ(s->chars.address(), kEmptyStringSentinel);
    EXPECT_EQ(heap().bytes_in_use(), in_use);
    EXPECT_EQ(ReportCount(), 0u);
}

TEST_F(GameStringTest, AssignStringCopiesExactlyAndLeavesSelfAssignmentAlone) {
    auto source = NewString("short");
    auto target = NewString("a much longer text");
    // Unlike assigning characters, this clears the target first. The 18-character buffer would
    // have held "short", but it is replaced by one of exactly 5.
    AssignString(guest(), target, source);
    EXPECT_EQ(Text(target), "short");
    EXPECT_EQ(uint32_t(target->capacity), 5u) << "cleared before the copy: exactly the source's length";
    EXPECT_NE(target->chars.address(), source->chars.address());

    const GameString before = *source;
    // Since the target is cleared before the copy, assigning a string to itself would lose its
    // text unless that case returns early. The same buffer address shows that it did.
    EXPECT_EQ(AssignString(guest(), source, source), source);
    EXPECT_EQ(source->chars.address(), before.chars.address());
    EXPECT_EQ(Text(source), "short");

    auto empty = NewString(nullptr);
    const uint32_t old_buffer = target->chars.address();
    // Copying an empty string must not share or allocate anything: the target drops its buffer and
    // returns to the shared text.
    AssignString(guest(), target, empty);
    EXPECT_EQ(target->chars.address(), kEmptyStringSentinel);
    EXPECT_TRUE(Freed(old_buffer));
}

TEST_F(GameStringTest, EqualsNeedsANonEmptyStringAndTheWholeText) {
    auto name = NewString("Arena");
    auto empty = NewString(nullptr);
    struct Case {
        GuestPtr<GameString> s;
        const char* text;
        uint32_t expected;
    };
    // A shorter text, a longer text and a different case all fail. An empty string equals nothing,
    // not even an empty text.
    const Case cases[] = {
        {name, "Arena", 1}, {name, "Aren", 0}, {name, "Arenas", 0}, {name, "arena", 0},
        {name, nullptr, 0}, {empty, "", 0},    {empty, "x", 0},     {empty, nullptr, 0},
    };
    for (const Case& c : cases) {
        const uint32_t text = c.text ? GuestText(c.text) : 0;
        EXPECT_EQ(GameStringEquals(guest(), c.s, GuestPtr<char>(text)), c.expected)
            << (c.text ? c.text : "(null)") << " against " << Text(c.s);
    }
}

class GameWideStringTest : public GameStringTest {
  protected:
    GuestPtr<GameWideString> NewWide() {
        auto s = New<GameWideString>();
        ConstructTextRecord(guest(), s);
        return s;
    }
    // Units are 16 bits wide, so unit i lies 2 * i bytes into the buffer. A character beyond the
    // 16-bit range comes out as two units.
    std::u16string Units(GuestPtr<GameWideString> s) {
        std::u16string out;
        for (uint32_t i = 0; i < uint32_t(s->length); ++i) out.push_back(char16_t(Load16(s->chars + 2 * i)));
        return out;
    }
    void Assign(GuestPtr<GameWideString> s, const std::string& utf8, int32_t max = -1) {
        AssignWideStringFromNarrow(guest(), s, GuestPtr<char>(GuestText(utf8)), max);
    }
};

TEST_F(GameWideStringTest, ConvertsUtf8WithOneUnitOfRoomPerInputByte) {
    struct Case {
        std::string text;
        std::u16string units;
        uint32_t capacity;
    };
    // The capacity follows the bytes of input, not the units produced: the three bytes of U+20AC
    // give one unit in a buffer of three. No UTF-8 sequence yields more units than it has bytes,
    // so the result fits.
    const Case cases[] = {
        {"abc", u"abc", 3},
        {"\xE2\x82\xAC", u"\u20AC", 3},          // one 3-byte character
        {"\xF0\x9F\x8F\x80", u"\U0001F3C0", 4},  // a 4-byte sequence: two units
        {"x\xC3\xA9y", u"x\u00E9y", 4},
    };
    for (const Case& c : cases) {
        auto s = NewWide();
        Assign(s, c.text);
        EXPECT_EQ(Units(s), c.units) << c.text;
        EXPECT_EQ(uint32_t(s->capacity), c.capacity) << c.text;
        EXPECT_EQ(Load16(s->chars + 2 * uint32_t(s->length)), 0) << "terminated";
    }
    EXPECT_EQ(ReportCount(), 0u);
}

TEST_F(GameWideStringTest, InvalidUtf8IsReportedAndLeavesTheStringEmpty) {
    // In turn: a byte that UTF-8 does not use, a two-byte sequence cut short, an overlong zero,
    // and an encoded surrogate. The valid "ab" before the cut sequence is not kept either.
    for (const std::string text : {"\xFF", "ab\xC3", "\xC0\x80", "\xED\xA0\x80"}) {
        auto s = NewWide();
        // Starting from real text shows that a failure empties the string and does not leave the
        // old content behind.
        Assign(s, "before");
        const uint32_t buffer = s->chars;
        ClearReports();
        Assign(s, text);
        EXPECT_EQ(ReportCount(), 1u);
        EXPECT_EQ(uint32_t(s->length), 0u);
        EXPECT_EQ(uint32_t(s->capacity), 0u);
        // The wide empty text is reached through a pointer stored in guest memory, so its address
        // has to be loaded first. The narrow one is a fixed address.
        EXPECT_EQ(uint32_t(s->chars), Load32(ui_data::kEmptyWideTextPointer));
        EXPECT_TRUE(Freed(buffer)) << "the buffer goes with the failed conversion";
    }
}

TEST_F(GameWideStringTest, NullEmptyOrZeroMaximumEmptiesAndAShorterTextKeepsTheBuffer) {
    auto s = NewWide();
    Assign(s, "abcdef");
    const uint32_t buffer = s->chars;
    // Two units fit in the room for six, so the address and the capacity stay as they were. Only a
    // maximum of 0, further down, gives the buffer up.
    Assign(s, "xy");
    EXPECT_EQ(uint32_t(s->chars), buffer);
    EXPECT_EQ(Units(s), u"xy");
    EXPECT_EQ(uint32_t(s->capacity), 6u);
    Assign(s, "abcdef", 3);
    EXPECT_EQ(Units(s), u"abc");
    Assign(s, "abc", 0);
    EXPECT_EQ(uint32_t(s->chars), Load32(ui_data::kEmptyWideTextPointer));
    EXPECT_TRUE(Freed(buffer));
    // The string is already empty here, so this covers null text with no buffer to free.
    AssignWideStringFromNarrow(guest(), s, GuestPtr<char>(0u), -1);
    EXPECT_EQ(uint32_t(s->length), 0u);
    EXPECT_EQ(Load16(Load32(ui_data::kEmptyWideTextPointer)), 0) << "the shared empty wide text is untouched";
}

}  // namespace
