// The match accessors reached by their guest entries, as the other subsystems
// reach them, and the options reader's section handlers.

#include <gtest/gtest.h>

#include <cstring>

#include "generated/default/match/match_option_globals.h"
#include "generated/default/match/match_record.h"
#include "generated/default/sim/team_record.h"
#include "tests/support/guest_fixture.h"

namespace {

using namespace title;

// Tests reach fields by raw offset through At as well as by member name, which ties the guest
// entries to the record's byte layout.
class MatchAccessorTest : public test::GuestFixture {
  protected:
    GuestPtr<Match> match = New<Match>();
    uint32_t At(uint32_t offset) const { return match.address() + offset; }
};

enum class AccessorWidth { Byte, Word, Float };

struct MatchGetterCase {
    const char* name;
    uint32_t entry;
    uint32_t offset;
    AccessorWidth width;
};

TEST_F(MatchAccessorTest, GettersReadTheirMatchField) {
    const MatchGetterCase cases[] = {
        {"GetFloat52", 0x820902e8, 52, AccessorWidth::Float},
        {"GetFloat56", 0x820902f0, 56, AccessorWidth::Float},
        {"GetFloat168", 0x82091088, 168, AccessorWidth::Float},
        {"GetByte353", 0x82092de8, 353, AccessorWidth::Byte},
        {"IsLiveStep", 0x82092f48, 380, AccessorWidth::Byte},
        {"GetPredictionAllowance", 0x82092f60, 404, AccessorWidth::Word},
        {"GetByte381", 0x82092f68, 381, AccessorWidth::Byte},
        {"GetOpeningSide", 0x820900a8, 76, AccessorWidth::Word},
    };
    for (const MatchGetterCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing the record for each case means the expected value can come only from the offset
        // just stored.
        std::memset(match.get(), 0, sizeof(Match));
        switch (c.width) {
            case AccessorWidth::Byte:
                // The high bit of 0xC3 is set, so a getter that sign-extended the byte would
                // return 0xFFFFFFC3 and fail.
                Store8(At(c.offset), 0xC3);
                EXPECT_EQ(CallGuest<uint32_t>(guest(), c.entry, match), 0xC3u);
                break;
            case AccessorWidth::Word:
                Store32(At(c.offset), uint32_t(-7));
                EXPECT_EQ(CallGuest<int32_t>(guest(), c.entry, match), -7);
                break;
            case AccessorWidth::Float:
                StoreF32(At(c.offset), -2.75f);
                // The float cases share one value, so without this reset f1 could still hold -2.75
                // from the case before.
                ctx().f[1].f64 = 0;
                EXPECT_EQ(CallGuest<float>(guest(), c.entry, match), -2.75f);
                EXPECT_EQ(ctx().f[1].f64, -2.75);  // the result travels in f1
                break;
        }
    }
}

TEST_F(MatchAccessorTest, TeamsAndTheirMatchAreFoundBothWays) {
    GuestPtr<Team> team0 = New<Team>();
    GuestPtr<Team> team1 = New<Team>();
    match->team0 = team0.address();
    match->team1 = team1.address();
    // Only team1 gets its back pointer, because the last call looks up the match from that team's
    // own record.
    team1->match = match.address();
    EXPECT_EQ(CallGuest<uint32_t>(guest(), 0x82090218, match, 0), team0.address());
    EXPECT_EQ(CallGuest<uint32_t>(guest(), 0x82090218, match, 1), team1.address());
    EXPECT_EQ(CallGuest<uint32_t>(guest(), 0x82090510, team1), match.address());
}

TEST_F(MatchAccessorTest, OptionGlobalsAreReadBack) {
    Store32(kOptionWord, 2);
    StoreF32(kOptionFloat, 0.625f);
    Store8(kOptionByte, 1);
    Store8(kOptionByteB, 0);
    EXPECT_EQ(CallGuest<int32_t>(guest(), 0x82092b98), 2);
    EXPECT_EQ(CallGuest<float>(guest(), 0x82092df8), 0.625f);
    EXPECT_EQ(CallGuest<uint32_t>(guest(), 0x82092e08), 1u);
    EXPECT_EQ(CallGuest<uint32_t>(guest(), 0x82092e18), 0u);
    // Flipping this byte while kOptionByte stays 1 shows that the getter follows its own global:
    // it gave 0 beside a 1, and now gives 1.
    Store8(kOptionByteB, 1);
    EXPECT_EQ(CallGuest<uint32_t>(guest(), 0x82092e18), 1u);
}

// The product keeps its low 32 bits. 35791395 * 60 is 2147483700, just past INT32_MAX, and reads
// back as -2147483596; 0x7fffffff * 60 leaves -60. The expected value for the latter is multiplied
// unsigned, since signed overflow is undefined in C++.
TEST_F(MatchAccessorTest, PeriodLengthInSecondsWrapsIn32Bits) {
    const struct {
        int32_t minutes;
        int32_t seconds;
    } cases[] = {
        {12, 720},
        {0, 0},
        {-3, -180},
        {0x7fffffff, int32_t(0x7fffffffu * 60u)},
        {35791395, int32_t(2147483700 - 4294967296LL)},
    };
    for (const auto& c : cases) {
        Store32(kOptionPeriodMinutes, uint32_t(c.minutes));
        EXPECT_EQ(CallGuest<int32_t>(guest(), 0x82092790), c.seconds) << c.minutes;
    }
}

// The delta is step_index minus first_unconfirmed_step, so 44 - 41 gives 3. The last case pins the
// wrap: INT32_MIN - 1 comes out as INT32_MAX instead of being clamped.
TEST_F(MatchAccessorTest, StepDeltaCountsTheStepsRunAhead) {
    match->predicting = 0;
    match->step_index = 41;
    match->first_unconfirmed_step = 41;
    EXPECT_EQ(CallGuest<int32_t>(guest(), 0x82092f50, match), 0);
    match->predicting = 1;
    match->step_index = 44;
    EXPECT_EQ(CallGuest<int32_t>(guest(), 0x82092f50, match), 3);
    match->step_index = INT32_MIN;
    match->first_unconfirmed_step = 1;
    EXPECT_EQ(CallGuest<int32_t>(guest(), 0x82092f50, match), INT32_MAX);
}

TEST_F(MatchAccessorTest, SettersWriteTheirFieldAndNothingBeside) {
    // With every byte set to 0x5A, a store that is too wide or lands at the wrong offset shows up
    // as a changed neighbour.
    std::memset(match.get(), 0x5A, sizeof(Match));
    CallGuest(guest(), 0x82092f70, match, 1u);
    EXPECT_EQ(match->peer_release_enabled, 1);
    // The low byte of 0x100 is zero, so the flag must become 0 although the whole argument is
    // nonzero.
    CallGuest(guest(), 0x82092f70, match, 0x100u);  // only the byte travels
    EXPECT_EQ(match->peer_release_enabled, 0);

    // The pad index comes before the value. Pad 1 is written first, so pad 0 still holding the
    // fill proves that the index is honoured.
    CallGuest(guest(), 0x82092f88, match, 1, 1u);
    EXPECT_EQ(match->pad_button_flags[0], 0x5A);
    EXPECT_EQ(match->pad_button_flags[1], 1);
    CallGuest(guest(), 0x82092f88, match, 0, 0u);
    EXPECT_EQ(match->pad_button_flags[0], 0);
    EXPECT_EQ(CallGuest<uint32_t>(guest(), 0x82092f78, match, 0), 0u);
    EXPECT_EQ(CallGuest<uint32_t>(guest(), 0x82092f78, match, 1), 1u);
    EXPECT_EQ(Load8(At(414)), 0x5A);
    EXPECT_EQ(Load8(At(395)), 0x5A);
    EXPECT_EQ(Load8(At(397)), 0x5A);

    // Eighty bytes make the word at 76 the last one in the record. Storing -1 must set all 32 bits
    // there and leave the word at 72 as allocated.
    const uint32_t record = Alloc(80);
    CallGuest(guest(), 0x82092df0, record, -1);
    EXPECT_EQ(Load32(record + 76), 0xFFFFFFFFu);
    EXPECT_EQ(Load32(record + 72), 0u);
}

// A name has to match whole and in the same case: "Match" and "player2" leave the word as it was.
// A known name sets its own number whatever section was open, so "pad1" turns 1 into 3.
TEST_F(MatchAccessorTest, EnterOptionSectionFollowsTheFiveElementNames) {
    const struct {
        const char* name;
        int32_t before;
        int32_t after;
    } cases[] = {
        {"match", 0, 1},   {"pad0", 0, 2},  {"pad1", 1, 3},    {"team", 0, 4}, {"player", 4, 5},
        {"options", 4, 4}, {"Match", 2, 2}, {"player2", 0, 0}, {"", 5, 5},
    };
    for (const auto& c : cases) {
        Store32(kOptionSectionWord, uint32_t(c.before));
        CallGuest(guest(), 0x82091228, 0u, GuestText(c.name));
        EXPECT_EQ(int32_t(Load32(kOptionSectionWord)), c.after) << c.name;
    }
}

TEST_F(MatchAccessorTest, LeaveOptionSectionClosesPadTeamAndPlayerSections) {
    // Indexed by the section open before the call. Leaving 5, the player section, returns to its
    // team section 4, while 2, 3 and 4 drop to 0. The match section 1 stays open, and 6, which
    // none of the names above select, passes through unchanged.
    const int32_t after[] = {0, 1, 0, 0, 0, 4, 6};
    for (int32_t before = 0; before <= 6; ++before) {
        Store32(kOptionSectionWord, uint32_t(before));
        CallGuest(guest(), 0x820923d0, 0u);
        EXPECT_EQ(int32_t(Load32(kOptionSectionWord)), after[before]) << before;
    }
}

}  // namespace
