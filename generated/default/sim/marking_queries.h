#pragma once
// Three player queries the marking and the reaction ask about the player and
// its controller. Each reads only.

#include <cstdint>

#include "generated/default/sim/player_record.h"
#include "generated/default/title_function.h"

namespace title {

// The controller is in state 6 with its first state countdown running, or in
// state 8 with its second one running.
uint32_t IsControllerInTimedState(Guest& g, GuestPtr<Player> player);
// The controller holds the ball while a move is under way.
uint32_t IsControllerHeldInMotion(Guest& g, GuestPtr<Player> player);
// The player's hold time, the measure the reaction compares in live play.
float GetPlayerMeasure(Guest& g, GuestPtr<Player> player);

}  // namespace title
