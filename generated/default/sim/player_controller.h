#pragma once
// The controller and player operations the match set-up needs, as far as it
// needs them; the player simulation fills in the rest.

#include <cstdint>

#include "generated/default/sim/player_record.h"
#include "generated/default/snapshots/snapshot_store.h"
#include "generated/default/title_function.h"

namespace title {

void InitController(Guest& g, GuestPtr<PlayerController> controller, uint32_t slot);
void ResetController(Guest& g, GuestPtr<PlayerController> controller);
void SetControllerPosition(Guest& g, GuestPtr<PlayerController> controller, GuestPtr<be<float>> position);
void UpdatePlayerController(Guest& g, GuestPtr<PlayerController> controller);
// Registers the player, then its controller.
void RegisterPlayerRecord(Guest& g, GuestPtr<Player> player, GuestPtr<MatchSnapshotStore> store);
void RegisterControllerRecord(Guest& g, GuestPtr<PlayerController> controller,
                              GuestPtr<MatchSnapshotStore> store);

}  // namespace title
