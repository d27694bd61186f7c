#pragma once
// The team record's operations: set-up and registration, possession, team
// fouls, roster entries and pads, the walks over its five players, the
// nearest-player search and the small accessors.

#include <cstdint>

#include "generated/default/sim/player_record.h"
#include "generated/default/sim/team_record.h"
#include "generated/default/snapshots/snapshot_store.h"
#include "generated/default/title_function.h"

namespace title {

void InitTeam(Guest& g, GuestPtr<Team> team, int32_t side, int32_t pad_count, uint32_t match);
void SetOpposingTeam(Guest& g, GuestPtr<Team> team, GuestPtr<Team> other);
void RegisterTeamRecord(Guest& g, GuestPtr<Team> team, GuestPtr<MatchSnapshotStore> store);

// At most one side holds the ball: each moves possession, never duplicates it.
void GiveTeamPossession(Guest& g, GuestPtr<Team> team);
void GivePossessionToOpponent(Guest& g, GuestPtr<Team> team);

// Counts a foul of the side without the ball.
void AddTeamFoul(Guest& g, GuestPtr<Team> team);
uint32_t IsTeamInFoulPenalty(Guest& g, GuestPtr<Team> team);
void ResetTeamPeriodCounters(Guest& g, GuestPtr<Team> team);

void SetTeamRosterEntry(Guest& g, GuestPtr<Team> team, int32_t entry, uint32_t record64, uint32_t record28);
// Puts roster entry `entry` (0..9) in player slot `slot` (0..4); anything else
// is reported and the slot keeps its entry.
void ValidateTeamEntry(Guest& g, GuestPtr<Team> team, int32_t slot, int32_t entry);
// Gives the pad to `player`, taking it from the team mate that held it.
void HandPadToTeamPlayer(Guest& g, GuestPtr<Team> team, GuestPtr<Player> player, int32_t pad);

void ResetTeamPlayers(Guest& g, GuestPtr<Team> team);
void SetTeamPlayersAction7(Guest& g, GuestPtr<Team> team);
void SetTeamSlotPlayerActions(Guest& g, GuestPtr<Team> team);
void SetTeamActions12And13(Guest& g, GuestPtr<Team> team);
uint32_t FindTeamPlayerByMemberIndex(Guest& g, GuestPtr<Team> team, int32_t member);
// The player nearest the point on the court plane; ties keep the lower slot,
// and with nobody inside the far bound it is the first player.
uint32_t FindNearestTeamPlayer(Guest& g, GuestPtr<Team> team, GuestPtr<be<float>> point);
uint32_t FindTeamPlayerNearestBall(Guest& g, GuestPtr<Team> team);

uint32_t IsCountPositive(Guest& g, GuestPtr<Team> team);
int32_t GetTeamPadRosterWord(Guest& g, GuestPtr<Team> team, int32_t pad);
uint32_t IsWord12Set(Guest& g, GuestPtr<Team> team);
void SetTeamWord16To8(Guest& g, GuestPtr<Team> team);
uint32_t GetByte24(Guest& g, GuestPtr<Team> team);
uint32_t IsByte24Clear(Guest& g, GuestPtr<Team> team);
int32_t GetWord120(Guest& g, uint32_t record);
// The player at index modulo 5.
uint32_t GetTeamPlayer(Guest& g, GuestPtr<Team> team, int32_t index);
int32_t GetTeamWord212(Guest& g, GuestPtr<Team> team, int32_t slot);

// Counts the team's players within `radius` of the segment from A to B (ends
// included, the radius itself not) and lists them when `list` is not 0.
int32_t CollectPlayersNearSegment(Guest& g, GuestPtr<Team> team, uint32_t list, GuestPtr<be<float>> a,
                                  GuestPtr<be<float>> b, float radius);

}  // namespace title
