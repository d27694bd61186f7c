#pragma once
// Action methods that choose the owner's waypoint (and clear or set its
// reached flag) for the pursuit steps: on the owner's sideline, at a band
// edge, from the formation table, or at a random distance inside bounds.

#include "generated/default/sim/player_action.h"
#include "generated/default/title_function.h"

namespace title {

void SetSidelineWaypoint(Guest& g, GuestPtr<PlayerActionState> state);
void SetBandWaypoint(Guest& g, GuestPtr<PlayerActionState> state);
// A formation row outside 0..4 is reported and leaves the waypoint as it was.
void SetFormationWaypoint(Guest& g, GuestPtr<PlayerActionState> state);
// Two draws, the direction first.
void SetRandomWaypoint(Guest& g, GuestPtr<PlayerActionState> state);

}  // namespace title
