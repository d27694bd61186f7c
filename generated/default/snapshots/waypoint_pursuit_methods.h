#pragma once
// Action methods that move the owner towards its waypoint (or a fresh open
// spot) step by step through its controller, and the reached query.

#include <cstdint>

#include "generated/default/sim/player_action.h"
#include "generated/default/title_function.h"

namespace title {

// Run the routine timer down (code 17 when it expires), wait out WaitSteps,
// then steer; a set rule flag re-aims the waypoint's x at random each step.
void PursueSidelineWaypoint(Guest& g, GuestPtr<PlayerActionState> state);
void PursueBandWaypoint(Guest& g, GuestPtr<PlayerActionState> state);
// Steer at the waypoint every step; reached when the rule flag is set or the
// controller is at its target.
void PursueWaypointOrFlag(Guest& g, GuestPtr<PlayerActionState> state);
// As above, reached only when the controller is at its target.
void PursueWaypoint(Guest& g, GuestPtr<PlayerActionState> state);
// Steer at the lane exit point, or at an end point of the court whose way is
// clear of opponents when the owner is near that end.
void PursueOpenSpot(Guest& g, GuestPtr<PlayerActionState> state);
uint32_t IsWaypointReached(Guest& g, GuestPtr<PlayerActionState> state);

}  // namespace title
