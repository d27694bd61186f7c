#include "generated/default/core/assert.h"

#include <gtest/gtest.h>

#include "generated/default/core/core_data.h"
#include "runtime/memory/guest_text.h"
#include "tests/support/guest_fixture.h"

namespace {

using namespace title;

constexpr uint32_t kAssertMsgEntry = 0x820edd40;
constexpr uint32_t kAssertMsgValueEntry = 0x820ede50;
constexpr uint32_t kDebugPrintfEntry = 0x820edee0;

class Assertions : public test::GuestFixture {
  protected:
    std::string Suffix() { return tern::memory::ReadGuestString(core_data::kNarrowSuffix); }
    std::string Prefix() { return tern::memory::ReadGuestString(core_data::kNarrowPrefix); }
};

TEST_F(Assertions, ConditionWidthDecidesWhetherTheFamilyReports) {
    uint32_t format = GuestText("value %d");
    struct Case {
        uint32_t entry;
        uint32_t condition;
        bool reports;
    } cases[] = {
        {kAssertMsgEntry, 0x100, true},        // only the low 8 bits count, and they are zero
        {kAssertMsgValueEntry, 0x100, false},  // the whole word counts
        {kAssertMsgEntry, 0x40001000, true},   // a pointer with a zero low byte
        {kAssertMsgValueEntry, 0x40001000, false},
        {kAssertMsgEntry, 0x101, false},
        {kAssertMsgValueEntry, 0, true},
        {kAssertMsgEntry, 0, true},
    };
    for (const Case& c : cases) {
        ClearReports();
        CallGuest(guest(), c.entry, c.condition, format, 7);
        EXPECT_EQ(ReportCount(), c.reports ? 1u : 0u) << std::hex << c.entry << " " << c.condition;
        if (c.reports && ReportCount() == 1) {
            EXPECT_EQ(reports()[0].text, "value 7" + Suffix());
        }
    }
    // The typed wrappers test the same widths.
    ClearReports();
    AssertMsg(guest(), 0x100, format, 1);
    AssertMsgValue(guest(), 0x100, format, 2);
    ASSERT_EQ(ReportCount(), 1u);
    EXPECT_EQ(reports()[0].kind, ReportKind::AssertMsg);
}

TEST_F(Assertions, GuestEntriesReadVariadicArgumentsOfEveryKind) {
    uint32_t format = GuestText("%s=%d %x %.2f %c");
    CallGuest(guest(), kDebugPrintfEntry, format, GuestText("key"), -5, 0xBEEFu, 2.5, int('z'));
    ASSERT_EQ(ReportCount(), 1u);
    EXPECT_EQ(reports()[0].kind, ReportKind::DebugPrintf);
    EXPECT_EQ(reports()[0].text, "key=-5 beef 2.50 z" + Suffix());
}

TEST_F(Assertions, OverLongMessageIsCutAndStillEndsWithTheSuffix) {
    std::string long_text(3000, 'x');
    AssertMsg(guest(), 0, GuestText("%s"), GuestText(long_text));
    DebugPrintfPrefixed(guest(), GuestText("%s"), GuestText(long_text));
    ASSERT_EQ(ReportCount(), 2u);
    for (const Report& r : reports()) {
        EXPECT_EQ(r.text.size(), kNarrowReportBuffer - 1) << "message, suffix and terminator fill 1024 bytes";
        EXPECT_TRUE(r.text.ends_with("x" + Suffix()));
    }
    EXPECT_TRUE(reports()[1].text.starts_with(Prefix() + "xxx"));
}

TEST_F(Assertions, PrefixedPrintOfAnEmptyFormatIsPrefixAndSuffix) {
    ASSERT_EQ(Prefix().size(), 9u);
    DebugPrintfPrefixed(guest(), GuestText(""));
    ASSERT_EQ(ReportCount(), 1u);
    EXPECT_EQ(reports()[0].kind, ReportKind::DebugPrintfPrefixed);
    EXPECT_EQ(reports()[0].text, Prefix() + Suffix());
}

TEST_F(Assertions, AssertPrintsTheFixedTextOnlyWhenTheLowByteIsZero) {
    Assert(guest(), 0x200);
    CallGuest(guest(), 0x820ee020, 1u);
    ASSERT_EQ(ReportCount(), 1u);
    EXPECT_EQ(reports()[0].kind, ReportKind::Assert);
    EXPECT_EQ(reports()[0].text, tern::memory::ReadGuestString(core_data::kAssertText) + Suffix());
}

TEST_F(Assertions, WideAssertionSendsHeaderThenMessage) {
    uint32_t format = GuestWideText(u"slot %d: %s");
    AssertMsgWide(guest(), 1, format, 3, GuestWideText(u"kurvi"));
    EXPECT_EQ(ReportCount(), 0u) << "a true condition produces no output";

    AssertMsgWide(guest(), 0x100, format, 3, GuestWideText(u"kurvi"));
    ASSERT_EQ(ReportCount(), 2u);
    std::u16string header = tern::memory::ReadGuestWide(core_data::kWideHeader);
    std::u16string suffix = tern::memory::ReadGuestWide(core_data::kWideSuffix);
    EXPECT_EQ(reports()[0].kind, ReportKind::AssertMsgWide);
    EXPECT_EQ(reports()[0].text, std::string(header.begin(), header.end()));
    EXPECT_EQ(reports()[1].text, "slot 3: kurvi" + std::string(suffix.begin(), suffix.end()));
}

TEST_F(Assertions, WideMessageIsCutToItsBuffer) {
    std::u16string long_text(1500, u'w');
    AssertMsgWide(guest(), 0, GuestWideText(u"%s"), GuestWideText(long_text));
    ASSERT_EQ(ReportCount(), 2u);
    std::u16string suffix = tern::memory::ReadGuestWide(core_data::kWideSuffix);
    EXPECT_EQ(reports()[1].text.size(), kWideReportBuffer - 1);
    EXPECT_TRUE(reports()[1].text.ends_with("w" + std::string(suffix.begin(), suffix.end())));
}

}  // namespace

