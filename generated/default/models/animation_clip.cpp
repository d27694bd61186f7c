/*
 * Reads an animation payload into a clip: one allocated array of channels whose tracks point at
 * keys left in place in the file data. A single read position runs through channel header, track
 * headers and keys in file order, and each stretch is checked against the file's extent before it
 * is read. Channel lengths are gathered on the way and later reduced to the clip length. A clip
 * must be constructed before it is loaded, and the file data must outlive it because the keys are
 * not copied.
 */
#include "generated/default/models/animation_clip.h"

#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/models/models_data.h"
#include "generated/default/models/render_description.h"
#include "runtime/logging/logging.h"

namespace title {

namespace {

// The largest channel count whose array (60 bytes each) has a 32-bit size.
constexpr uint32_t kLargestChannelCount = 0x04444444;
// Name reference at 0, two flag characters at 4 and 5, track count at 8.
constexpr uint32_t kChannelHeaderBytes = 12;
// Type character at 0, key count at 4; the keys follow directly.
constexpr uint32_t kTrackHeaderBytes = 8;

struct ClipTrackType {
    char character;
    // Size of a whole key, including the 4-byte time it starts with.
    uint32_t keyBytes;
    AnimationTrackKeys AnimationChannel::*field;
    int32_t kind;
};

// The sizes are a time plus the value: 'S' and 'T' 4 + 12, 'Q' 4 + 16, 'M' 4 + 64, 'A' 4 + 4. They
// must stay four times the word strides in the player's track table, or sampling would read
// between keys.
constexpr ClipTrackType kClipTrackTypes[] = {
    {'S', 16, &AnimationChannel::scale, kChannelTransform},
    {'Q', 20, &AnimationChannel::rotation, kChannelTransform},
    {'T', 16, &AnimationChannel::translation, kChannelTransform},
    {'M', 68, &AnimationChannel::matrix, kChannelTransform},
    {'A', 8, &AnimationChannel::weight, kChannelWeight},
};

const ClipTrackType* FindClipTrackType(uint8_t character) {
    for (const ClipTrackType& type : kClipTrackTypes) {
        if (uint8_t(type.character) == character) return &type;
    }
    return nullptr;
}

void ClearChannel(AnimationChannel& channel) {
    channel = AnimationChannel{};
    // A length of zero lets the first track with a later last key replace it.
    channel.length = models_data::LoadFloatZero();
    // Zero would be a valid bone index, so -1 marks that the name has not been looked up yet.
    channel.cachedBone = -1;
}

// Reads one channel's tracks from `at`; the cursor ends after its last track.
bool ReadChannelTracks(Guest& g, AnimationChannel& channel, uint32_t& at, uint32_t tracks,
                       const ModelFileExtent& file) {
    for (uint32_t t = 0; t < tracks; ++t) {
        if (!file.Holds(at, kTrackHeaderBytes)) return RefuseModelPastEnd("a track header", at);
        const uint8_t character = Load8(at);
        const uint32_t keys = Load32(at + 4);
        at += kTrackHeaderBytes;
        const ClipTrackType* type = FindClipTrackType(character);
        if (!type) continue;  // carries nothing known: the next header follows
        // The product needs 64 bits: 0x10000000 keys of 16 bytes would wrap to 0 in 32 bits and
        // pass the extent check.
        const uint64_t bytes = uint64_t(keys) * type->keyBytes;
        if (!file.Holds(at, bytes)) return RefuseModelPastEnd("the keys of a track", at);
        // A channel mixing weight and transform tracks is reported at each change.
        const int32_t other = type->kind == kChannelTransform ? kChannelWeight : kChannelTransform;
        Assert(g, channel.kind != other);
        channel.kind = type->kind;
        (channel.*(type->field)).count = int32_t(keys);
        (channel.*(type->field)).keys = at;
        if (keys > 0) {
            // Keys are expected in ascending time, so the last one gives the track's end. For
            // three 'T' keys at times 0, 10 and 24 the word at 2 * 16 = 32 bytes is read, and the
            // length becomes at least 24.
            const float last = float(int32_t(Load32(at + (keys - 1) * type->keyBytes)));
            if (last > float(channel.length)) channel.length = last;
        }
        at += uint32_t(bytes);
    }
    return true;
}

}  // namespace

AnimationClipPtr ConstructAnimationClip(Guest&, AnimationClipPtr clip) {
    // Marks that there is no array yet, so destroying a clip whose load was refused early frees
    // nothing.
    clip->channels = 0u;
    return clip;
}
TITLE_FUNCTION(0x8211eb68, ConstructAnimationClip);

bool LoadAnimationPayload(Guest& g, AnimationClipPtr clip, ModelResourcePtr model, uint32_t payload,
                          const ModelFileExtent& file) {
    if (!file.Holds(payload, 8)) {
        clip->name = 0u;
        clip->channelCount = 0u;
        return RefuseModelPastEnd("an animation clip", payload);
    }
    clip->name = GetModelString(g, model, int32_t(Load32(payload)));
    const uint32_t c = Load32(payload + 4);
    clip->channelCount = c;
    // Every channel takes at least its header: a count the file cannot hold is refused unallocated.
    if (!file.Holds(payload + 8, uint64_t(c) * kChannelHeaderBytes)) {
        return RefuseModelPastEnd("the channels of a clip", payload);
    }
    // 0x04444444 * 60 is 0xFFFFFFF0; one channel more would wrap to a request for 44 bytes. Larger
    // counts ask for 0xFFFFFFFF instead.
    const uint32_t block = AllocTracked(g, c > kLargestChannelCount ? 0xFFFFFFFFu : c * 60);
    // A null block is a failure only when channels were wanted; an empty clip still loads.
    if (c > 0 && !block) {
        WarnAboutModelFile("no memory for {} animation channels; the model is refused", c);
        return false;
    }
    const AnimationChannelPtr channels(block);
    // Clears the whole array and stores it in the clip before reading, so a refusal halfway leaves
    // initialised channels and a block that DestroyAnimationClip can free.
    for (uint32_t i = 0; i < c; ++i) ClearChannel(channels[i]);
    clip->channels = block;
    uint32_t at = payload + 8;
    for (uint32_t i = 0; i < c; ++i) {
        AnimationChannel& channel = channels[i];
        // The check before the allocation counted headers alone; the tracks in between push later
        // headers further on, so each is checked where it really lies.
        if (!file.Holds(at, kChannelHeaderBytes)) return RefuseModelPastEnd("a channel header", at);
        channel.name = GetModelString(g, model, int32_t(Load32(at)));
        channel.firstFlag = Load8(at + 4) == 'L' ? 1 : 0;
        channel.secondFlag = Load8(at + 5) == 'S' ? 1 : 0;
        const uint32_t tracks = Load32(at + 8);
        at += kChannelHeaderBytes;
        if (!ReadChannelTracks(g, channel, at, tracks, file)) return false;
    }
    return true;
}

void LoadAnimationClip(Guest& g, AnimationClipPtr clip, ModelResourcePtr model, uint32_t payload) {
    if (!LoadAnimationPayload(g, clip, model, payload, CurrentModelLoadExtent())) FailCurrentModelLoad();
}
TITLE_FUNCTION(0x8211ed98, LoadAnimationClip);

void DestroyAnimationClip(Guest& g, AnimationClipPtr clip) {
    // Only the array is released; the keys belong to the file data and the clip's own block stays
    // with the caller.
    if (const uint32_t channels = clip->channels) FreeTracked(g, channels);
}
TITLE_FUNCTION(0x8211eb78, DestroyAnimationClip);

// Takes the maximum in key units, so channels of length 12, 30 and 24 give 30.
float ComputeClipLength(Guest&, AnimationClipPtr clip) {
    float length = models_data::LoadFloatZero();
    const uint32_t array = clip->channels;
    if (!array) return length;
    const AnimationChannelPtr channels(array);
    for (uint32_t i = 0; i < uint32_t(clip->channelCount); ++i) {
        const float channel = channels[i].length;
        if (channel > length) length = channel;
    }
    return length;
}
TITLE_FUNCTION(0x8211ece0, ComputeClipLength);

// Reached only through a class table of the title.
void DoNothingForClipTable(Guest&) {}
TITLE_FUNCTION(0x8211eb88, DoNothingForClipTable);

}  // namespace title
