#pragma once
// Which opponent a computer player without the ball marks this step, and the
// zone test that choice is built on.

#include <cstdint>

#include "generated/default/sim/player_action.h"
#include "generated/default/sim/player_record.h"
#include "generated/default/title_function.h"

namespace title {

// Whether the player's position a short time ahead lies in the owner's zone
// box (edges included). Zone -1 is the owner's own.
uint32_t IsPredictedInZone(Guest& g, GuestPtr<PlayerActionState> state, GuestPtr<Player> player,
                           int32_t zone);
// The reference player of this step, 0 for none; keeps the choice in the
// owner's mark index unless its team marks counterparts.
uint32_t ChooseMarkedOpponent(Guest& g, GuestPtr<PlayerActionState> state);

}  // namespace title
