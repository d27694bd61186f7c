#pragma once
// The one-state setters of the controller and the tests and accessors that
// read its state word, countdowns, selected move and facing.

#include <cstdint>

#include "generated/default/sim/player_record.h"
#include "generated/default/title_function.h"

namespace title {

void SetControllerState1(Guest& g, GuestPtr<PlayerController> controller);
void SetControllerState3(Guest& g, GuestPtr<PlayerController> controller);
// Does nothing in state 10.
void EnterControllerState4(Guest& g, GuestPtr<PlayerController> controller);
void SetControllerState8(Guest& g, GuestPtr<PlayerController> controller);
void EnterControllerState13(Guest& g, GuestPtr<PlayerController> controller);
// Leaves the action flag alone.
void SetControllerState15(Guest& g, GuestPtr<PlayerController> controller);

uint32_t IsControllerStateWord5(Guest& g, GuestPtr<PlayerController> controller);
uint32_t IsControllerState3WithBall(Guest& g, GuestPtr<PlayerController> controller);
uint32_t IsControllerState3Expired(Guest& g, GuestPtr<PlayerController> controller);
uint32_t IsControllerActionTimed(Guest& g, GuestPtr<PlayerController> controller);
uint32_t IsControllerFloat180Positive(Guest& g, GuestPtr<PlayerController> controller);
uint32_t IsControllerFloat272Positive(Guest& g, GuestPtr<PlayerController> controller);
uint32_t IsControllerMoveInLastPart(Guest& g, GuestPtr<PlayerController> controller);
uint32_t IsControllerMoveKind0(Guest& g, GuestPtr<PlayerController> controller);
uint32_t IsControllerMoveKind1To3(Guest& g, GuestPtr<PlayerController> controller);
uint32_t GetControllerByte302(Guest& g, GuestPtr<PlayerController> controller);
// The Player of the marked opponent's slot; 0 when the slot index is outside 0..9.
uint32_t GetControllerSlotPlayer(Guest& g, GuestPtr<PlayerController> controller);
uint32_t IsPlayerRatedAbove(Guest& g, GuestPtr<Player> a, GuestPtr<Player> b);
int32_t GetControllerFacingSector(Guest& g, GuestPtr<PlayerController> controller);
float GetSectorAngle(Guest& g, GuestPtr<be<int32_t>> sector);
float ComputeControllerHeight(Guest& g, GuestPtr<PlayerController> controller, GuestPtr<be<float>> position);

// The rating of a player by its roster record's class; an unknown class rates 0.
int32_t PlayerRating(Guest& g, GuestPtr<Player> player);

}  // namespace title
