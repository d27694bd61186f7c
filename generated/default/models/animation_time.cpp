#include "generated/default/models/animation_time.h"

#include "generated/default/models/animation_clip.h"

namespace title {

float AdvanceAnimationTime(Guest& g, uint32_t player, float step) {
    const float time = LoadF32(player + 12) + step;
    StoreF32(player + 12, time);
    const uint32_t clip = Load32(player + 16);
    if (clip == 0) return 0.0f;
    const float length = ComputeClipLength(g, AnimationClipPtr(clip));
    return length > 0.0f ? time / length : 0.0f;
}

}  // namespace title
