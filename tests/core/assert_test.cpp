/*
 * Checks how assertions and debug prints of the guest become reports. The calls go in through
 * typed wrappers or through guest entry addresses; the text comes out at an observer or, when none
 * is installed, in the log. The first fixture reads the collected reports, so a test that counts
 * them clears them between rounds. The second takes the observer out for the length of a test and
 * reads the captured log lines instead. Two tests also fill the stack below the caller with a
 * pattern to show when no formatting took place.
 */
#include "generated/default/core/assert.h"

#include <gtest/gtest.h>

#include "generated/default/core/core_data.h"
#include "runtime/logging/logging_spdlog.h"
#include "runtime/memory/guest_text.h"
#include "tests/support/guest_fixture.h"
#include "tests/support/log_capture.h"

namespace {

using namespace title;

constexpr uint32_t kAssertMsgEntry = 0x820edd40;
constexpr uint32_t kAssertMsgValueEntry = 0x820ede50;
constexpr uint32_t kDebugPrintfEntry = 0x820edee0;

// Suffix and prefix are read from guest data instead of being spelled out, so the expected texts
// follow whatever the guest holds there.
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
        // Reports pile up across calls, so without this the count would include the earlier cases.
        ClearReports();
        CallGuest(guest(), c.entry, c.condition, format, 7);
        EXPECT_EQ(ReportCount(), c.reports ? 1u : 0u) << std::hex << c.entry << " " << c.condition;
        if (c.reports && ReportCount() == 1) {
            EXPECT_EQ(reports()[0].text, "value 7" + Suffix());
        }
    }
    // The typed wrappers test the same widths.
    ClearReports();
    // The same 0x100 goes to both wrappers. Its low byte is zero, so the first reports; the whole
    // word is not, so the second stays silent. The kind of the single report tells which one
    // spoke.
    AssertMsg(guest(), 0x100, format, 1);
    AssertMsgValue(guest(), 0x100, format, 2);
    ASSERT_EQ(ReportCount(), 1u);
    EXPECT_EQ(reports()[0].kind, ReportKind::AssertMsg);
}

TEST_F(Assertions, GuestEntriesReadVariadicArgumentsOfEveryKind) {
    uint32_t format = GuestText("%s=%d %x %.2f %c");
    // The double sits between integers on purpose: a reader that lost its place at 2.5 would print
    // a wrong character for the last argument.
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
    // Both messages end at the same length although one also carries the prefix: the room for
    // prefix and suffix is taken from the 3000 characters of text, never from the suffix.
    for (const Report& r : reports()) {
        EXPECT_EQ(r.text.size(), kNarrowReportBuffer - 1) << "message, suffix and terminator fill 1024 bytes";
        EXPECT_TRUE(r.text.ends_with("x" + Suffix()));
    }
    EXPECT_TRUE(reports()[1].text.starts_with(Prefix() + "xxx"));
}

TEST_F(Assertions, PrefixedPrintOfAnEmptyFormatIsPrefixAndSuffix) {
    // Pins the prefix length, since the comparison below would also hold with an empty prefix and
    // so prove nothing about it.
    ASSERT_EQ(Prefix().size(), 9u);
    DebugPrintfPrefixed(guest(), GuestText(""));
    ASSERT_EQ(ReportCount(), 1u);
    EXPECT_EQ(reports()[0].kind, ReportKind::DebugPrintfPrefixed);
    EXPECT_EQ(reports()[0].text, Prefix() + Suffix());
}

TEST_F(Assertions, AssertPrintsTheFixedTextOnlyWhenTheLowByteIsZero) {
    // 0x200 has a zero low byte and reports; the guest entry called next gets 1 and does not. One
    // report in total covers both.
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

    // The wide form tests the low byte too, so 0x100 counts as false. It sends two reports, the
    // header and then the formatted message.
    AssertMsgWide(guest(), 0x100, format, 3, GuestWideText(u"kurvi"));
    ASSERT_EQ(ReportCount(), 2u);
    std::u16string header = tern::memory::ReadGuestWide(core_data::kWideHeader);
    std::u16string suffix = tern::memory::ReadGuestWide(core_data::kWideSuffix);
    EXPECT_EQ(reports()[0].kind, ReportKind::AssertMsgWide);
    // Narrows one UTF-16 unit to one char, which compares correctly only while the guest text is
    // plain ASCII.
    EXPECT_EQ(reports()[0].text, std::string(header.begin(), header.end()));
    EXPECT_EQ(reports()[1].text, "slot 3: kurvi" + std::string(suffix.begin(), suffix.end()));
}

TEST_F(Assertions, WideMessageIsCutToItsBuffer) {
    std::u16string long_text(1500, u'w');
    AssertMsgWide(guest(), 0, GuestWideText(u"%s"), GuestWideText(long_text));
    ASSERT_EQ(ReportCount(), 2u);
    std::u16string suffix = tern::memory::ReadGuestWide(core_data::kWideSuffix);
    // The header is a report of its own and takes nothing from this limit; message and suffix
    // share it.
    EXPECT_EQ(reports()[1].text.size(), kWideReportBuffer - 1);
    EXPECT_TRUE(reports()[1].text.ends_with("w" + std::string(suffix.begin(), suffix.end())));
}

}  // namespace

