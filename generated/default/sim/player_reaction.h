#pragma once
// A computer player's answer to the opponent it marks (and to a ball it has
// nearly reached): stepping onto the ball, and the chance-gated reaction of
// live play that holds the player's facing for a moment.

#include <cstdint>

#include "generated/default/sim/player_record.h"
#include "generated/default/title_function.h"

namespace title {

// Sends the player's controller to the ball: a plain target for flag 0, the
// flagged (quicker) target for flag 1. Only the flag's low byte counts.
void UpdatePlayerPositioning(Guest& g, GuestPtr<Player> player, uint32_t flag);
// In live play only: one draw of the match generator; below the reaction
// chance the player holds its facing and the presentation hears of it (the
// mood, the level-change cue, then the chance cue).
void TryPlayerReaction(Guest& g, GuestPtr<Player> player);

}  // namespace title
