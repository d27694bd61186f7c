#pragma once
// Action methods that aim the owner's controller straight at one point found
// on the spot: the selected pad player, the ball, the owner's own spot, a
// random point of the attacking half, or where the ball will be.

#include "generated/default/sim/player_action.h"
#include "generated/default/title_function.h"

namespace title {

// Without a selected pad player the target stays as it was.
void TargetSelectedPadPlayer(Guest& g, GuestPtr<PlayerActionState> state);
void TargetBallPosition(Guest& g, GuestPtr<PlayerActionState> state);
// Stand still: the target becomes where the owner stands.
void TargetOwnPosition(Guest& g, GuestPtr<PlayerActionState> state);
// Two draws, x first; x follows side 0's attacking direction, y does not.
void TargetRandomAttackPoint(Guest& g, GuestPtr<PlayerActionState> state);
// Positions for a ball that is about to arrive within reach, else chases the
// point the ball will be at; an owner holding the ball goes back to code 1.
void ChaseBallStep(Guest& g, GuestPtr<PlayerActionState> state);

}  // namespace title
