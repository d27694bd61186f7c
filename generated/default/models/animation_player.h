#pragma once
// An animation player: plays one clip onto one skeleton pose and, optionally,
// one weight table, with a time in the caller's step units and one key cursor
// per channel that remembers where the last sampling found its keys.

#include <cstddef>
#include <cstdint>

#include "generated/default/core/math_matrix.h"
#include "generated/default/models/animation_clip.h"
#include "generated/default/models/model_instance.h"
#include "generated/default/models/skeleton_pose.h"
#include "generated/default/title_function.h"

namespace title {

struct AnimationPlayer {
    be<uint32_t> vtable;
    be<uint32_t> pose;     // SkeletonPose the transform channels drive
    be<uint32_t> weights;  // WeightTable the weight channels drive, or 0
    be<float> time;
    be<uint32_t> clip;  // bound clip, 0 when none
    be<int32_t> capacity;
    be<uint32_t> cursors;  // owned ChannelKeyCursor array
    uint8_t noWrap;        // the phase is not wrapped by the clip length
    uint8_t pad29[3];
};
static_assert(sizeof(AnimationPlayer) == 32);
static_assert(offsetof(AnimationPlayer, time) == 12);
static_assert(offsetof(AnimationPlayer, cursors) == 24);

// The lower keys the last sampling found, per track family.
struct ChannelKeyCursor {
    be<int32_t> scaleWeightMatrix;
    be<int32_t> rotation;
    be<int32_t> translation;
};
static_assert(sizeof(ChannelKeyCursor) == 12);

using AnimationPlayerPtr = GuestPtr<AnimationPlayer>;

inline constexpr uint32_t kAnimationPlayerVtable = 0x820154c8;
inline constexpr uint32_t kAnimationPlayerBaseVtable = 0x8201acd4;
// Slots of the player's table.
inline constexpr uint32_t kAddAnimationTimeSlot = 1;
inline constexpr uint32_t kEvaluateAnimationSlot = 2;

AnimationPlayerPtr ConstructAnimationPlayer(Guest& g, AnimationPlayerPtr player, SkeletonPosePtr pose,
                                            uint32_t weights, uint8_t no_wrap);
AnimationPlayerPtr DeleteAnimationPlayer(Guest& g, AnimationPlayerPtr player, uint32_t flags);
void AddAnimationTime(Guest& g, AnimationPlayerPtr player, float step);
void EvaluateAnimation(Guest& g, AnimationPlayerPtr player, float weight);
// Binds the clip (0 unbinds) and restarts the time; clears the cursors.
void SetAnimationClip(Guest& g, AnimationPlayerPtr player, uint32_t clip);
void ResetAnimationPlayer(Guest& g, AnimationPlayerPtr player);
// The played fraction of the bound clip; 0.0 without a clip or for a clip of
// length 0.
float GetAnimationPhase(Guest& g, AnimationPlayerPtr player);

// The keys around `time` among `count` keys of `stride` words, each starting
// with its s32 time; the search starts at *cursor and leaves the lower key
// there.
void FindKeyInterval(Guest& g, uint32_t keys, int32_t stride, int32_t count, GuestPtr<be<int32_t>> cursor,
                     GuestPtr<be<int32_t>> upper, FloatPtr fraction, float time);
void LerpVector3(Guest& g, FloatPtr out, FloatPtr a, FloatPtr b, float t);
void LerpMatrix44(Guest& g, MatrixPtr out, MatrixPtr a, MatrixPtr b, float t);

}  // namespace title
