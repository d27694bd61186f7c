#pragma once
// The player slots' registration and the per-player operations the match
// set-up and the player simulation call.

#include <cstdint>

#include "generated/default/match/match_record.h"
#include "generated/default/sim/player_record.h"
#include "generated/default/sim/team_record.h"
#include "generated/default/snapshots/snapshot_store.h"
#include "generated/default/title_function.h"

namespace title {

inline constexpr uint32_t kPlayerSize = 192;
inline constexpr uint32_t kPlayerControllerSize = 388;
inline constexpr uint32_t kPlayerSlotStateSize = 60;

void RegisterPlayerSlot(Guest& g, GuestPtr<PlayerSlot> slot, GuestPtr<MatchSnapshotStore> store);
void RegisterSlotState(Guest& g, GuestPtr<PlayerSlotState> state, int32_t slot_index,
                       GuestPtr<MatchSnapshotStore> store);

// Takes the slot's state as the player's position and gives the player a
// controller (0 when its allocation failed).
GuestPtr<Player> ConstructPlayer(Guest& g, GuestPtr<Player> player, GuestPtr<PlayerSlot> slot);
void ConstructPlayerController(Guest& g, GuestPtr<PlayerController> controller, GuestPtr<PlayerSlot> slot);
// Sets the player up for a new match; `index` carries the slot's own index and is not read.
void InitPlayer(Guest& g, GuestPtr<Player> player, GuestPtr<PlayerSlot> slot, int32_t index,
                GuestPtr<Team> team);

void SetPlayerPad(Guest& g, GuestPtr<Player> player, int32_t pad);
int32_t GetPadIndex(Guest& g, GuestPtr<Player> player);
uint32_t IsPadControlled(Guest& g, GuestPtr<Player> player);
void ControllerResetFromPlayer(Guest& g, GuestPtr<Player> player);
void ThinkPlayer(Guest& g, GuestPtr<Player> player);
// Gives the pad to the player, taking it from the team mate that held it.
void AssignPadToPlayer(Guest& g, GuestPtr<Player> player, int32_t pad);

// Scales (x, y) of a court-plane direction to unit length and zeroes the
// height; a direction of zero planar length is reported and becomes all zero.
void NormalizeFlatVector(Guest& g, GuestPtr<be<float>> v);
uint32_t AlwaysTrue(Guest& g);

}  // namespace title
