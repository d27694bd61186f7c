#pragma once
// Small player operations other routines build on: tests of the player's
// situation, two accessors, the clean-up of its objects, the clearing of its
// ball flag, and the count of a personal foul.

#include <cstdint>

#include "generated/default/sim/player_action.h"
#include "generated/default/sim/player_record.h"
#include "generated/default/title_function.h"

namespace title {

uint32_t TestPlayerZone(Guest& g, GuestPtr<Player> player);
// The opposing player the player marks (its index taken modulo 5), 0 for none.
uint32_t GetMarkedOpponent(Guest& g, GuestPtr<Player> player);
uint32_t IsPlayStatePhase3(Guest& g, GuestPtr<Player> player);
float GetPlayerHoldTime(Guest& g, GuestPtr<Player> player);
uint32_t TestHolderPhase3Action(Guest& g, GuestPtr<Player> player);
uint32_t IsActionCode8(Guest& g, GuestPtr<Player> player);
// The base class's destroy: points the state at the base table, frees it when
// bit 0 of `flags` is set, and gives the state back.
uint32_t DestroyActionStateBase(Guest& g, GuestPtr<PlayerActionState> state, uint32_t flags);
void ReleasePlayerObjects(Guest& g, GuestPtr<Player> player);
void ClearPlayerBallFlag(Guest& g, GuestPtr<Player> player);
void NoOpPlayerMethod(Guest& g);
// Counts a personal foul and the team foul; from the sixth on the player fouls
// out (a side stop is asked for); the overlay shows the foul unless hidden.
void AddPlayerFoul(Guest& g, GuestPtr<Player> player);

}  // namespace title
