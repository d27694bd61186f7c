/*
 * Keeps the record of one side: its players, whether it has the ball, its fouls, its roster
 * entries and its pads. InitTeam clears the link to the other side, so SetOpposingTeam must follow
 * it before a possession change can reach both records. New roster records and lineup entries are
 * stored and flagged with roster_changed, for the team step to act on. The small reads at the end
 * serve decisions made elsewhere, such as the steal attempt's test for pads.
 */
#include "generated/default/sim/team.h"

#include "generated/default/core/assert.h"
#include "generated/default/match/match_record.h"
#include "generated/default/sim/controller_data.h"
#include "generated/default/sim/player_links.h"
#include "generated/default/sim/record_data.h"
#include "generated/default/sim/sim_calls.h"
#include "generated/default/snapshots/play_state.h"

namespace title {

namespace {

namespace rd = record_data;

inline constexpr int32_t kLatePeriod = 4;
inline constexpr int32_t kLatePenaltyLimit = 4;
inline constexpr int32_t kPenaltyLimit = 5;

}  // namespace

void InitTeam(Guest&, GuestPtr<Team> team, int32_t side, int32_t pad_count, uint32_t match) {
    team->side = side;
    team->pad_count = pad_count;
    team->match = match;
    team->opponent = 0;
    team->has_possession = 0;
    team->pad_slot[0] = -1;
    team->pad_slot[1] = -1;
    team->handled_phase = -1;
    for (int i = 0; i < kTeamPlayers; ++i) {
        // Each side owns five consecutive 4-byte slot pointers, hence the 20: side 1, player 2
        // reads offset 28, which is slot 7. An empty slot leaves a 0 player, which walks over the
        // players must skip.
        const uint32_t slot = Load32(kTitleAppSlotPointers + 20 * uint32_t(side) + 4 * i);
        team->players[i] = slot ? uint32_t(GuestPtr<PlayerSlot>(slot)->player) : 0;
        team->lineup[i] = i;
    }
    team->period_fouls = 0;
    team->penalty_fouls = 0;
    team->foul_exempt = 0;
    team->roster_changed = 0;
    team->counter236 = 0;
    team->setup_started = 0;
    team->setup_variant = 0;
    team->team_play = 0;
    team->setup_toggle = 0;
    team->play_bucket = 0;
    team->defence = 0;
    for (auto& counter : team->cue_counters) counter = 0;
    team->flag276 = 0;
    team->setup_timer = LoadF32(controller_data::kFloatOrigin);
}
TITLE_FUNCTION(0x8209a108, InitTeam);

void SetOpposingTeam(Guest&, GuestPtr<Team> team, GuestPtr<Team> other) { team->opponent = other.address(); }
TITLE_FUNCTION(0x8209a288, SetOpposingTeam);

void RegisterTeamRecord(Guest& g, GuestPtr<Team> team, GuestPtr<MatchSnapshotStore> store) {
    sim_calls::RegisterRecordFields(g, store.address(), team.address(), rd::kTeamLabel, rd::kTeamFieldTable,
                                    rd::kTeamFieldCount, sizeof(Team));
}
TITLE_FUNCTION(0x8209a3e0, RegisterTeamRecord);

// A side that already has the ball returns at once, without looking at the other's flag. Without
// an opponent only this record changes.
void GiveTeamPossession(Guest&, GuestPtr<Team> team) {
    if (team->has_possession) return;
    team->has_possession = 1;
    const GuestPtr<Team> other(team->opponent);
    if (other && other->has_possession) other->has_possession = 0;
}
TITLE_FUNCTION(0x8209a290, GiveTeamPossession);

// Acts only for the side that has the ball, so a second call does not swing possession back. While
// neither side has the ball it leaves both flags at 0.
void GivePossessionToOpponent(Guest&, GuestPtr<Team> team) {
    if (!team->has_possession) return;
    team->has_possession = 0;
    const GuestPtr<Team> other(team->opponent);
    if (other && !other->has_possession) other->has_possession = 1;
}
TITLE_FUNCTION(0x8209a2c8, GivePossessionToOpponent);

// A foul by the side in possession is not counted. An exemption covers a single foul: from zero
// counts with foul_exempt set, two fouls give period_fouls 2 and penalty_fouls 1.
void AddTeamFoul(Guest&, GuestPtr<Team> team) {
    if (team->has_possession) return;
    team->period_fouls = int32_t(team->period_fouls) + 1;
    if (team->foul_exempt) {
        team->foul_exempt = 0;
    } else {
        team->penalty_fouls = int32_t(team->penalty_fouls) + 1;
    }
}
TITLE_FUNCTION(0x8209aa00, AddTeamFoul);

// The limit is 5 fouls before period 4 and 4 from then on, so a count of 4 is a penalty only late.
// Without a match or play state the period counts as 0 and the limit is 5.
uint32_t IsTeamInFoulPenalty(Guest&, GuestPtr<Team> team) {
    const GuestPtr<Match> match(team->match);
    const GuestPtr<PlayState> play_state(match ? uint32_t(match->play_state) : 0u);
    const int32_t period = play_state ? int32_t(play_state->period) : 0;
    const int32_t limit = period >= kLatePeriod ? kLatePenaltyLimit : kPenaltyLimit;
    return int32_t(team->penalty_fouls) >= limit ? 1 : 0;
}
TITLE_FUNCTION(0x8209aa40, IsTeamInFoulPenalty);

// An exemption not yet used ends here too.
void ResetTeamPeriodCounters(Guest&, GuestPtr<Team> team) {
    team->period_fouls = 0;
    team->penalty_fouls = 0;
    team->foul_exempt = 0;
}
TITLE_FUNCTION(0x8209a910, ResetTeamPeriodCounters);

// Entries 0 to 9 are accepted, but only 0 to 4 can also have a player to detach; the others are
// just stored.
void SetTeamRosterEntry(Guest& g, GuestPtr<Team> team, int32_t entry, uint32_t record64, uint32_t record28) {
    if (entry < 0 || entry >= kTeamRosterEntries) {
        AssertMsg(g, 0, rd::kTeamEntryMessage, entry);
        return;
    }
    team->roster_records64[entry] = record64;
    team->roster_records28[entry] = record28;
    // The player of that slot loses its records until the team step attaches the new ones.
    if (entry < kTeamPlayers) {
        if (const uint32_t player = team->players[entry])
            AttachRosterRecords(g, GuestPtr<Player>(player), 0, 0, entry);
    }
    team->roster_changed = 1;
}
TITLE_FUNCTION(0x8209ac28, SetTeamRosterEntry);

// Both arguments are tested before the return, so a call with two bad values reports each of them.
void ValidateTeamEntry(Guest& g, GuestPtr<Team> team, int32_t slot, int32_t entry) {
    const bool entry_ok = entry >= 0 && entry < kTeamRosterEntries;
    AssertMsg(g, entry_ok ? 1 : 0, rd::kTeamEntryMessage, entry);
    const bool slot_ok = slot >= 0 && slot < kTeamPlayers;
    AssertMsg(g, slot_ok ? 1 : 0, rd::kTeamSlotMessage, slot);
    // Stored, an entry outside the roster would make the next team step attach
    // records from beyond the roster block: the slot keeps the entry it has.
    if (!entry_ok || !slot_ok) return;
    team->lineup[slot] = entry;
    team->roster_changed = 1;
}
TITLE_FUNCTION(0x8209add0, ValidateTeamEntry);

// The old holder is released before the new one is assigned, and without a taker he keeps the pad.
// Only this team's players are searched.
void HandPadToTeamPlayer(Guest& g, GuestPtr<Team> team, GuestPtr<Player> player, int32_t pad) {
    if (!player) {
        AssertMsgValue(g, 0, rd::kNoPadTakerMessage, pad);
        return;
    }
    uint32_t holder = 0;
    for (const auto& member : team->players) {
        if (member != 0 && int32_t(GuestPtr<Player>(member)->pad) == pad) holder = member;
    }
    if (holder) ReleasePlayerPad(g, GuestPtr<Player>(holder));
    // The test keeps a pad number other than 0 or 1 from writing outside pad_slot; the player is
    // still assigned it below.
    if (pad == 0 || pad == 1) team->pad_slot[pad] = player->slot_index;
    sim_calls::AssignPlayerPad(g, player.address(), pad);
}
TITLE_FUNCTION(0x8209a1e8, HandPadToTeamPlayer);

uint32_t IsCountPositive(Guest&, GuestPtr<Team> team) { return int32_t(team->pad_count) > 0 ? 1 : 0; }
TITLE_FUNCTION(0x8209a1d0, IsCountPositive);

// The pad is used as given, so the caller must keep it in range: pad 1 reads the word at +8.
int32_t GetTeamPadRosterWord(Guest&, GuestPtr<Team> team, int32_t pad) {
    return int32_t(Load32(team.address() + 4 + 4 * uint32_t(pad)));
}
TITLE_FUNCTION(0x8209ac18, GetTeamPadRosterWord);

uint32_t IsWord12Set(Guest&, GuestPtr<Team> team) { return int32_t(team->side) != 0 ? 1 : 0; }
TITLE_FUNCTION(0x8209a268, IsWord12Set);

void SetTeamWord16To8(Guest&, GuestPtr<Team> team) { team->handled_phase = 8; }
TITLE_FUNCTION(0x8209a278, SetTeamWord16To8);

uint32_t GetByte24(Guest&, GuestPtr<Team> team) { return team->has_possession; }
TITLE_FUNCTION(0x8209a410, GetByte24);

uint32_t IsByte24Clear(Guest&, GuestPtr<Team> team) { return team->has_possession == 0 ? 1 : 0; }
TITLE_FUNCTION(0x8209a418, IsByte24Clear);

// One body serves the team's word +120 and the match's.
int32_t GetWord120(Guest&, uint32_t record) { return int32_t(Load32(record + 120)); }
TITLE_FUNCTION(0x8209aa98, GetWord120);

uint32_t GetTeamPlayer(Guest& g, GuestPtr<Team> team, int32_t index) {
    // Index 7 names player 2. An index of -3 is reported and gives 0, while -5 has remainder 0 and
    // gives the first player.
    const int32_t member = index % kTeamPlayers;
    // A negative index leaves a negative remainder, which names no player.
    if (member < 0) {
        AssertMsg(g, 0, rd::kTeamIndexMessage, index);
        return 0;
    }
    return team->players[member];
}
TITLE_FUNCTION(0x8209abf8, GetTeamPlayer);

// The slot is used as given here too: slot 2 reads the word at +220.
int32_t GetTeamWord212(Guest&, GuestPtr<Team> team, int32_t slot) {
    return int32_t(Load32(team.address() + 212 + 4 * uint32_t(slot)));
}
TITLE_FUNCTION(0x8209adc0, GetTeamWord212);

}  // namespace title
