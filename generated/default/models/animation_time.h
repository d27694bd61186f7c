#pragma once
// Advancing an animation player's time, as far as the computer player's
// animation marks need it today: the time grows by the step and the result is
// the fraction of the bound clip played. The clip evaluation comes with the
// animation player's own work.

#include <cstdint>

#include "generated/default/title_function.h"

namespace title {

// Adds `step` to the player's time (+12) and returns time / clip length of the
// bound clip (+16); 0 without a clip or with a clip of no length.
float AdvanceAnimationTime(Guest& g, uint32_t player, float step);

}  // namespace title
