#pragma once
// Releasing a shot: the shooter's situation evaluated into a success chance,
// the chance rolled on the ball, the ball launched and the ball flag taken off
// the shooter.

#include <cstdint>

#include "generated/default/sim/player_record.h"
#include "generated/default/title_function.h"

namespace title {

// Only while the shooter's controller is in a timed shot state (6 or 8); the
// timing and scale come from that state.
void ReleaseShot(Guest& g, GuestPtr<Player> shooter);
// The same sequence with the fixed timing and scale, for any controller state.
void ReleaseShotFixedTiming(Guest& g, GuestPtr<Player> shooter);

}  // namespace title
