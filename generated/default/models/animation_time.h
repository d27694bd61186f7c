#pragma once
// Advancing an animation player by one step and reading where it stands: the
// time grows by the step (`AddAnimationTime`) and the result is the played
// fraction of the bound clip (`GetAnimationPhase`).

#include <cstdint>

#include "generated/default/title_function.h"

namespace title {

// Adds `step` to the player's time and returns its phase; 0 without a clip or
// with a clip of no length.
float AdvanceAnimationTime(Guest& g, uint32_t player, float step);

}  // namespace title
