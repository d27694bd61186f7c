#pragma once
// The least the presentation controllers need of animation players until their
// own code lands: construction on a pose, binding a clip, and a destroy
// operation in slot 0 of the class table.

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
    be<float> time;
    be<uint32_t> clip;  // bound clip, 0 when none
    be<int32_t> cursorCapacity;
    be<uint32_t> cursors;
    uint8_t noWrap;
    uint8_t pad29[3];
};
static_assert(sizeof(AnimationPlayer) == 32);
static_assert(offsetof(AnimationPlayer, time) == 12);
static_assert(offsetof(AnimationPlayer, clip) == 16);

using AnimationPlayerPtr = GuestPtr<AnimationPlayer>;

// Stand-in class tables (slot 0: destroy with flags, slot 1: add a time step,
// slot 2: evaluate with a weight).
inline constexpr uint32_t kAnimationPlayerStandInVtable = 0x840DBF20;
inline constexpr uint32_t kAnimationPlayerAddTimeSlot = 1;
inline constexpr uint32_t kAnimationPlayerEvaluateSlot = 2;

AnimationPlayerPtr ConstructAnimationPlayer(Guest& g, AnimationPlayerPtr player, SkeletonPosePtr pose,
                                            uint32_t weights, uint8_t loop);
void SetAnimationClip(Guest& g, AnimationPlayerPtr player, uint32_t clip);
// Unbinds the clip and sets the time to 0.
void ResetAnimationPlayer(Guest& g, AnimationPlayerPtr player);

}  // namespace title
