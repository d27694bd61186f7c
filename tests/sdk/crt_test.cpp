/*
 * Checks the guest C run time: sorting, initializer and exit lists, random numbers, narrow and
 * wide text, memory and math. Arguments are built in guest memory through the fixture, and results
 * are compared with fixed values or with the host's math library. Callbacks such as comparators
 * and initializers are host functions passed by guest address; they leave their trace in
 * g_comparisons and g_calls, which the tests read afterwards. Both are shared by the whole
 * process, so they are reset before being counted on.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "generated/default/sdk/crt/crt_math.h"
#include "generated/default/sdk/crt/crt_random.h"
#include "generated/default/sdk/crt/crt_sort.h"
#include "generated/default/sdk/crt/crt_startup.h"
#include "generated/default/sdk/crt/crt_string.h"
#include "runtime/memory/guest_text.h"
#include "tests/support/guest_fixture.h"

namespace {

using namespace title::crt;

// A 44-byte record sorted by its key word at offset 8; the id at offset 0 shows
// where each record went.
struct Record {
    be<uint32_t> id;
    be<uint32_t> pad;
    be<int32_t> key;
    uint8_t rest[32];
};
static_assert(sizeof(Record) == 44);

// Proves that Qsort called back into the guest comparator; reset just before the sort, since it is
// never cleared elsewhere.
int g_comparisons = 0;
// Compares instead of subtracting, because the difference of two far-apart int32_t keys could
// overflow and give the wrong sign.
int32_t CompareRecordKeys(Guest&, GuestPtr<Record> a, GuestPtr<Record> b) {
    ++g_comparisons;
    return a->key < b->key ? -1 : a->key > b->key ? 1 : 0;
}
// Functions whose address is taken with GuestAddressOf here each have such a line.
TITLE_FUNCTION_SYNTHETIC(CompareRecordKeys);

// Order of callback runs: each callback appends its own number, so one vector comparison checks
// both which ones ran and in what order.
std::vector<uint32_t> g_calls;
void InitA(Guest&) { g_calls.push_back(1); }
void InitB(Guest&) { g_calls.push_back(2); }
void InitC(Guest&) { g_calls.push_back(3); }
TITLE_FUNCTION_SYNTHETIC(InitA);
TITLE_FUNCTION_SYNTHETIC(InitB);
TITLE_FUNCTION_SYNTHETIC(InitC);

// A teardown that registers another one while the exit list runs.
void LateRegistrar(Guest&) {
    g_calls.push_back(9);
    Atexit(title::GuestAddressOf<&InitC>());
}
TITLE_FUNCTION_SYNTHETIC(LateRegistrar);

class GuestRunTime : public test::GuestFixture {
  protected:
    // GoogleTest builds a new fixture for each test, so no test sees calls recorded by an earlier
    // one. The exit list is not reset here; tests that fill it must also run it.
    GuestRunTime() { g_calls.clear(); }
};

TEST_F(GuestRunTime, QsortSortsRecordsWithGuestComparator) {
    const int32_t keys[] = {5, -3, 9, 5, 0, 12, -3, 7, 1, 5};
    constexpr uint32_t kCount = std::size(keys);
    auto records = GuestPtr<Record>(Alloc(sizeof(Record) * kCount));
    for (uint32_t i = 0; i < kCount; ++i) {
        records[i].id = i;
        records[i].key = keys[i];
        // Marks the last of the 44 bytes. Together with the id at the front it shows a move that
        // carries only part of a record.
        records[i].rest[31] = uint8_t(0xA0 + i);
    }
    g_comparisons = 0;
    Qsort(guest(), records.address(), kCount, sizeof(Record), title::GuestAddressOf<&CompareRecordKeys>());
    EXPECT_GT(g_comparisons, 0);
    // Sorted by key; equal keys keep their order, so the result is the same on every host.
    const uint32_t expected_ids[] = {1, 6, 4, 8, 0, 3, 9, 7, 2, 5};
    for (uint32_t i = 0; i < kCount; ++i) {
        EXPECT_EQ(uint32_t(records[i].id), expected_ids[i]) << i;
        EXPECT_EQ(records[i].rest[31], uint8_t(0xA0 + expected_ids[i])) << "whole records move";
    }
    // Nothing to do for fewer than two records.
    Qsort(guest(), records.address(), 1, sizeof(Record), title::GuestAddressOf<&CompareRecordKeys>());
    // The first sort left record 1, with key -3, in front; a count of one must leave it there.
    EXPECT_EQ(uint32_t(records[0].id), 1u);
}

TEST_F(GuestRunTime, InitializerWalkSkipsEmptySlotsAndExitListRunsLastFirst) {
    uint32_t table = Alloc(6 * 4);
    // Both 0 and 0xFFFFFFFF stand for an empty slot. Calling either as a function would fail, so
    // the walk has to pass over them and still reach the entries behind.
    const uint32_t slots[] = {title::GuestAddressOf<&InitA>(), 0,          0xFFFFFFFF,
                              title::GuestAddressOf<&InitB>(), 0xFFFFFFFF, title::GuestAddressOf<&InitC>()};
    for (uint32_t i = 0; i < 6; ++i) Store32(table + 4 * i, slots[i]);
    // The end address is exclusive: six slots of 4 bytes end at table + 24.
    RunInitializerTable(guest(), table, table + 6 * 4);
    EXPECT_EQ(g_calls, (std::vector<uint32_t>{1, 2, 3}));

    g_calls.clear();
    // Entries left over from another test would also run and spoil the expected order, so the test
    // stops here if there are some.
    ASSERT_EQ(ExitListSize(), 0u);
    EXPECT_EQ(Atexit(title::GuestAddressOf<&InitA>()), 0);
    EXPECT_EQ(Atexit(title::GuestAddressOf<&LateRegistrar>()), 0);
    EXPECT_EQ(Atexit(title::GuestAddressOf<&InitB>()), 0);
    EXPECT_EQ(Atexit(0), -1);
    // The list must be re-read after each call. LateRegistrar records 9 and adds InitC while InitA
    // is still waiting; InitC is then the newest entry and runs before InitA.
    RunExitList(guest());
    // B, then the registrar, then what it registered, then A.
    EXPECT_EQ(g_calls, (std::vector<uint32_t>{2, 9, 3, 1}));
    EXPECT_EQ(ExitListSize(), 0u);
}

TEST_F(GuestRunTime, ExitListRefusesToGrowPastItsLimit) {
    // Fills the list exactly to its limit, which works only if it starts empty.
    for (uint32_t i = 0; i < kMaxExitFunctions; ++i) ASSERT_EQ(Atexit(title::GuestAddressOf<&InitA>()), 0);
    EXPECT_EQ(Atexit(title::GuestAddressOf<&InitB>()), -1);
    RunExitList(guest());
    // The refused InitB must not have been stored, or there would be one call more. Running the
    // list also empties it for later tests.
    EXPECT_EQ(g_calls.size(), kMaxExitFunctions);
}

TEST(GuestRandom, SeededSequenceIsFixed) {
    // The generator's own sequence: the same on every run, host and build type.
    Srand(1);
    std::vector<int32_t> first;
    for (int i = 0; i < 5; ++i) first.push_back(Rand());
    EXPECT_EQ(first, (std::vector<int32_t>{41, 18467, 6334, 26500, 19169}));
    Srand(12345);
    std::vector<int32_t> again;
    for (int i = 0; i < 3; ++i) again.push_back(Rand());
    EXPECT_EQ(again, (std::vector<int32_t>{7584, 19164, 25795}));
    // Seeding again restarts the sequence from its first value, whatever was drawn before.
    Srand(12345);
    EXPECT_EQ(Rand(), 7584);

    // Another thread's draws do not move this thread's sequence.
    Srand(1);
    // The join makes sure all 100 draws are over before this thread draws. With a shared generator
    // state the next value would not be the first one after seed 1.
    std::thread([] {
        for (int i = 0; i < 100; ++i) Rand();
    }).join();
    EXPECT_EQ(Rand(), 41);
}

TEST_F(GuestRunTime, StringFunctions) {
    uint32_t text = GuestText("  12.5e1,x");
    EXPECT_EQ(Atof(text), 125.0);
    EXPECT_EQ(Atof(GuestText("abc")), 0.0);
    EXPECT_EQ(Atol(GuestText(" -42abc")), -42);
    // Values outside the 32-bit range are clamped to the nearest limit rather than wrapped.
    EXPECT_EQ(Atol(GuestText("99999999999")), INT32_MAX);
    EXPECT_EQ(Atol(GuestText("-99999999999")), INT32_MIN);
    EXPECT_EQ(Strspn(GuestText("  \t,x"), GuestText(" \t,")), 4u);
    EXPECT_EQ(Strspn(GuestText("abc"), GuestText("")), 0u);
    EXPECT_EQ(Strcspn(GuestText("ab\"cd"), GuestText("\"")), 2u);
    EXPECT_EQ(Strcspn(GuestText("abcd"), GuestText("\"")), 4u) << "stops at the end of the text";
    EXPECT_EQ(Strcspn(GuestText("abcd"), GuestText("")), 4u);
    EXPECT_EQ(Strncmp(GuestText("iffy"), GuestText("if"), 2), 0);
    EXPECT_LT(Strncmp(GuestText("i"), GuestText("if"), 2), 0) << "a shorter name ends first";
    EXPECT_NE(Strncmp(GuestText("IF"), GuestText("if"), 2), 0) << "letter case counts";
    EXPECT_EQ(Strncmp(GuestText("ab"), GuestText("ab"), 8), 0) << "stops where both end";
    EXPECT_EQ(Strnicmp(GuestText("TRUEish"), GuestText("true"), 4), 0);
    EXPECT_EQ(Strnicmp(GuestText("tr"), GuestText("TR"), 4), 0) << "stops where both end";
    EXPECT_LT(Strnicmp(GuestText("tr"), GuestText("true"), 4), 0);
    EXPECT_EQ(Strcmp(GuestText("abc"), GuestText("abc")), 0);
    // 0xC0 is 192 and 'c' is 99, so the first text is greater; as a signed char 0xC0 would be -64
    // and the result would flip.
    EXPECT_GT(Strcmp(GuestText("ab\xC0"), GuestText("abc")), 0) << "bytes compare unsigned";
    EXPECT_EQ(Strlen(text), 10u);

    uint32_t buffer = GuestText("0123456789");
    // The ranges share bytes 2 to 5. A plain forward byte copy would read bytes it had already
    // overwritten and give "0101010189"; the expected text needs the source as it was before the
    // call.
    Memcpy(buffer + 2, buffer, 6);  // overlapping
    EXPECT_EQ(tern::memory::ReadGuestString(buffer), "0101234589");
    Memset(buffer, 'z', 3);
    EXPECT_EQ(tern::memory::ReadGuestString(buffer), "zzz1234589");
}

TEST_F(GuestRunTime, MathEntriesAtTheirImageAddresses) {
    // These calls go through the guest address, so they also check that the right function is
    // bound to it. Exact equality holds only while the guest entry and the host function return
    // the same bits.
    EXPECT_EQ(title::CallGuest<double>(guest(), 0x8220ff10, 0.5), std::sin(0.5));
    EXPECT_EQ(title::CallGuest<double>(guest(), 0x8220fff0, 0.5), std::cos(0.5));
    EXPECT_EQ(title::CallGuest<double>(guest(), 0x82211148, 0.5), std::acos(0.5));
    EXPECT_EQ(title::CallGuest<double>(guest(), 0x8220f618, 1.0, -1.0), std::atan2(1.0, -1.0));
    EXPECT_EQ(Sqrtf(2.0f), std::sqrt(2.0f));
    // Rounds toward minus infinity; cutting off the fraction would give -1.
    EXPECT_EQ(Floor(-1.5), -2.0);
    uint32_t a = GuestText("abcd"), b = GuestText("____");
    // A memory copy taking destination, source and byte count, and returning the destination. Four
    // bytes replace the four underscores, and the terminator behind them stays.
    EXPECT_EQ(title::CallGuest<uint32_t>(guest(), 0x8220f970, b, a, 4u), b);
    EXPECT_EQ(tern::memory::ReadGuestString(b), "abcd");
}

TEST_F(GuestRunTime, WideTextFunctions) {
    using tern::memory::ReadGuestWide;
    const uint32_t dest = Alloc(32);
    // Narrow to wide: at most `count` characters; the terminator only when it fits.
    std::memset(GuestToHost(dest), 0xFF, 32);
    EXPECT_EQ(Mbstowcs(dest, GuestText("Caf\xE9"), 3), 3u);
    EXPECT_EQ(Load16(dest + 6), 0xFFFFu) << "no terminator past the count";
    EXPECT_EQ(Mbstowcs(dest, GuestText("Caf\xE9"), 10), 4u);
    EXPECT_EQ(ReadGuestWide(dest), u"Caf\u00E9");
    // With a null destination nothing is stored and the full length comes back, even though the
    // count is 0.
    EXPECT_EQ(Mbstowcs(0, GuestText("four"), 0), 4u);
    // Wide to narrow, characters above 0xFF as '?'.
    const uint32_t narrow = Alloc(16);
    EXPECT_EQ(Wcstombs(narrow, GuestWideText(u"a\u0416b"), 16), 3u);
    EXPECT_EQ(tern::memory::ReadGuestString(narrow), "a?b");
    EXPECT_EQ(Wcstombs(narrow, GuestWideText(u"xyz"), 2), 2u);
    // The read is limited to two characters because a count of 2 leaves no room for a terminator.
    EXPECT_EQ(tern::memory::ReadGuestString(narrow, 2), "xy");

    EXPECT_EQ(Wcslen(GuestWideText(u"")), 0u);
    EXPECT_EQ(Wcslen(GuestWideText(u"abc")), 3u);
    // Wcscpy must come first: it leaves the terminated "ab" that Wcscat looks for the end of.
    EXPECT_EQ(Wcscpy(dest, GuestWideText(u"ab")), dest);
    EXPECT_EQ(Wcscat(dest, GuestWideText(u"cd")), dest);
    EXPECT_EQ(ReadGuestWide(dest), u"abcd");
    struct {
        std::u16string a, b;
        int32_t sign;
    } cases[] = {{u"abc", u"abc", 0}, {u"abc", u"abd", -1}, {u"b", u"abc", 1},
                 {u"ab", u"abc", -1}, {u"\uFFFF", u"a", 1}, {u"A", u"a", -1}};
    for (const auto& c : cases) {
        const int32_t r = Wcscmp(GuestWideText(c.a), GuestWideText(c.b));
        // Reduces the result to -1, 0 or 1, since only its sign is being checked.
        EXPECT_EQ((r > 0) - (r < 0), c.sign);
    }
}

}  // namespace