namespace {

// The narrow reports have no receiver but the observer: without one, nothing
// is gathered or formatted, so the guest stack below the caller stays as it
// was. With one, the same calls format there.
TEST_F(Assertions, NarrowReportsAreFormattedOnlyWhenObserved) {
    // Both texts are made before the fill, so that only the report calls run between filling and
    // checking.
    const uint32_t format = GuestText("%s %d");
    const uint32_t arg = GuestText("text");
    // The watched range is the 0x2000 bytes just below the stack pointer, where called guest code
    // puts its frames. It is filled and checked word by word, 2048 words in all.
    const uint32_t below = ctx().r1.u32 - 0x2000;
    auto fill = [&] {
        for (uint32_t a = below; a < below + 0x2000; a += 4) Store32(a, 0x5A5A5A5A);
    };
    auto untouched = [&] {
        for (uint32_t a = below; a < below + 0x2000; a += 4)
            if (Load32(a) != 0x5A5A5A5A) return false;
        return true;
    };
    // Three calls by guest address and four by wrapper, with conditions of 0 so that no assertion
    // stays silent. A call added here changes the 7 expected below.
    auto report_all = [&] {
        CallGuest(guest(), kDebugPrintfEntry, format, arg, 1);
        CallGuest(guest(), kAssertMsgEntry, 0u, format, arg, 2);
        CallGuest(guest(), kAssertMsgValueEntry, 0u, format, arg, 3);
        DebugPrintf(guest(), format, arg, 4);
        DebugPrintfPrefixed(guest(), format, arg, 5);
        AssertMsg(guest(), 0, format, arg, 6);
        Assert(guest(), 0);
    };

    // Installing an empty observer hands back the previous one, which must be kept and put back.
    // The checks in between are EXPECTs; an ASSERT that failed there would leave the test before
    // the observer is restored.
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
    // The counterpart to the first half: formatting does disturb the pattern, so an untouched
    // range really means that nothing was formatted.
    EXPECT_FALSE(untouched());
}

}  // namespace

namespace {

// The game installs no observer: the log receives the narrow reports instead,
// each assertion once per call site at debug level, a debug print at trace
// level at most once a second per call site, and nothing at all (not even
// formatted) while the title's level is above theirs.
class ReportsInTheLog : public test::GuestFixture {
  protected:
    // The base fixture is constructed first, so the observer in place by then is taken out and
    // held. The reset forgets which call sites have already spoken; otherwise an earlier test
    // could silence this one.
    ReportsInTheLog() : observer_(SetReportObserver({})) { ResetReportLogForTesting(); }
    // The logger is shared by name, so the level is set to info again and the call sites are
    // forgotten before the observer returns.
    ~ReportsInTheLog() override {
        Title()->set_level(spdlog::level::info);
        ResetReportLogForTesting();
        SetReportObserver(std::move(observer_));
    }
    static spdlog::logger* Title() { return tern::GetLogger("title"); }
    std::vector<std::string> Lines() const { return log_.Texts("title"); }

  private:
    ReportObserver observer_;
    test::LogCapture log_;
};

TEST_F(ReportsInTheLog, EachAssertionSiteSpeaksOnceAndPrintsAreRateLimited) {
    Title()->set_level(spdlog::level::debug);
    const uint32_t missing = GuestText("missing file %s");
    const uint32_t full = GuestText("table full");
    // Six calls give one line, the first with a.dds. The guest entry and the wrapper count as one
    // site here, and a different argument does not make it a new one.
    for (int i = 0; i < 3; ++i) {
        CallGuest(guest(), kAssertMsgEntry, 0u, missing, GuestText("a.dds"));
        AssertMsg(guest(), 0, missing, GuestText("b.dds"));
    }
    AssertMsgValue(guest(), 0, full);
    DebugPrintf(guest(), GuestText("frame %d"), 1);  // trace: below the level
    const std::string suffix = tern::memory::ReadGuestString(core_data::kNarrowSuffix);
    // Log lines are expected without the line ends that the suffix may bring, so these are
    // stripped from the end.
    const auto shown = [&](const std::string& text) {
        std::string t = text + suffix;
        while (!t.empty() && (t.back() == '\n' || t.back() == '\r')) t.pop_back();
        return t;
    };
    EXPECT_EQ(Lines(), (std::vector<std::string>{"title assertion: " + shown("missing file a.dds"),
                                                 "title assertion: " + shown("table full")}));

    Title()->set_level(spdlog::level::trace);
    const uint32_t frame = GuestText("frame %d");
    for (int i = 0; i < 50; ++i) CallGuest(guest(), kDebugPrintfEntry, frame, i);
    std::vector<std::string> lines = Lines();
    // The captured lines add up: two assertions from before and one print. The first print, "frame
    // 0", gets through, and the other 49 are dropped as long as the loop takes less than a second.
    ASSERT_EQ(lines.size(), 3u) << "fifty prints within a second give one line";
    EXPECT_EQ(lines[2], "title debug print: " + shown("frame 0"));
}

TEST_F(ReportsInTheLog, NothingIsFormattedWhileTheLevelIsOff) {
    const uint32_t format = GuestText("%s %d");
    const uint32_t below = ctx().r1.u32 - 0x2000;
    for (uint32_t a = below; a < below + 0x2000; a += 4) Store32(a, 0x5A5A5A5A);
    // Each kind is tried one level above its own: a print at debug, then assertions at info.
    Title()->set_level(spdlog::level::debug);
    CallGuest(guest(), kDebugPrintfEntry, format, GuestText("text"), 1);  // a print needs trace
    Title()->set_level(spdlog::level::info);
    CallGuest(guest(), kAssertMsgEntry, 0u, format, GuestText("text"), 2);
    Assert(guest(), 0);
    // ASSERT stops at the first changed word instead of listing up to 2048 of them.
    for (uint32_t a = below; a < below + 0x2000; a += 4) ASSERT_EQ(Load32(a), 0x5A5A5A5Au) << std::hex << a;
    EXPECT_TRUE(Lines().empty());
}

}  // namespace
