#pragma once
// Action-state methods that run an action for a fixed time on the owner's
// action timer and, when it runs out, resolve the owner's state and start
// the action again through the object's own Enter while the running match's
// resume word is positive.

#include <cstdint>

#include "generated/default/sim/player_action.h"
#include "generated/default/title_function.h"

namespace title {

void StartActionTimer(Guest& g, GuestPtr<PlayerActionState> state);
void StepTimedAction(Guest& g, GuestPtr<PlayerActionState> state);
// While the timer runs the pad input goes to the pad-driven action update.
void StepTimedActionWithPad(Guest& g, GuestPtr<PlayerActionState> state, uint32_t input);

}  // namespace title
