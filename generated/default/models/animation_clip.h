#pragma once
// Animation clips of a model file: channels of key tracks that point into the
// loaded file data. A transform channel holds scale, rotation, translation and
// matrix tracks; a weight channel holds weight tracks.

#include <cstddef>
#include <cstdint>

#include "generated/default/models/model_file_extent.h"
#include "generated/default/models/model_resource.h"
#include "generated/default/title_function.h"

namespace title {

enum AnimationChannelKind : int32_t {
    kChannelNone = 0,
    kChannelTransform = 1,
    kChannelWeight = 2,
};

struct AnimationTrackKeys {
    be<int32_t> count;
    be<uint32_t> keys;  // into the file data
};

struct AnimationChannel {
    be<int32_t> kind;
    be<uint32_t> name;  // model string of the target bone or weight
    uint8_t firstFlag;
    uint8_t secondFlag;
    uint8_t pad10[2];
    be<float> length;  // largest last-key time of the tracks
    be<int32_t> cachedBone;
    AnimationTrackKeys scale;
    AnimationTrackKeys rotation;
    AnimationTrackKeys translation;
    AnimationTrackKeys matrix;
    AnimationTrackKeys weight;
};
static_assert(sizeof(AnimationChannel) == 60);
static_assert(offsetof(AnimationChannel, scale) == 20);
static_assert(offsetof(AnimationChannel, weight) == 52);

struct AnimationClip {
    be<uint32_t> name;
    be<uint32_t> channelCount;
    be<uint32_t> channels;  // plain block, 0 when there are none
};
static_assert(sizeof(AnimationClip) == 12);

using AnimationChannelPtr = GuestPtr<AnimationChannel>;
using AnimationClipPtr = GuestPtr<AnimationClip>;

AnimationClipPtr ConstructAnimationClip(Guest& g, AnimationClipPtr clip);
// Reads the payload at `payload`. False when it runs past the file or its
// channel array cannot be allocated: the model must not load then.
bool LoadAnimationPayload(Guest& g, AnimationClipPtr clip, ModelResourcePtr model, uint32_t payload,
                          const ModelFileExtent& file);
// The registered entry: checks against the load in progress and fails it.
void LoadAnimationClip(Guest& g, AnimationClipPtr clip, ModelResourcePtr model, uint32_t payload);
void DestroyAnimationClip(Guest& g, AnimationClipPtr clip);
// The largest channel length, 0.0 for a clip without channels.
float ComputeClipLength(Guest& g, AnimationClipPtr clip);

}  // namespace title
