#pragma once
// Action methods of an owner that carries the ball to the match's reference
// point, holds it there and hands it on, and of one that catches the ball for
// a restart.

#include <cstdint>

#include "generated/default/sim/player_action.h"
#include "generated/default/title_function.h"

namespace title {

// Aims the owner at the match's reference point and zeroes the hold clock.
void TargetMatchReferencePoint(Guest& g, GuestPtr<PlayerActionState> state);
// The computer step: carry, hold at the target, then hand the ball on after
// one unit of time to a receiver (code 15) or a teammate near a random aim.
void HoldAndReleaseStep(Guest& g, GuestPtr<PlayerActionState> state);
// The pad step: the computer step until the target is reached, then only the
// hold clock and the pad update without movement.
void HoldPadStep(Guest& g, GuestPtr<PlayerActionState> state, uint32_t pad_input);
// A grounded owner at its target with the ball low (or already holding it)
// becomes the holder and takes the restart.
void CatchBallStep(Guest& g, GuestPtr<PlayerActionState> state);
// Puts the owner's controller into its hold state (state 3). Not the
// controller's own entry into state 3, which is another function.
void EnterActionControllerState3(Guest& g, GuestPtr<PlayerActionState> state);
void ClearHoldTargetReached(Guest& g, GuestPtr<PlayerActionState> state);

}  // namespace title
