#pragma once
// How the play routines hand a court point to their owner's controller: a
// look along the way for opponents, a sideways shift past them, and the choice
// between the plain and the flagged target.

#include <cstdint>

#include "generated/default/sim/player_action.h"
#include "generated/default/sim/player_record.h"
#include "generated/default/title_function.h"

namespace title {

// True when `player` stands more than the lead margin ahead of the owner in
// the attack frame. The triple is not read; callers pass their target.
uint32_t IsPlayerWellAhead(Guest& g, GuestPtr<PlayerActionState> state, GuestPtr<be<float>> ignored,
                           GuestPtr<Player> player);
// Aims the owner's controller at `target` (read only), one step to the side
// when an opponent stands on the way to it.
void SetRoutineTarget(Guest& g, GuestPtr<PlayerActionState> state, GuestPtr<be<float>> target,
                      GuestPtr<Player> reference);

}  // namespace title
