#pragma once
// The action-state methods that only forward: three steps with pad input and
// two tail calls into the object's own table, plus the base operation that
// fills every slot no method of a class fills.

#include <cstdint>

#include "generated/default/sim/player_action.h"
#include "generated/default/title_function.h"

namespace title {

// Does nothing and answers 0.
uint32_t ActionStateDoNothing(Guest& g, GuestPtr<PlayerActionState> state);
// Does nothing and answers 1.
uint32_t ActionStateAnswerYes(Guest& g, GuestPtr<PlayerActionState> state);

// Reports that a pad reached a class meant for the computer, then runs the
// class's own step, so the owner moves as a computer player would.
void StepWithPadAsserted(Guest& g, GuestPtr<PlayerActionState> state, uint32_t input);
// The pad-driven action update with the movement byte 0.
void PadActionUpdate(Guest& g, GuestPtr<PlayerActionState> state, uint32_t input);
// The pad-driven action update with the movement byte 1, then the class's own
// step (only while the owner still runs this state).
void PadActionUpdateThenStep(Guest& g, GuestPtr<PlayerActionState> state, uint32_t input);
// Operation 2 (or 1) of the object's own table with every register as it came.
void ForwardToStep(Guest& g, uint32_t object);
void ForwardToEnter(Guest& g, uint32_t object);

// Calls operation `slot` of the object's own table with only r3 set.
void CallOwnOperation(Guest& g, uint32_t object, uint32_t slot);

}  // namespace title
