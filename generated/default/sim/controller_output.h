#pragma once
// The end of a computer player's step: facing, target countdown, the point
// really reached, animation and its clock and cues, velocity, turn cue, and
// the next pose record handed to the presentation.

#include <cstdint>

#include "generated/default/sim/player_record.h"
#include "generated/default/title_function.h"

namespace title {

// `wanted`: the point the timed action or the movement proposed (D);
// `working`: the working position (P); `start`: the body position at the
// start of the step (P0).
// The speed factor of animation `code` when the image flags it as one that
// follows the player's speed: the boosted factor for a boosted player, else
// the roster class's. False, `factor` untouched, for an unflagged animation.
bool FlaggedAnimationFactor(Guest& g, GuestPtr<PlayerController> controller, int32_t code, float& factor);

void FinishControllerStep(Guest& g, GuestPtr<PlayerController> controller, GuestPtr<be<float>> wanted,
                          GuestPtr<be<float>> working, GuestPtr<be<float>> start);

}  // namespace title
