#pragma once
// The computer-controlled ball handler: the action state that, step by step,
// waits out a busy controller, counts its hold, pass and routine timers,
// releases a planned shot, passes to the best-rated teammate, plans a shot or
// moves to a new spot. Its timers live in the Player; every draw comes from
// the match's random source in a fixed order.

#include <cstdint>

#include "generated/default/sim/player_action.h"
#include "generated/default/title_function.h"

namespace title {

void EnterBallHandlerState(Guest& g, GuestPtr<PlayerActionState> state);
void StepBallHandlerState(Guest& g, GuestPtr<PlayerActionState> state);
void ClearRoutineTimer(Guest& g, GuestPtr<PlayerActionState> state);
// 1 when two or more players of the team opposing the state's player stand
// within the cover radius of `player`.
uint32_t IsPlayerDoubleCovered(Guest& g, GuestPtr<PlayerActionState> state, GuestPtr<Player> player);

}  // namespace title
