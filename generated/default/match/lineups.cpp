/*
 * Prepares and applies lineup changes, keeps the energy words of the roster records and tracks the
 * selected player. BuildSideRosterList compares a proposed lineup with the team's current one and
 * leaves the new lineup, the change count and the incoming and outgoing lists in the match. The
 * indexed getters read those lists, and ApplyLineups later hands the stored lineups to both teams.
 * The energy passes work on 20 shared records, ten for each side. Selection is a slot, a pad and
 * an active flag, which the setters write together.
 */
#include "generated/default/match/lineups.h"

#include <string>

#include "generated/default/core/assert.h"
#include "generated/default/match/match_calls.h"
#include "generated/default/match/match_data.h"
#include "generated/default/match/match_event_calls.h"
#include "generated/default/match/match_events_data.h"
#include "generated/default/match/match_log.h"
#include "generated/default/snapshots/random_generator.h"

namespace title {
namespace {

using namespace match_events_data;
namespace calls = match_event_calls;

constexpr int kLineupLength = 5;
constexpr int kRosterPlayers = 10;

// Any side other than 0 gives team1.
uint32_t LineupTeam(GuestPtr<Match> match, int32_t side) { return side == 0 ? match->team0 : match->team1; }

// Each side owns five 4-byte words, and side 1 follows side 0 directly: side 1, entry 2 lies 20 +
// 8 = 28 bytes past the side 0 field. Moving the paired Match fields apart would break this.
uint32_t SideList(GuestPtr<Match> match, uint32_t side0_offset, int32_t side) {
    return match.address() + side0_offset + uint32_t(side) * 4 * kLineupLength;
}

bool LineupContains(const int32_t (&values)[kLineupLength], int32_t value) {
    for (int32_t v : values)
        if (v == value) return true;
    return false;
}

// The selected slot's team, with the checks every selection read makes.
uint32_t SelectedTeam(Guest& g, GuestPtr<Match> match) {
    Assert(g, match->selection_active);
    Assert(g, int32_t(match->selected_slot) >= 0 ? 1 : 0);
    // Slots 0 to 4 belong to team0 and 5 to 9 to team1: slot 7 gives 7 / 5 = 1 and position 7 % 5
    // = 2. A slot of -1 divides to 0 and so still yields team0, which is why callers need their
    // own test for a negative slot.
    return LineupTeam(match, int32_t(match->selected_slot) / kLineupLength);
}

uint32_t RosterRecord(Guest& g, int32_t index) { return match_calls::GetSharedRecord28(g, index); }

}  // namespace

// Both lineups are copied to host arrays before anything is stored, so the comparison never sees a
// half-written list. With 0 1 2 3 4 on court and 0 1 2 5 6 proposed, 5 and 6 enter, 3 and 4 leave,
// and the lists pair 5 with 3 and 6 with 4.
void BuildSideRosterList(Guest& g, GuestPtr<Match> match, int32_t side, GuestPtr<be<int32_t>> lineup) {
    const uint32_t team = LineupTeam(match, side);
    int32_t current[kLineupLength];
    int32_t proposed[kLineupLength];
    for (int i = 0; i < kLineupLength; ++i) {
        current[i] = calls::GetTeamWord212(g, team, i);
        proposed[i] = lineup[uint32_t(i)];
    }
    int32_t entering[kLineupLength];
    int32_t leaving[kLineupLength];
    int entering_count = 0;
    int leaving_count = 0;
    for (int i = 0; i < kLineupLength; ++i) {
        if (!LineupContains(current, proposed[i])) entering[entering_count++] = proposed[i];
        if (!LineupContains(proposed, current[i])) leaving[leaving_count++] = current[i];
    }
    // A player named twice can make the counts differ: 0 0 1 2 5 against 0 1 2 3 4 gives one
    // entering and two leaving.
    AssertMsg(g, entering_count == leaving_count ? 1 : 0, kUnequalLineupMessage);

    // Stored ahead of the test for no changes, so a lineup that only reorders the same five
    // players is still kept.
    const uint32_t new_lineup = SideList(match, offsetof(Match, lineup0), side);
    for (int i = 0; i < kLineupLength; ++i) Store32(new_lineup + 4 * uint32_t(i), uint32_t(proposed[i]));

    const uint32_t count_word =
        match.address() + uint32_t(offsetof(Match, lineup_change_count0)) + 4 * uint32_t(side);
    if (entering_count == 0) {
        Store32(count_word, 0);
        // The pending flag covers both sides, so it falls only when the other side has no change
        // waiting either.
        if (match->lineup_change_count0 == 0 && match->lineup_change_count1 == 0)
            match->lineup_change_pending = 0;
        return;
    }
    Store32(count_word, uint32_t(leaving_count));
    // With unequal counts (already reported) the lists past the shorter one
    // name nobody rather than a stale roster index.
    const uint32_t incoming = SideList(match, offsetof(Match, incoming0), side);
    const uint32_t outgoing = SideList(match, offsetof(Match, outgoing0), side);
    for (int k = 0; k < leaving_count; ++k) {
        Store32(incoming + 4 * uint32_t(k), uint32_t(k < entering_count ? entering[k] : -1));
        Store32(outgoing + 4 * uint32_t(k), uint32_t(leaving[k]));
    }
    match->lineup_change_pending = 1;
    const uint32_t ui = calls::GetUiManager(g);
    // The ui object has one word per side from 356 and one byte per side from 364. The byte is
    // cleared only while that side's word is zero.
    if (Load32(ui + 356 + 4 * uint32_t(side)) == 0) Store8(ui + 364 + uint32_t(side), 0);
}
TITLE_FUNCTION(0x82092908, BuildSideRosterList);

void ApplyLineups(Guest& g, GuestPtr<Match> match) {
    AssertMsg(g, match->lineup_change_pending, kNoPendingLineupMessage);
    // All five positions of both sides are passed on, changed or not, so both stored lineups must
    // be filled in before this runs. The UI refresh comes after the teams have been handled.
    for (int i = 0; i < kLineupLength; ++i) {
        calls::ValidateTeamEntry(g, match->team0, i, match->lineup0[i]);
        calls::ValidateTeamEntry(g, match->team1, i, match->lineup1[i]);
    }
    Store8(kTitleAppAddress + 4, 0);
    Store8(kTitleAppAddress + 0x1c, 0);
    calls::RefreshMatchUiData(g, calls::GetUiManager(g));
    std::string on_court;
    for (int side = 0; side < 2; ++side) {
        on_court += side == 0 ? "lineups on court: side 0" : ", side 1";
        for (int i = 0; i < kLineupLength; ++i)
            on_court += " " + std::to_string(int32_t(side == 0 ? match->lineup0[i] : match->lineup1[i]));
    }
    LogMatchMoment(match, on_court);
}
TITLE_FUNCTION(0x82092ad8, ApplyLineups);

// Gives the number of valid entries in the incoming and outgoing lists. Entries from that index on
// are left over from earlier changes, since a build writes only as many as leave.
int32_t GetWordAt324Indexed(Guest&, GuestPtr<Match> match, int32_t side) {
    return int32_t(
        Load32(match.address() + uint32_t(offsetof(Match, lineup_change_count0)) + 4 * uint32_t(side)));
}
TITLE_FUNCTION(0x82092b58, GetWordAt324Indexed);

// There is no bounds check: k must be below the side's change count. The answer is -1 where a
// leaving player has no counterpart.
int32_t GetIncomingSlot(Guest&, GuestPtr<Match> match, int32_t side, int32_t k) {
    return int32_t(Load32(SideList(match, offsetof(Match, incoming0), side) + 4 * uint32_t(k)));
}
TITLE_FUNCTION(0x82092b68, GetIncomingSlot);

// Reads the outgoing list; the same k in GetIncomingSlot names the replacement.
int32_t GetTeamPlayerWord(Guest&, GuestPtr<Match> match, int32_t side, int32_t k) {
    return int32_t(Load32(SideList(match, offsetof(Match, outgoing0), side) + 4 * uint32_t(k)));
}
TITLE_FUNCTION(0x82092b80, GetTeamPlayerWord);

void ResetRosterRecordFloats(Guest& g, GuestPtr<Match>) {
    // The float is loaded and stored as a raw word, so its bits reach both energy words without
    // conversion.
    const uint32_t full = Load32(match_data::kFloatOne);
    for (int32_t i = 0; i < 2 * kRosterPlayers; ++i) {
        const uint32_t record = RosterRecord(g, i);
        Store32(record + 4, full);
        Store32(record + 0, full);
    }
}
TITLE_FUNCTION(0x82092ba8, ResetRosterRecordFloats);

void CommitRosterEnergy(Guest& g, GuestPtr<Match>) {
    for (int32_t i = 0; i < 2 * kRosterPlayers; ++i) {
        const uint32_t record = RosterRecord(g, i);
        // The word at +4 is the running energy and +0 the committed copy; this pass makes them
        // equal for all 20 records.
        Store32(record + 0, Load32(record + 4));
    }
}
TITLE_FUNCTION(0x82092c08, CommitRosterEnergy);

// Adds one step of bench time and recovery per call, so calling it twice in a step would double
// both. Players on court only have their bench time at +8 put back to rest; their energy is left
// alone.
void RecoverBenchEnergy(Guest& g, GuestPtr<Match> match) {
    const float rest = LoadF32(match_data::kTimerRest);
    const float step = LoadF32(match_data::kStepLength);
    const float recovery = LoadF32(kBenchRecovery);
    const float full = LoadF32(match_data::kFloatOne);
    for (int32_t side = 0; side < 2; ++side) {
        const GuestPtr<Team> team(LineupTeam(match, side));
        for (int32_t s = 0; s < kRosterPlayers; ++s) {
            const uint32_t record = RosterRecord(g, kRosterPlayers * side + s);
            bool on_court = false;
            // Lineup entries are numbered 0 to 9 within the team, while records run across both
            // sides: entry 3 of side 1 is record 13.
            for (int i = 0; i < kLineupLength; ++i) on_court = on_court || int32_t(team->lineup[i]) == s;
            if (on_court) {
                StoreF32(record + 8, rest);
                continue;
            }
            StoreF32(record + 8, float(LoadF32(record + 8) + step));
            float energy = float(LoadF32(record + 4) + recovery);
            // The cap comes before both stores, so neither energy word exceeds full.
            if (energy > full) energy = full;
            StoreF32(record + 4, energy);
            StoreF32(record + 0, energy);
        }
    }
}
TITLE_FUNCTION(0x82092c60, RecoverBenchEnergy);

uint32_t IsSelectionActive(Guest&, GuestPtr<Match> match) { return match->selection_active; }
TITLE_FUNCTION(0x820927a8, IsSelectionActive);

uint32_t GetSelectedPlayer(Guest& g, GuestPtr<Match> match) {
    const uint32_t team = SelectedTeam(g, match);
    const int32_t slot = match->selected_slot;
    // Both checks have reported; position -1 would read a word that is no player.
    if (slot < 0) return 0;
    return calls::GetTeamPlayer(g, team, slot % kLineupLength);
}
TITLE_FUNCTION(0x820927b0, GetSelectedPlayer);

void ClearSelection(Guest&, GuestPtr<Match> match) {
    // The -1 makes the slot check in SelectedTeam report if a selection is read after clearing.
    match->selected_slot = -1;
    match->selection_active = 0;
    match->selected_pad = -1;
}
TITLE_FUNCTION(0x82092818, ClearSelection);

// The player is read at once, so it must be valid. Its slot index has to count across both teams,
// 0 to 9, for the later division to find the right team.
void SetSelection(Guest&, GuestPtr<Match> match, GuestPtr<Player> player, int32_t pad) {
    match->selection_active = 1;
    match->selected_slot = player->slot_index;
    match->selected_pad = pad;
}
TITLE_FUNCTION(0x82092830, SetSelection);

// Searches the selected slot's team for the player whose pad equals the stored one, who need not
// be the selected player. Empty positions are skipped, the first match wins, and 0 means none.
uint32_t FindSelectedPadPlayer(Guest& g, GuestPtr<Match> match) {
    const uint32_t team = SelectedTeam(g, match);
    for (int32_t i = 0; i < kLineupLength; ++i) {
        const uint32_t player = calls::GetTeamPlayer(g, team, i);
        if (player != 0 && int32_t(GuestPtr<Player>(player)->pad) == int32_t(match->selected_pad))
            return player;
    }
    return 0;
}
TITLE_FUNCTION(0x82092880, FindSelectedPadPlayer);

uint32_t PickRandomPlayer(Guest& g) {
    // The remainder picks one of ten slot pointers: a draw of 27 gives 7, the pointer 28 bytes
    // into the table.
    const uint32_t r = calls::NextRandom(g, kMatchRandomState) % kRosterPlayers;
    const GuestPtr<PlayerSlot> slot(Load32(kTitleAppSlotPointers + 4 * r));
    return slot->player;
}
TITLE_FUNCTION(0x82091090, PickRandomPlayer);

// The chosen member indexes the application's slot table directly, without a team offset or a
// range check.
uint32_t GetTeamSlotPlayer(Guest&, GuestPtr<Team> team) {
    const GuestPtr<PlayerSlot> slot(
        Load32(kTitleAppSlotPointers + 4 * uint32_t(int32_t(team->chosen_member))));
    return slot->player;
}
TITLE_FUNCTION(0x82090518, GetTeamSlotPlayer);

}  // namespace title