namespace {

// The narrow reports have no receiver but the observer: without one, nothing
// is gathered or formatted, so the guest stack below the caller stays as it
// was. With one, the same calls format there.
TEST_F(Assertions, NarrowReportsAreFormattedOnlyWhenObserved) {
    const uint32_t format = GuestText("%s %d");
    const uint32_t arg = GuestText("text");
    const uint32_t below = ctx().r1.u32 - 0x2000;
    auto fill = [&] {
        for (uint32_t a = below; a < below + 0x2000; a += 4) Store32(a, 0x5A5A5A5A);
    };
    auto untouched = [&] {
        for (uint32_t a = below; a < below + 0x2000; a += 4)
            if (Load32(a) != 0x5A5A5A5A) return false;
        return true;
    };
    auto report_all = [&] {
        CallGuest(guest(), kDebugPrintfEntry, format, arg, 1);
        CallGuest(guest(), kAssertMsgEntry, 0u, format, arg, 2);
        CallGuest(guest(), kAssertMsgValueEntry, 0u, format, arg, 3);
        DebugPrintf(guest(), format, arg, 4);
        DebugPrintfPrefixed(guest(), format, arg, 5);
        AssertMsg(guest(), 0, format, arg, 6);
        Assert(guest(), 0);
    };

    ReportObserver observer = SetReportObserver({});
    EXPECT_FALSE(ReportsObserved());
    fill();
    report_all();
    EXPECT_TRUE(untouched()) << "unobserved reports wrote the guest stack";

    SetReportObserver(std::move(observer));
    EXPECT_TRUE(ReportsObserved());
    ClearReports();
    fill();
    report_all();
    EXPECT_EQ(ReportCount(), 7u);
    EXPECT_FALSE(untouched());
}

}  // namespace
