// The match options text read into the option globals, the twenty roster
// records and the per-team fields of the shared record block.

#include "generated/default/match/match_options.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "generated/default/match/match_data.h"
#include "generated/default/match/match_option_globals.h"
#include "tests/match/match_world.h"

namespace {

using namespace title;
using test::MatchLog;

// The away team comes first although its records follow the home team's, so records cannot simply
// be filled in reading order. The text also holds an unknown key, a value of "no" and numbers of
// zero and below.
constexpr const char* kFullOptionsText = R"(<options>
  <match periodMinutes="10" subs="2" stealScale="0.75" noFouls="0" noCap="3"/>
  <pad0 side="away"/>
  <pad1 side="home"/>
  <team id="away" kit="7" homeCourt="-2">
    <player id="p3" name="Ana" speed="1" shooting="5" defense="9" passing="0" rebound="3"
            starter="true" position="center" style="wild" shot="fadeaway" stamina="high"
            jersey="23" clutch="yes" bogus="yes" leader="no"/>
    <player id="p10" name="Cy" position="shootGuard" style="plain" shot="runner" stamina="low"/>
  </team>
  <team id="home" kit="3" homeCourt="1">
    <player id="p1" name="Bo" position="pointGuard" style="showman" sixthMan="yes" dunker="yes"/>
  </team>
</options>)";

// Parses text into guest memory and reads the results back. Records live on between parses within
// one test, which several tests use to see what a second parse keeps and what it resets.
class MatchOptionsTest : public test::MatchWorld {
  protected:
    void Parse(const char* text) { InitMatchOptions(guest(), GuestPtr<char>(GuestText(text))); }
    // Home players p1 to p10 take records 0 to 9 and away players 10 to 19, each 64 bytes long.
    // Away p3 is record 12, at offset 768.
    uint32_t Record(int i) const { return roster_block + 64 * uint32_t(i); }

    // The option globals, then every roster record that holds anything.
    std::string Dump() const {
        std::ostringstream out;
        // Team values are printed home first: words at 1840 and 1844, flag bytes at 1848 and 1849.
        out << "pads " << int32_t(Load32(kPad0SideWord)) << ' ' << int32_t(Load32(kPad1SideWord))
            << " period " << int32_t(Load32(kOptionPeriodMinutes)) << " word " << int32_t(Load32(kOptionWord))
            << " float " << LoadF32(kOptionFloat) << " bytes " << int(Load8(kOptionByte))
            << int(Load8(kOptionByteB)) << " team words " << int32_t(Load32(roster_block + 1840)) << ' '
            << int32_t(Load32(roster_block + 1844)) << " team flags " << int(Load8(roster_block + 1848))
            << int(Load8(roster_block + 1849)) << '\n';
        for (int i = 0; i < kRosterEntryCount; ++i) {
            bool empty = true;
            // A record is skipped only when all its 64 bytes are zero, so a stray write to any
            // other record adds a line and fails the comparison.
            for (uint32_t b = 0; b < 64; ++b) empty = empty && Load8(Record(i) + b) == 0;
            if (empty) continue;
            const uint32_t r = Record(i);
            const uint32_t name = Load32(r);
            // A name word of 0 means no name was stored, so a dash is printed instead of reading
            // text at address 0. The groups follow as position, style, shot and stamina; the last
            // two are stored in the opposite order.
            out << 'r' << i << ' ' << (name ? tern::memory::ReadGuestString(name, 32) : "-") << " groups "
                << int32_t(Load32(r + 4)) << int32_t(Load32(r + 8)) << int32_t(Load32(r + 32))
                << int32_t(Load32(r + 28)) << " int " << int32_t(Load32(r + 36)) << " numbered";
            // The order is speed, shooting, rebound, passing and defense, which differs from the
            // order in the options text.
            for (uint32_t off : {40u, 44u, 48u, 52u, 56u}) out << ' ' << int32_t(Load32(r + off));
            out << " flags ";
            // One byte for each of the 15 entries in the flag name table. The starter value is no
            // part of them; it has its own byte at offset 60.
            for (uint32_t f = 0; f < 15; ++f) out << int(Load8(r + 12 + f));
            out << " bool " << int(Load8(r + 60)) << '\n';
        }
        return out.str();
    }
};

TEST_F(MatchOptionsTest, FullTextGivesTheExpectedGlobalsAndRecords) {
    // Ana's numbers show the rule: speed 1, shooting 5, rebound 3, passing 0 and defense 9 are
    // stored as 0, 4, 2, -1 and 8. The jersey number is stored unchanged, as 23.
    Parse(kFullOptionsText);
    // noFouls="0" stores 1 and noCap="3" 0: the bytes are the inverse of the
    // text's truth; a negative team flag stores 0; numbered values count from 1.
    EXPECT_EQ(Dump(),
              "pads 1 0 period 10 word 2 float 0.75 bytes 10 team words 3 7 team flags 10\n"
              "r0 Bo groups 0300 int 0 numbered 0 0 0 0 0 flags 100000100000000 bool 0\n"
              "r12 Ana groups 4522 int 23 numbered 0 4 2 -1 8 flags 000000000010000 bool 1\n"
              "r19 Cy groups 1040 int 0 numbered 0 0 0 0 0 flags 000000000000000 bool 0\n");
    // The reader must end outside any section, whichever section came last in the text.
    EXPECT_EQ(int32_t(Load32(kOptionSectionWord)), kOptionSectionNone);
    // The unknown key "bogus" is passed over without a report.
    EXPECT_EQ(ReportCount(), 0u);
}

