/*
 * Adds the step before reading the phase, so the returned fraction already includes it.
 */
#include "generated/default/models/animation_time.h"

#include "generated/default/models/animation_player.h"

namespace title {

float AdvanceAnimationTime(Guest& g, uint32_t player, float step) {
    AddAnimationTime(g, AnimationPlayerPtr(player), step);
    return GetAnimationPhase(g, AnimationPlayerPtr(player));
}

}  // namespace title
