#pragma once
// The team operations the match set-up needs, as far as it needs them; the
// team simulation fills in the rest.

#include <cstdint>

#include "generated/default/sim/player_record.h"
#include "generated/default/sim/team_record.h"
#include "generated/default/snapshots/snapshot_store.h"
#include "generated/default/title_function.h"

namespace title {

void InitTeam(Guest& g, GuestPtr<Team> team, int32_t side, int32_t pad_count, uint32_t match);
void SetOpposingTeam(Guest& g, GuestPtr<Team> team, GuestPtr<Team> other);
void GiveTeamPossession(Guest& g, GuestPtr<Team> team);
void SetTeamRosterEntry(Guest& g, GuestPtr<Team> team, int32_t entry, uint32_t record64, uint32_t record28);
// Gives the pad to `player`, taking it from the team mate that held it.
void HandPadToTeamPlayer(Guest& g, GuestPtr<Team> team, GuestPtr<Player> player, int32_t pad);
void RegisterTeamRecord(Guest& g, GuestPtr<Team> team, GuestPtr<MatchSnapshotStore> store);

}  // namespace title