TEST_F(MatchOptionsTest, MissingSectionsLeaveTheResetValues) {
    // Fills the globals with other values first, so the checks below prove a reset: the period
    // goes from 10 to 12 and the pads from 1 and 0 to -1.
    Parse(kFullOptionsText);
    Parse("<options><team id=\"home\"/></options>");
    EXPECT_EQ(int32_t(Load32(kOptionPeriodMinutes)), 12);
    EXPECT_EQ(int32_t(Load32(kPad0SideWord)), -1);
    EXPECT_EQ(int32_t(Load32(kPad1SideWord)), -1);
    EXPECT_EQ(LoadF32(kOptionFloat), LoadF32(match_data::kTimerRest));
    // Not reset per parse: the option word and the two option bytes.
    EXPECT_EQ(int32_t(Load32(kOptionWord)), 2);
    EXPECT_EQ(Load8(kOptionByte), 1);
}

TEST_F(MatchOptionsTest, ValueRulesOfTheMatchTeamAndPadKeys) {
    // Numbers of zero or below store 1 in the two option bytes and positive ones 0. Text that is
    // no number counts as 0, so "abc" replaces the default period of 12. Side names are matched by
    // exact case: "Home" leaves the pad at -1.
    const struct {
        const char* text;
        uint32_t address;
        uint32_t width;  // 1 or 4
        int32_t expected;
    } cases[] = {
        {R"(<match noFouls="0"/>)", kOptionByte, 1, 1},
        {R"(<match noFouls="-4"/>)", kOptionByte, 1, 1},
        {R"(<match noFouls="1"/>)", kOptionByte, 1, 0},
        {R"(<match noCap="zero"/>)", kOptionByteB, 1, 1},
        {R"(<match noCap="12"/>)", kOptionByteB, 1, 0},
        {R"(<match periodMinutes="abc"/>)", kOptionPeriodMinutes, 4, 0},
        {R"(<o><team id="home" homeCourt="-1"/></o>)", 1848, 1, 0},
        {R"(<o><team id="home" homeCourt="0"/></o>)", 1848, 1, 0},
        {R"(<o><team id="home" homeCourt="5"/></o>)", 1848, 1, 1},
        {R"(<o><team id="away" kit="-9"/></o>)", 1844, 4, -9},
        {R"(<o><pad0 side="away"/></o>)", kPad0SideWord, 4, 1},
        {R"(<o><pad1 side="home"/></o>)", kPad1SideWord, 4, 0},
        {R"(<o><pad1 side="Home"/></o>)", kPad1SideWord, 4, -1},
        {R"(<o><pad0 sides="home"/></o>)", kPad0SideWord, 4, -1},
        // Pad keys outside their section are ignored.
        {R"(<o><team side="home"/></o>)", kPad0SideWord, 4, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The team flag is not reset by a parse, so a value that is neither 0 nor 1 is put there
        // first; an expected 0 can then only come from the parse.
        Store8(roster_block + 1848, 0xEE);
        Parse(c.text);
        // Small values in the table are offsets into the roster block, whose address is known only
        // at run time; larger ones are full addresses.
        const uint32_t address = c.address < 0x10000 ? roster_block + c.address : c.address;
        // A byte has to be read as a byte, because a four-byte load would mix in its neighbours,
        // such as the other team's flag at 1849.
        const int32_t value = c.width == 1 ? int32_t(Load8(address)) : int32_t(Load32(address));
        EXPECT_EQ(value, c.expected);
    }
}

TEST_F(MatchOptionsTest, PlayerKeysLandInTheSelectedRecord) {
    // Keys before a player selection go to the record of the last selection.
    Parse(R"(<o><team id="away"><player speed="4"/><player id="p2" speed="1" passing="x"/></team></o>)");
    // Choosing the away team is enough to point at its first record, so the speed of 4 lands in
    // record 10 as 3.
    EXPECT_EQ(int32_t(Load32(Record(10) + 40)), 3);
    EXPECT_EQ(int32_t(Load32(Record(11) + 40)), 0);
    // "x" counts as 0, and counting from 1 turns that into -1.
    EXPECT_EQ(int32_t(Load32(Record(11) + 52)), -1);
    // An unknown roster position keeps the selection.
    Parse(R"(<o><team id="away"><player id="p11" jersey="5"/></team></o>)");
    // Players run from p1 to p10, so p11 selects nobody. The parse before ended on p2, yet the
    // jersey lands in record 10: the player selection does not carry over between parses.
    EXPECT_EQ(int32_t(Load32(Record(10) + 36)), 5);
    // An unknown group value stores nothing.
    Parse(R"(<o><team id="home"><player id="p1" position="Center" style="calm"/></team></o>)");
    // "Center" fails on its capital letter, while the valid style beside it is still stored.
    EXPECT_EQ(int32_t(Load32(Record(0) + 4)), 0);
    EXPECT_EQ(int32_t(Load32(Record(0) + 8)), 1);
}

// Each match's options name the players again: the record keeps only the
// newest copy of a name and frees the one a former match left.
TEST_F(MatchOptionsTest, ANewNameFreesTheFormerCopy) {
    Parse(R"(<o><team id="away"><player id="p1" name="Ana"/></team></o>)");
    // Remembered now because the second parse overwrites this word.
    const uint32_t first = Load32(Record(10));
    // Proves that the first copy is a live heap block, without which the later size of 0 would say
    // nothing about freeing.
    ASSERT_NE(heap().BlockSize(first), 0u);
    // A name too long to take the former copy's place.
    Parse(R"(<o><team id="away"><player id="p1" name="Bartholomew Longfellow-Smythe"/></team></o>)");
    EXPECT_EQ(tern::memory::ReadGuestString(Load32(Record(10)), 40), "Bartholomew Longfellow-Smythe");
    EXPECT_EQ(heap().BlockSize(first), 0u) << "the former copy is freed";
    EXPECT_EQ(ReportCount(), 0u);
}

TEST_F(MatchOptionsTest, FlagNamesSetEveryEqualTableEntry) {
    // Entry 3 names the same text as entry 10.
    Store32(match_data::kFlagNameTable + 4 * 3, Load32(match_data::kFlagNameTable + 4 * 10));
    Parse(R"(<o><team id="home"><player id="p5" clutch="yes" unknown="yes" rookie="yes!"/></team></o>)");
    std::string flags;
    for (uint32_t f = 0; f < 15; ++f) flags += char('0' + Load8(Record(4) + 12 + f));
    // Bytes 3 and 10 are both set, so the lookup cannot stop at its first match. "yes!" sets
    // nothing, as the value must be exactly "yes".
    EXPECT_EQ(flags, "000100000010000");
}

TEST_F(MatchOptionsTest, SecondParseKeepsUnmentionedFieldsAndClearsTheFlags) {
    Parse(kFullOptionsText);
    Parse(R"(<o><team id="away"><player id="p3" jersey="8"/></team></o>)");
    // Only Ana's jersey changes, from 23 to 8. The flags are cleared in every record, even Bo's,
    // whom the second text never names, but Ana's starter byte stays 1.
    EXPECT_EQ(Dump(),
              "pads -1 -1 period 12 word 2 float 0 bytes 10 team words 3 7 team flags 10\n"
              "r0 Bo groups 0300 int 0 numbered 0 0 0 0 0 flags 000000000000000 bool 0\n"
              "r12 Ana groups 4522 int 8 numbered 0 4 2 -1 8 flags 000000000000000 bool 1\n"
              "r19 Cy groups 1040 int 0 numbered 0 0 0 0 0 flags 000000000000000 bool 0\n");
}

TEST_F(MatchOptionsTest, MissingHandlerSkipsTheReadAndDeletesTheOthers) {
    // Lets each of the four handler allocations fail in turn, so cleanup is checked for every mix
    // of made and missing handlers.
    for (uint32_t failing = 1; failing <= 4; ++failing) {
        SCOPED_TRACE(failing);
        ClearReports();
        // Neither value is what a reset leaves, so the checks below can tell that the resets ran.
        Store32(kOptionPeriodMinutes, 30);
        Store32(kOptionSectionWord, 5);
        MatchLog().allocation_sizes.clear();
        MatchLog().fail_allocation = failing;
        const uint32_t text = GuestText(R"(<match subs="9"/>)");
        // Measured after the text is in place, so any difference at the end is memory the reader
        // kept.
        const uint32_t in_use = heap().bytes_in_use();
        InitMatchOptions(guest(), GuestPtr<char>(text));
        // All four allocations are attempted even when the first one fails.
        EXPECT_EQ(MatchLog().allocation_sizes.size(), 4u);
        EXPECT_EQ(heap().bytes_in_use(), in_use);
        // Reading the text would have stored 9 here, so any other value shows that the read was
        // skipped.
        EXPECT_NE(int32_t(Load32(kOptionWord)), 9);
        // The per-parse resets still happen.
        EXPECT_EQ(int32_t(Load32(kOptionPeriodMinutes)), 12);
        EXPECT_EQ(int32_t(Load32(kOptionSectionWord)), 0);
        ASSERT_EQ(ReportCount(), 1u);
        EXPECT_NE(reports()[0].text.find("option reader's handlers"), std::string::npos);
    }
}

}  // namespace
