/*
 * Declares functions that work on records in guest memory: they take guest pointers and hand
 * players back as plain 32-bit guest addresses, which a caller has to wrap again before using
 * their fields. The selection is kept in the Match as selectedSlot, selectedPad and
 * selectionActive, which are registered for snapshots, so a restore brings it back together with
 * the lineups.
 */
#pragma once
// Lineups, the selection of one on-court player by a pad, and the roster
// players' energy records.

#include <cstdint>

#include "generated/default/match/match_record.h"
#include "generated/default/sim/player_record.h"
#include "generated/default/sim/team_record.h"

namespace title {

void BuildSideRosterList(Guest& g, GuestPtr<Match> match, int32_t side, GuestPtr<be<int32_t>> lineup);
void ApplyLineups(Guest& g, GuestPtr<Match> match);
// The Match keeps lineupChangeCount0 at +324 and lineupChangeCount1 at +328.
int32_t GetWordAt324Indexed(Guest& g, GuestPtr<Match> match, int32_t side);
int32_t GetIncomingSlot(Guest& g, GuestPtr<Match> match, int32_t side, int32_t k);
int32_t GetTeamPlayerWord(Guest& g, GuestPtr<Match> match, int32_t side, int32_t k);
void ResetRosterRecordFloats(Guest& g, GuestPtr<Match> match);
void CommitRosterEnergy(Guest& g, GuestPtr<Match> match);
void RecoverBenchEnergy(Guest& g, GuestPtr<Match> match);
uint32_t IsSelectionActive(Guest& g, GuestPtr<Match> match);
uint32_t GetSelectedPlayer(Guest& g, GuestPtr<Match> match);
void ClearSelection(Guest& g, GuestPtr<Match> match);
void SetSelection(Guest& g, GuestPtr<Match> match, GuestPtr<Player> player, int32_t pad);
uint32_t FindSelectedPadPlayer(Guest& g, GuestPtr<Match> match);
uint32_t PickRandomPlayer(Guest& g);
uint32_t GetTeamSlotPlayer(Guest& g, GuestPtr<Team> team);

}  // namespace title
