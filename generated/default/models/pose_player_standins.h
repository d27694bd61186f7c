#pragma once
// The least the presentation controllers need of animation players until their
// own code lands: construction on a pose, binding a clip, and a destroy
// operation in slot 0 of the class table and a time advance in slot 1.

#include <cstddef>
#include <cstdint>

#include "generated/default/models/model_instance.h"
#include "generated/default/models/skeleton_pose.h"
#include "generated/default/title_function.h"

namespace title {

struct AnimationPlayer {
    be<uint32_t> vtable;
    be<uint32_t> pose;     // SkeletonPose driven
    be<uint32_t> weights;  // WeightTable or 0
    uint8_t loop;
    uint8_t pad13[3];
    be<float> step;
    be<float> rate;
    be<float> time;
    be<uint32_t> clip;  // bound clip, 0 when none
};
static_assert(sizeof(AnimationPlayer) == 32);
static_assert(offsetof(AnimationPlayer, clip) == offsetof(AnimationPlayer, time) + 4);

using AnimationPlayerPtr = GuestPtr<AnimationPlayer>;

// Stand-in class table (slot 0: destroy with flags; slot 1: advance by a time in f1).
inline constexpr uint32_t kAnimationPlayerStandInVtable = 0x840DBF20;

AnimationPlayerPtr ConstructAnimationPlayer(Guest& g, AnimationPlayerPtr player, SkeletonPosePtr pose,
                                            uint32_t weights, uint8_t loop);
void SetAnimationClip(Guest& g, AnimationPlayerPtr player, uint32_t clip);

}  // namespace title
