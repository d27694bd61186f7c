#pragma once
// How a computer player without the ball answers the opponent it marks:
// repositioning on contact or when the opponent moves with the ball, and a
// chance-gated reaction while the opponent holds it.

#include <cstdint>

#include "generated/default/sim/player_action.h"
#include "generated/default/sim/player_record.h"
#include "generated/default/title_function.h"

namespace title {

// `marked` is never 0. Draws the match generator at most twice, in a fixed order.
void ReactToMarkedOpponent(Guest& g, GuestPtr<PlayerActionState> state, GuestPtr<Player> marked);

}  // namespace title
