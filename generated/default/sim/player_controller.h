#pragma once
// The player controller record: its reset, placement, target setters,
// snapshot registration, and the small accessors and tests other routines call.

#include <cstdint>

#include "generated/default/sim/player_record.h"
#include "generated/default/snapshots/snapshot_store.h"
#include "generated/default/title_function.h"

namespace title {

// Stores the reset values (state 1, countdowns at the origin, indices -1);
// pointers, target, roster, slot, owner, ball and facing fields are kept.
void ResetController(Guest& g, GuestPtr<PlayerController> controller);
// Places the player at the three floats at `position` at once: target and next pose.
void SetControllerPosition(Guest& g, GuestPtr<PlayerController> controller, GuestPtr<be<float>> position);
void SetControllerTarget(Guest& g, GuestPtr<PlayerController> controller, GuestPtr<be<float>> point);
void SetControllerTargetFlagged(Guest& g, GuestPtr<PlayerController> controller, GuestPtr<be<float>> point);
void UpdatePlayerController(Guest& g, GuestPtr<PlayerController> controller);
// Registers the player, then its controller.
void RegisterPlayerRecord(Guest& g, GuestPtr<Player> player, GuestPtr<MatchSnapshotStore> store);
// `label_word`: the number in the record's label (the player's slot index).
void RegisterControllerRecord(Guest& g, GuestPtr<PlayerController> controller,
                              GuestPtr<MatchSnapshotStore> store, int32_t label_word);

void SetControllerRosterClass(Guest& g, GuestPtr<PlayerController> controller, int32_t roster_class);
void SetControllerRosterWord(Guest& g, GuestPtr<PlayerController> controller, uint32_t word);
void SetControllerBallFlag(Guest& g, GuestPtr<PlayerController> controller, uint32_t flag);
void SetControllerByte300(Guest& g, GuestPtr<PlayerController> controller);
uint32_t GetControllerByte53(Guest& g, GuestPtr<PlayerController> controller);
void GetControllerDirection(Guest& g, GuestPtr<be<float>> out, GuestPtr<PlayerController> controller);
uint32_t IsControllerStateWord2(Guest& g, GuestPtr<PlayerController> controller);
uint32_t IsControllerStateWord11(Guest& g, GuestPtr<PlayerController> controller);
uint32_t IsControllerSprinting(Guest& g, GuestPtr<PlayerController> controller);
uint32_t IsControllerStateTimerPositive(Guest& g, GuestPtr<PlayerController> controller);
float GetControllerStateTimer(Guest& g, GuestPtr<PlayerController> controller);
float GetControllerStateFactor(Guest& g, GuestPtr<PlayerController> controller);
uint32_t IsControllerOffFloor(Guest& g, GuestPtr<PlayerController> controller);
uint32_t HasControllerReachedTarget(Guest& g, GuestPtr<PlayerController> controller);
int32_t GetMatchWord120(Guest& g);

}  // namespace title
