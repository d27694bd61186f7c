// The team record: set-up, possession, team fouls, roster entries, pads,
// the walks over the five players and the snapshot registration of the team
// and the ball.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "generated/default/sim/ball.h"
#include "generated/default/sim/player_action.h"
#include "generated/default/sim/record_data.h"
#include "generated/default/sim/sim_calls.h"
#include "generated/default/sim/team.h"
#include "tests/support/sim_match_world.h"

namespace {

using namespace title;
namespace rd = title::record_data;

// Holds the arguments of one registration call in the order they arrive, so a test can make
// several calls first and compare them afterwards.
struct TeamRegistration {
    uint32_t store, record, label, table;
    int32_t count;
    uint32_t size;
};
// registrations keeps the calls in the order they were made. slot_player works the other way
// round: a test sets it before the call, and the fake hands it back as its answer.
struct TeamFakeLog {
    std::vector<TeamRegistration> registrations;
    uint32_t slot_player = 0;
};
// The fakes are plain functions named as template arguments, so they cannot reach a fixture member
// and share this one static log instead. It outlives a single test, which is why the fixture
// constructor empties it.
TeamFakeLog& TeamLog() {
    static TeamFakeLog log;
    return log;
}
void TeamRecordFields(Guest&, uint32_t store, uint32_t record, uint32_t label, uint32_t table, int32_t count,
                      uint32_t size) {
    TeamLog().registrations.push_back({store, record, label, table, count, size});
}
uint32_t TeamSlotPlayer(Guest&, uint32_t) { return TeamLog().slot_player; }
// Action entries do nothing here: the walks are read back from the codes.
void TeamActionEntry(Guest&) {}

class TeamRecordTest : public test::SimMatchWorld {
  protected:
    TeamRecordTest() {
        TeamLog() = {};
        Patch(sim_calls::kGetTeamSlotPlayer, &TranslatedEntry<&TeamSlotPlayer>);
        const uint32_t entry = 0x8229f100;
        Patch(entry, &TranslatedEntry<&TeamActionEntry>);
        // The bound is the table one past the last code, so the last code's own words are filled
        // too. Whichever code a walk hands out, the word looked up leads to the entry that does
        // nothing.
        for (uint32_t a = rd::kActionBaseTable; a < rd::ActionTable(rd::kLastActionCode + 1); a += 4)
            Store32(a, entry);
    }
};

TEST_F(TeamRecordTest, InitTeamWritesItsFieldsAndNothingElse) {
    const GuestPtr<Team> t(Alloc(sizeof(Team)));
    // The fill is not zero, so a stray zero written into padding or into a field InitTeam should
    // leave alone shows up in the byte comparison below.
    std::memset(GuestToHost(t.address()), 0xAA, sizeof(Team));
    InitTeam(guest(), t, 1, 2, match().address());

    EXPECT_EQ(int32_t(t->pad_count), 2);
    EXPECT_EQ(int32_t(t->side), 1);
    EXPECT_EQ(t->match, match().address());
    EXPECT_EQ(int32_t(t->pad_slot[0]), -1);
    EXPECT_EQ(int32_t(t->pad_slot[1]), -1);
    EXPECT_EQ(int32_t(t->handled_phase), -1);
    EXPECT_EQ(float(t->setup_timer), 0.0f);
    for (int i = 0; i < 5; ++i) {
        // Side 1 owns match slots 5 to 9, while its line-up counts entries from 0 within the team.
        // Member 2, for example, is slot player 7 with line-up entry 2.
        EXPECT_EQ(t->players[i], SlotPlayer(5 + i).address());
        EXPECT_EQ(int32_t(t->lineup[i]), i);
    }
    // Every byte InitTeam does not name keeps the fill.
    std::vector<bool> written(sizeof(Team), false);
    auto mark = [&](uint32_t offset, uint32_t size) {
        for (uint32_t i = 0; i < size; ++i) written[offset + i] = true;
    };
    mark(0, 28);  // pads, side, phase, opponent, possession byte
    // Only byte 24 of the last word is a field. Bytes 25 to 27 are taken back out of the marked
    // range, so they must still hold the fill.
    for (uint32_t i = 25; i < 28; ++i) written[i] = false;
    mark(88, 20);   // players
    mark(112, 4);   // match
    mark(120, 9);   // team fouls and the exempt byte
    // Five words fill offsets 212 to 231 and the changed byte sits at 232, which makes 21 bytes.
    // The other odd lengths work the same way: 9 is two words and a byte.
    mark(212, 21);  // line-up and the changed byte
    mark(236, 6);   // counter and set-up bytes
    mark(244, 8);   // set-up timer, team play
    mark(252, 1);
    mark(256, 20);  // bucket, defence, cue counters
    mark(276, 1);
    const uint8_t* bytes = GuestToHost(t.address());
    for (uint32_t i = 0; i < sizeof(Team); ++i) {
        if (written[i]) continue;
        EXPECT_EQ(bytes[i], 0xAA) << "byte " << i;
    }
    for (uint32_t offset : {120u, 124u, 236u, 248u, 256u, 260u, 264u, 268u, 272u}) {
        EXPECT_EQ(Load32(t.address() + offset), 0u) << offset;
    }
    for (uint32_t offset : {24u, 128u, 232u, 240u, 241u, 252u, 276u})
        EXPECT_EQ(Load8(t.address() + offset), 0) << offset;
}

TEST_F(TeamRecordTest, PossessionMovesButIsNeverHeldTwice) {
    using Move = void (*)(Guest&, GuestPtr<Team>);
    const Move moves[2] = {&GiveTeamPossession, &GivePossessionToOpponent};
    // Every sequence of three moves on either team, from each starting holder.
    for (int start = 0; start < 2; ++start) {
        // Each step has four choices, two moves on two teams, so three steps give 4 x 4 x 4 = 64
        // sequences.
        for (int sequence = 0; sequence < 64; ++sequence) {
            team(start)->has_possession = 1;
            team(1 - start)->has_possession = 0;
            for (int step = 0; step < 3; ++step) {
                // Two bits per step: the low bit picks the move and the high bit the team.
                // Sequence 27 reads as codes 3, 2, 1: team 1 gives the ball away, team 1 is given
                // it, then team 0 gives it away.
                const int code = (sequence >> (2 * step)) & 3;
                moves[code & 1](guest(), team(code >> 1));
                EXPECT_EQ(team(0)->has_possession + team(1)->has_possession, 1) << start << " " << sequence;
            }
        }
    }
    team(0)->has_possession = 0;
    team(1)->has_possession = 0;
    GivePossessionToOpponent(guest(), team(0));  // without the ball: nothing happens
    EXPECT_EQ(team(1)->has_possession, 0);
}

TEST_F(TeamRecordTest, TeamFoulsCountOnlyWithoutTheBall) {
    const GuestPtr<Team> t = team(1);
    AddTeamFoul(guest(), team(0));  // in possession
    EXPECT_EQ(int32_t(team(0)->period_fouls), 0);
    // The exempt byte covers a single foul. The first call raises only the period count and clears
    // the byte, so the second call is the first to reach the penalty count.
    t->foul_exempt = 1;
    AddTeamFoul(guest(), t);
    EXPECT_EQ(int32_t(t->period_fouls), 1);
    EXPECT_EQ(int32_t(t->penalty_fouls), 0);
    EXPECT_EQ(t->foul_exempt, 0);
    AddTeamFoul(guest(), t);
    EXPECT_EQ(int32_t(t->penalty_fouls), 1);
    ResetTeamPeriodCounters(guest(), t);
    EXPECT_EQ(int32_t(t->period_fouls), 0);
    EXPECT_EQ(int32_t(t->penalty_fouls), 0);
}

TEST_F(TeamRecordTest, FoulPenaltyLimitDropsInTheLatePeriods) {
    struct Case {
        int32_t fouls, period;
        uint32_t expected;
    };
    // Five fouls are needed up to period 3 and four from period 4 on. The pairs around the change
    // are 4 fouls in period 3, which is no penalty, and 4 fouls in period 4, which is one.
    const Case cases[] = {{4, 0, 0}, {4, 3, 0}, {4, 4, 1}, {4, 5, 1}, {5, 0, 1},
                          {5, 3, 1}, {5, 4, 1}, {3, 4, 0}, {6, -1, 1}};
    for (const Case& k : cases) {
        team(1)->penalty_fouls = k.fouls;
        play_state()->period = k.period;
        EXPECT_EQ(IsTeamInFoulPenalty(guest(), team(1)), k.expected)
            << k.fouls << " fouls, period " << k.period;
    }
}

// An entry outside the roster is reported and never stored: the next team
// step would attach records from beyond the roster block.
TEST_F(TeamRecordTest, ValidateTeamEntryKeepsTheSlotsEntryWhenOutOfRange) {
    const GuestPtr<Team> t = team(0);
    ValidateTeamEntry(guest(), t, 3, 8);
    EXPECT_EQ(int32_t(t->lineup[3]), 8);
    EXPECT_EQ(t->roster_changed, 1);
    // Cleared after the accepted entry, so the final check proves that none of the refused calls
    // raised the flag again.
    t->roster_changed = 0;
    ClearReports();
    for (int32_t entry : {10, -1, 0x7fffffff}) {
        ValidateTeamEntry(guest(), t, 3, entry);
        EXPECT_EQ(int32_t(t->lineup[3]), 8) << entry;
    }
    // The slot is checked as well as the entry. A sixth line-up word would start at offset 232,
    // where the changed byte lies.
    ValidateTeamEntry(guest(), t, 5, 2);  // no such slot
    EXPECT_EQ(int32_t(t->lineup[4]), 4);
    EXPECT_EQ(int32_t(t->roster_changed), 0);
    // Three refused entries and one refused slot make four reports, one for each bad call.
    EXPECT_EQ(ReportCount(), 4u);
}

TEST_F(TeamRecordTest, RosterEntryOfAPlayingSlotDetachesItsPlayer) {
    const GuestPtr<Team> t = team(0);
    t->roster_changed = 0;
    // Entry 7 is on the bench, as the line-up holds 0 to 4, so this call stores the two records
    // and raises the flag. Entry 2 below is on court in slot 2, so its player loses the attached
    // records as well, while slot 3 keeps its own.
    SetTeamRosterEntry(guest(), t, 7, 0x1000, 0x2000);
    EXPECT_EQ(t->roster_records64[7], 0x1000u);
    EXPECT_EQ(t->roster_records28[7], 0x2000u);
    EXPECT_EQ(t->roster_changed, 1);
    SetTeamRosterEntry(guest(), t, 2, 0x3000, 0x4000);
    EXPECT_EQ(int32_t(SlotPlayer(2)->word88), 0);
    EXPECT_EQ(SlotPlayer(2)->foul_record, 0u);
    EXPECT_EQ(int32_t(SlotPlayer(2)->presentation_id), 2);
    EXPECT_NE(SlotPlayer(3)->foul_record, 0u);
}

TEST_F(TeamRecordTest, PadMovesFromTheLastHolderToTheTaker) {
    const GuestPtr<Team> t = team(0);
    HandPadToTeamPlayer(guest(), t, SlotPlayer(1), 0);
    EXPECT_EQ(int32_t(t->pad_slot[0]), 1);
    EXPECT_EQ(int32_t(SlotPlayer(1)->pad), 0);
    EXPECT_EQ(int32_t(SlotController(1)->pad), 0);
    // The pad's last holder is found through pad_slot, which still names slot 1. Both the player
    // and its controller must drop to -1, or two players would answer to pad 0.
    HandPadToTeamPlayer(guest(), t, SlotPlayer(3), 0);
    EXPECT_EQ(int32_t(t->pad_slot[0]), 3);
    EXPECT_EQ(int32_t(SlotPlayer(1)->pad), -1);
    EXPECT_EQ(int32_t(SlotController(1)->pad), -1);
    EXPECT_EQ(int32_t(SlotPlayer(3)->pad), 0);

    ClearReports();
    HandPadToTeamPlayer(guest(), t, GuestPtr<Player>(0u), 1);  // no taker: reported, nothing written
    EXPECT_EQ(ReportCount(), 1u);
    EXPECT_EQ(int32_t(t->pad_slot[1]), -1);
}

TEST_F(TeamRecordTest, WalksHandOutTheirActionCodes) {
    const GuestPtr<Team> t = team(1);
    SetTeamPlayersAction7(guest(), t);
    for (int i = 5; i < 10; ++i) EXPECT_EQ(int32_t(SlotPlayer(i)->action_code), 7);

    // Must be set before the walk, because the fake returns this address when the walk asks for
    // the slot player. Slot 8 then gets code 8 and its four teammates code 9.
    TeamLog().slot_player = SlotPlayer(8).address();
    SetTeamSlotPlayerActions(guest(), t);
    for (int i = 5; i < 10; ++i) EXPECT_EQ(int32_t(SlotPlayer(i)->action_code), i == 8 ? 8 : 9) << i;

    t->pad_count = 1;
    // A value other than 0, so the reset made by the next call can be seen.
    t->handled_phase = 5;
    SetTeamActions12And13(guest(), t);  // member 2 takes pad 1: pad 0's word is negative
    EXPECT_EQ(int32_t(t->handled_phase), 0);
    for (int i = 5; i < 10; ++i) EXPECT_EQ(int32_t(SlotPlayer(i)->action_code), i == 7 ? 12 : 13) << i;
    EXPECT_EQ(int32_t(SlotPlayer(7)->pad), 1);
    EXPECT_EQ(int32_t(t->pad_slot[1]), 7);

    SlotPlayer(6)->holds_ball = 1;
    ResetTeamPlayers(guest(), t);
    EXPECT_EQ(SlotPlayer(6)->holds_ball, 0);
    // The index counts within the team: member 3 of team 1 is slot 5 + 3 = 8. Index 5 is past the
    // last member and gives a zero address.
    EXPECT_EQ(FindTeamPlayerByMemberIndex(guest(), t, 3), SlotPlayer(8).address());
    EXPECT_EQ(FindTeamPlayerByMemberIndex(guest(), t, 5), 0u);
}

TEST_F(TeamRecordTest, NearestPlayerKeepsTheLowerSlotOnATie) {
    const GuestPtr<Team> t = team(0);
    // Squared distances from the origin are 100, 9, 9, 16 and 400, so slots 1 and 2 tie and slot 1
    // wins. If height counted, slot 1 would be at 10009 and slot 0 would win with 100.
    const float xs[5] = {10, 3, -3, 4, 20};
    for (int i = 0; i < 5; ++i) {
        Pose(i)->position[0] = xs[i];
        Pose(i)->position[1] = 0.0f;
        Pose(i)->position[2] = 100.0f * float(i);  // height takes no part
    }
    EXPECT_EQ(FindNearestTeamPlayer(guest(), t, Point(0, 0, 0)), SlotPlayer(1).address());
    ball_state()->position[0] = 19.0f;
    EXPECT_EQ(FindTeamPlayerNearestBall(guest(), t), SlotPlayer(4).address());
    // The bound is the starting best distance. From x = 50 the closest player stands at 20, a
    // squared distance of 900, so none gets under 1 and the first player is the answer.
    StoreF32(rd::kFarDistanceSquared, 1.0f);  // nobody inside the bound: the first player
    EXPECT_EQ(FindNearestTeamPlayer(guest(), t, Point(50, 0, 0)), SlotPlayer(0).address());
}

TEST_F(TeamRecordTest, AccessorsReadTheirFields) {
    const GuestPtr<Team> t = team(1);
    EXPECT_EQ(GetTeamPlayer(guest(), t, 7), SlotPlayer(7).address());
    // Team 1 takes a match slot as well as an index within the team: 7 gives slot 7, and 0 gives
    // its first player, slot 5.
    EXPECT_EQ(GetTeamPlayer(guest(), t, 0), SlotPlayer(5).address());
    ClearReports();
    EXPECT_EQ(GetTeamPlayer(guest(), t, -1), 0u);  // names no player
    EXPECT_EQ(ReportCount(), 1u);
    // Accessors named by an offset are checked against the field that lies there: word 12 is the
    // side, byte 24 the possession byte, word 16 the handled phase and word 212 the start of the
    // line-up.
    EXPECT_EQ(IsWord12Set(guest(), t), 1u);
    EXPECT_EQ(IsWord12Set(guest(), team(0)), 0u);
    EXPECT_EQ(IsByte24Clear(guest(), t), 1u);
    EXPECT_EQ(GetByte24(guest(), team(0)), 1u);
    t->pad_slot[1] = 9;
    EXPECT_EQ(GetTeamPadRosterWord(guest(), t, 1), 9);
    EXPECT_EQ(IsCountPositive(guest(), t), 0u);
    t->period_fouls = 3;
    EXPECT_EQ(GetWord120(guest(), t.address()), 3);
    SetTeamWord16To8(guest(), t);
    EXPECT_EQ(int32_t(t->handled_phase), 8);
    t->lineup[2] = 6;
    EXPECT_EQ(GetTeamWord212(guest(), t, 2), 6);
}

TEST_F(TeamRecordTest, TeamAndBallRegisterTheirImageTables) {
    Patch(sim_calls::kRegisterRecordFields, &TranslatedEntry<&TeamRecordFields>);
    const uint32_t store = Alloc(64);
    RegisterTeamRecord(guest(), team(1), GuestPtr<MatchSnapshotStore>(store));
    RegisterBallFields(guest(), ball(), GuestPtr<MatchSnapshotStore>(store));
    ASSERT_EQ(TeamLog().registrations.size(), 2u);
    const TeamRegistration& t = TeamLog().registrations[0];
    EXPECT_EQ(t.store, store);
    EXPECT_EQ(t.record, team(1).address());
    EXPECT_EQ(t.label, 0x82000e20u);
    EXPECT_EQ(t.table, 0x82291508u);
    // The expected row count is read from the image word itself, so the test follows the table's
    // length instead of repeating it.
    EXPECT_EQ(t.count, int32_t(Load32(0x8200302c)));
    EXPECT_EQ(t.size, 280u);
    const TeamRegistration& b = TeamLog().registrations[1];
    EXPECT_EQ(b.record, ball().address());
    EXPECT_EQ(b.label, 0x820017a8u);
    EXPECT_EQ(b.table, 0x822917b8u);
    EXPECT_EQ(b.count, int32_t(Load32(0x82003030)));
    EXPECT_EQ(b.size, 80u);
}

// Walks a registered field table: no gap over alignment, and the rows that
// change only on live steps (or hold host-set addresses) are not registered.
TEST_F(TeamRecordTest, FieldTablesCoverTheRecordsWithoutGaps) {
    struct Case {
        uint32_t table, count_word, size;
        std::vector<uint32_t> unregistered;
    };
    const Case cases[] = {{0x82291508, 0x8200302c, 280, {264, 268, 272}}, {0x822917b8, 0x82003030, 80, {0}}};
    for (const Case& k : cases) {
        uint32_t end = 0;
        std::vector<uint32_t> off;
        const int32_t rows = int32_t(Load32(k.count_word));
        ASSERT_GT(rows, 0);
        for (int32_t i = 0; i < rows; ++i) {
            const uint32_t row = k.table + 16 * uint32_t(i);
            const uint32_t offset = Load32(row + 4);
            // Unsigned on purpose: a row that starts before the previous one ended wraps to a huge
            // value and fails too. With end at 25, offset 28 leaves a gap of 3 and passes, while
            // offset 24 wraps to 0xffffffff.
            EXPECT_LE(offset - end, 3u) << std::hex << k.table << " row " << std::dec << i;
            // A zero in byte 12 marks a row as not registered. Offsets are collected in table
            // order, so the expected lists must be in that order as well.
            if (Load8(row + 12) == 0) off.push_back(offset);
            end = offset + Load32(row + 8);
        }
        EXPECT_LE(k.size - end, 3u);
        EXPECT_EQ(off, k.unregistered);
    }
}

}  // namespace
