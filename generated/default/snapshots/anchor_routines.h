#pragma once
// The play routines that step their owner toward an anchor: the marked
// player, a point just ahead of the ball's player, the middle of the owner's
// zone, or straight ahead on a lead run.

#include <cstdint>

#include "generated/default/sim/player_action.h"
#include "generated/default/sim/player_record.h"
#include "generated/default/title_function.h"

namespace title {

// The anchor of the owner's zone box: the sum of its corners over the step
// length, moved back by the zone set-back in zone set 1. Returns `out`.
uint32_t GetZoneAnchor(Guest& g, GuestPtr<be<float>> out, GuestPtr<PlayerActionState> state);

// Follows the reference player; nothing happens without one.
void PlayRoutine0(Guest& g, GuestPtr<PlayerActionState> state, GuestPtr<Player> reference);
// Returns to the owner's zone anchor.
void PlayRoutine1(Guest& g, GuestPtr<PlayerActionState> state);
// Runs one step ahead along the attack direction.
void PlayRoutine9(Guest& g, GuestPtr<PlayerActionState> state);
// Follows a point one unit ahead of the reference player; nothing without one.
void PlayRoutine10(Guest& g, GuestPtr<PlayerActionState> state, GuestPtr<Player> reference);

}  // namespace title
