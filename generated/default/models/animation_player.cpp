/*
 * Plays a clip by sampling its key tracks at the player's time and blending the results into pose
 * nodes and weight table entries. Binding a clip sets up one key cursor per channel and creates
 * the nodes of the bones it names; after that, time is added and the evaluation run as often as
 * needed. For each channel the evaluation finds the target, converts and wraps the time, searches
 * the keys around it, interpolates and blends. The cursors carry the search position from one
 * evaluation to the next, while the bone index is cached in the clip's channel, where players of
 * the same clip share it.
 */
#include "generated/default/models/animation_player.h"

#include <array>
#include <cmath>

#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/sdk/crt/crt_math.h"
#include "generated/default/title_data.h"

namespace title {
namespace {

// Image constants: the factor from the player's time to key units, the length
// above which a clip or channel wraps its time, and the shared zero and one.
constexpr uint32_t kTimeToKeyUnits = 0x820154d4;
constexpr uint32_t kWrapThreshold = 0x82003818;
constexpr uint32_t kPlayerZero = 0x82001324;
constexpr uint32_t kPlayerOne = 0x8200107c;

// 0x15555555 * 12 is 0xFFFFFFFC; one cursor more would wrap to a size of 8 bytes.
constexpr uint32_t kLargestCursorCount = 0x15555555;

// One track of a channel as the evaluation walks it.
struct TrackWalk {
    AnimationTrackKeys AnimationChannel::*keys;
    int32_t kind;
    int32_t stride;  // words per key
    // Byte offset of the track's search position within its channel's cursor.
    uint32_t cursorOffset;
};
// These values index kTrackWalks, so both must keep the same order.
enum TrackIndex { kScaleTrack, kRotationTrack, kTranslationTrack, kWeightTrack, kMatrixTrack };
// Scale, weight and matrix tracks share one cursor word. When a channel has both scale and matrix
// keys, each search overwrites the other's hint; that can cost a longer scan but not a wrong key,
// since FindKeyInterval checks the hint first.
constexpr TrackWalk kTrackWalks[] = {
    {&AnimationChannel::scale, kChannelTransform, 4, offsetof(ChannelKeyCursor, scaleWeightMatrix)},
    {&AnimationChannel::rotation, kChannelTransform, 5, offsetof(ChannelKeyCursor, rotation)},
    {&AnimationChannel::translation, kChannelTransform, 4, offsetof(ChannelKeyCursor, translation)},
    {&AnimationChannel::weight, kChannelWeight, 2, offsetof(ChannelKeyCursor, scaleWeightMatrix)},
    {&AnimationChannel::matrix, kChannelTransform, 17, offsetof(ChannelKeyCursor, scaleWeightMatrix)},
};

// The time is the signed first word of a key. With a stride of 4 words, key 3 starts 4 * 4 * 3 =
// 48 bytes in.
float KeyTime(uint32_t keys, int32_t stride, int32_t index) {
    return float(int32_t(Load32(keys + 4u * uint32_t(stride) * uint32_t(index))));
}

// The time in key units, wrapped by `length` when that is above the threshold.
float WrappedKeyTime(float time, float length, bool wrap) {
    // With the factor 30, a time of 2.5 is 75 key units; wrapped by a length of 60 it becomes 15.
    float s = time * LoadF32(kTimeToKeyUnits);
    if (wrap && length > LoadF32(kWrapThreshold)) s = float(crt::Fmod(double(s), double(length)));
    return s;
}

// The node of bone `x` of the pose, or null when the pose has none there.
BoneNodePtr PoseNode(SkeletonPosePtr pose, int32_t x) {
    if (!pose || x < 0 || x >= int32_t(pose->boneCount) || pose->boneNodes == 0u) return BoneNodePtr();
    return BoneNodePtr(Load32(pose->boneNodes + 4u * uint32_t(x)));
}

// The target index of a transform channel: its cached bone when that lies in
// this pose, else the bone looked up by name (and cached). A clip played on
// poses of another layout thus never indexes past this pose's nodes.
int32_t TransformTarget(Guest& g, SkeletonPosePtr pose, AnimationChannelPtr channel) {
    int32_t x = channel->cachedBone;
    // The clip's channel keeps the index between evaluations, so the name search runs only when
    // nothing usable is cached. A negative result makes the caller skip the channel.
    if (x == -1 || x >= int32_t(pose->boneCount)) {
        x = FindBoneIndex(g, pose, GuestPtr<char>(channel->name));
        channel->cachedBone = x;
    }
    return x;
}

// Samples one track at `t` and applies it with `weight` to target `x`.
void ApplyTrack(Guest& g, AnimationPlayerPtr player, const TrackWalk& walk, TrackIndex which,
                const AnimationTrackKeys& track, uint32_t cursor, int32_t x, float t, float weight) {
    // Holds the upper key index at 0, the fraction at 4 and the sampled value from 8, with 64
    // bytes for the largest case, a 4x4 matrix.
    StackBuffer scratch(g, 8 + 64);
    const GuestPtr<be<int32_t>> upper(scratch.address());
    const FloatPtr fraction(scratch.address() + 4);
    const uint32_t value = scratch.address() + 8;
    const uint32_t keys = track.keys;
    // Leaves the lower key index in the cursor word, which is read back just below, so the search
    // must come first.
    FindKeyInterval(g, keys, walk.stride, track.count, GuestPtr<be<int32_t>>(cursor + walk.cursorOffset),
                    upper, fraction, t);
    const uint32_t key_bytes = 4u * uint32_t(walk.stride);
    // The final 4 steps over the key's time to its value: lower key 2 of a translation track has
    // its vector at 2 * 16 + 4 = 36 bytes.
    const uint32_t k0 = keys + key_bytes * uint32_t(int32_t(Load32(cursor + walk.cursorOffset))) + 4;
    const uint32_t k1 = keys + key_bytes * uint32_t(int32_t(upper[0])) + 4;
    const float f = fraction[0];

    if (which == kWeightTrack) {
        const WeightTablePtr table(player->weights);
        // The index is checked against the count before the entry's address is formed.
        if (!table || x >= int32_t(table->count) || table->entries == 0u) return;
        const float a = LoadF32(k0), b = LoadF32(k1);
        const float v = std::fmaf(b - a, f, a);
        const GuestPtr<WeightTableEntry> entry(table->entries +
                                               uint32_t(sizeof(WeightTableEntry)) * uint32_t(x));
        // Blends the old entry with the sample: an entry of 0.2, a sample of 1.0 and a weight of
        // 0.25 give 0.2 * 0.75 + 1.0 * 0.25 = 0.4. A weight of 1 replaces the entry.
        const float kept = float(entry->weight) * (LoadF32(kPlayerOne) - weight);
        entry->weight = std::fmaf(v, weight, kept);
        return;
    }
    const BoneNodePtr node = PoseNode(SkeletonPosePtr(player->pose), x);
    if (!node) return;  // a bone whose node could not be made
    switch (which) {
        case kScaleTrack:
            LerpVector3(g, FloatPtr(value), FloatPtr(k0), FloatPtr(k1), f);
            BlendNodeScale(g, node, FloatPtr(value), weight);
            break;
        case kRotationTrack:
            // Both keys and the fraction go in together, so the interpolation happens inside this
            // call rather than in a separate lerp.
            BuildAngleRotation(g, FloatPtr(value), FloatPtr(k0), FloatPtr(k1), f);
            BlendNodeRotation(g, node, FloatPtr(value), weight);
            break;
        case kTranslationTrack:
            LerpVector3(g, FloatPtr(value), FloatPtr(k0), FloatPtr(k1), f);
            BlendNodeTranslation(g, node, FloatPtr(value), weight);
            break;
        // Only the matrix track gets here, as weight tracks have returned above.
        default:
            LerpMatrix44(g, MatrixPtr(value), MatrixPtr(k0), MatrixPtr(k1), f);
            SetBoneNodeMatrix(g, node, MatrixPtr(value), weight);
            break;
    }
}

}  // namespace

// Writes every working field without reading the old ones, so it expects raw storage: a live
// player's cursor array would be lost. Zero capacity makes the first clip with channels allocate.
AnimationPlayerPtr ConstructAnimationPlayer(Guest&, AnimationPlayerPtr player, SkeletonPosePtr pose,
                                            uint32_t weights, uint8_t no_wrap) {
    player->vtable = kAnimationPlayerVtable;
    player->pose = pose.address();
    player->weights = weights;
    player->time = LoadF32(kPlayerZero);
    player->clip = 0u;
    player->capacity = 0;
    player->cursors = 0u;
    player->noWrap = no_wrap;
    return player;
}
TITLE_FUNCTION(0x82119a38, ConstructAnimationPlayer);

// The cursor array goes first, while the player can still be read. Bit 0 of `flags` also frees the
// player itself, and the returned pointer must then not be dereferenced.
AnimationPlayerPtr DeleteAnimationPlayer(Guest& g, AnimationPlayerPtr player, uint32_t flags) {
    if (const uint32_t cursors = player->cursors) FreeTracked(g, cursors);
    player->cursors = 0u;
    player->vtable = kAnimationPlayerBaseVtable;
    if (flags & 1) FreeTracked(g, player.address());
    return player;
}
TITLE_FUNCTION(0x82119e30, DeleteAnimationPlayer);

// The time is left unwrapped here; wrapping happens when it is read, because channels may have
// different lengths.
void AddAnimationTime(Guest&, AnimationPlayerPtr player, float step) { player->time = player->time + step; }
TITLE_FUNCTION(0x82119bc0, AddAnimationTime);

void SetAnimationClip(Guest& g, AnimationPlayerPtr player, uint32_t clip) {
    player->clip = clip;
    player->time = LoadF32(kPlayerZero);
    // Unbinding keeps the cursor array and its capacity for the next clip; ResetAnimationPlayer is
    // the call that frees them.
    if (!clip) return;
    const AnimationClipPtr c(clip);
    const int32_t count = int32_t(uint32_t(c->channelCount));
    // The array only grows: with capacity 20, a clip of 12 channels reuses it and one of 25
    // replaces it. The old contents need no copy because the loop below zeroes the cursors in use.
    if (count > int32_t(player->capacity)) {
        if (const uint32_t old = player->cursors) FreeTracked(g, old);
        const uint32_t size =
            uint32_t(count) > kLargestCursorCount ? 0xFFFFFFFFu : uint32_t(count) * sizeof(ChannelKeyCursor);
        const uint32_t cursors = AllocTracked(g, size);
        player->cursors = cursors;
        // Without an array the next bind tries again rather than trusting a
        // capacity it never got.
        player->capacity = cursors ? count : 0;
    }
    const SkeletonPosePtr pose(player->pose);
    const AnimationChannelPtr channels(c->channels);
    if (!channels) return;
    // Zeroed cursors start the new clip's searches at its first keys. The nodes are created here
    // because the evaluation only looks nodes up and skips a bone that has none.
    for (int32_t i = 0; i < count; ++i) {
        if (const uint32_t cursors = player->cursors) {
            const GuestPtr<ChannelKeyCursor> cursor = GuestPtr<ChannelKeyCursor>(cursors) + i;
            cursor->scaleWeightMatrix = 0;
            cursor->rotation = 0;
            cursor->translation = 0;
        }
        if (!pose) continue;
        const int32_t bone = FindBoneIndex(g, pose, GuestPtr<char>((channels + i)->name));
        if (bone >= 0) GetOrCreateBoneNode(g, pose, bone);
    }
}
TITLE_FUNCTION(0x82119a70, SetAnimationClip);

// Capacity must drop to 0 together with the array; otherwise the next bind would see enough room,
// allocate nothing, and the evaluation would return for lack of cursors.
void ResetAnimationPlayer(Guest& g, AnimationPlayerPtr player) {
    player->time = LoadF32(kPlayerZero);
    player->clip = 0u;
    if (const uint32_t cursors = player->cursors) FreeTracked(g, cursors);
    player->cursors = 0u;
    player->capacity = 0;
}
TITLE_FUNCTION(0x82119b68, ResetAnimationPlayer);

float GetAnimationPhase(Guest& g, AnimationPlayerPtr player) {
    const uint32_t clip = player->clip;
    if (!clip) return LoadF32(kPlayerZero);
    const float length = ComputeClipLength(g, AnimationClipPtr(clip));
    // Guards the division below.
    if (length == LoadF32(kPlayerZero)) return LoadF32(kPlayerZero);
    // Time 2.5 in a clip of length 60 is 75 key units, wrapped to 15, so the phase is 0.25. With
    // noWrap set it is 75 / 60 = 1.25.
    return WrappedKeyTime(player->time, length, player->noWrap == 0) / length;
}
TITLE_FUNCTION(0x82119bd0, GetAnimationPhase);

void EvaluateAnimation(Guest& g, AnimationPlayerPtr player, float weight) {
    const AnimationClipPtr clip(player->clip);
    if (!clip) return;
    const int32_t count = int32_t(uint32_t(clip->channelCount));
    const AnimationChannelPtr channels(clip->channels);
    // Without cursors (their allocation failed) there is nowhere to search from.
    if (count <= 0 || !channels || player->cursors == 0u) return;
    const SkeletonPosePtr pose(player->pose);
    const WeightTablePtr table(player->weights);
    for (int32_t i = 0; i < count; ++i) {
        const AnimationChannelPtr channel = channels + i;
        const int32_t kind = channel->kind;
        // The kind stays kChannelNone when the loader met no known track. Such a channel has no
        // keys either, so the track loop below applies nothing for it.
        Assert(g, kind != kChannelNone);
        int32_t x = 0;
        if (kind == kChannelTransform) {
            if (!pose) continue;
            x = TransformTarget(g, pose, channel);
        } else if (kind == kChannelWeight) {
            if (!table) continue;
            x = FindWeightTableEntry(g, table, GuestPtr<char>(channel->name));
        }
        if (x < 0) continue;
        // Wraps by the channel's own length and regardless of noWrap. At 45 key units a channel of
        // length 30 samples at 15 while one of length 60 samples at 45, provided both lengths
        // exceed the wrap threshold.
        const float t = WrappedKeyTime(player->time, channel->length, true);
        const uint32_t cursor = player->cursors + uint32_t(sizeof(ChannelKeyCursor)) * uint32_t(i);
        // Goes through the tracks in table order, so a matrix track is applied after scale,
        // rotation and translation.
        for (int which = kScaleTrack; which <= kMatrixTrack; ++which) {
            const TrackWalk& walk = kTrackWalks[which];
            const AnimationTrackKeys& track = (*channel.get()).*(walk.keys);
            if (int32_t(track.count) <= 0) continue;
            Assert(g, kind == walk.kind);
            ApplyTrack(g, player, walk, TrackIndex(which), track, cursor, x, t, weight);
        }
    }
}
TITLE_FUNCTION(0x82119ea0, EvaluateAnimation);

// Clamps times outside the keys to the first or last key and otherwise scans forward from the
// hint, which is cheap while time moves ahead in small steps. The keys must be in ascending time.
void FindKeyInterval(Guest&, uint32_t keys, int32_t stride, int32_t count, GuestPtr<be<int32_t>> cursor,
                     GuestPtr<be<int32_t>> upper, FloatPtr fraction, float time) {
    int32_t lower = 0, high = 0;
    float f = LoadF32(kPlayerZero);
    // Testing the count first keeps an empty track from having its first key read.
    if (count <= 1 || time <= KeyTime(keys, stride, 0)) {
        // the first key, lower = upper = 0
    } else if (time >= KeyTime(keys, stride, count - 1)) {
        lower = high = count - 1;
    } else {
        int32_t h = cursor[0];
        // A time behind the hint (a wrap) or a hint outside the keys restarts
        // the scan at the first key.
        if (h < 0 || h >= count - 1 || KeyTime(keys, stride, h) > time) h = 0;
        while (KeyTime(keys, stride, h + 1) <= time) ++h;
        // The scan stops before the end because the time is known to lie below the last key. With
        // keys at 0, 10, 25 and 40, time 30 and hint 1, it moves to key 2, and the fraction is (30
        // - 25) / (40 - 25) = 0.333.
        const float k0 = KeyTime(keys, stride, h), k1 = KeyTime(keys, stride, h + 1);
        lower = h;
        high = h + 1;
        f = (time - k0) / (k1 - k0);
    }
    cursor[0] = lower;
    upper[0] = high;
    fraction[0] = f;
}
TITLE_FUNCTION(0x8211eb90, FindKeyInterval);

void LerpVector3(Guest&, FloatPtr out, FloatPtr a, FloatPtr b, float t) {
    const float zero = LoadF32(kPlayerZero), one = LoadF32(kPlayerOne);
    // Results are collected here before any is written, so `out` may be the same vector as `a` or
    // `b`.
    float v[3];
    for (int i = 0; i < 3; ++i)
        v[i] = t <= zero ? float(a[i]) : t >= one ? float(b[i]) : float(a[i]) * (one - t) + float(b[i]) * t;
    for (int i = 0; i < 3; ++i) out[i] = v[i];
}
TITLE_FUNCTION(0x82119990, LerpVector3);

// Interpolates element by element. A fraction at or beyond either end copies that matrix
// unchanged, and the local array lets `out` overlap an input.
void LerpMatrix44(Guest&, MatrixPtr out, MatrixPtr a, MatrixPtr b, float t) {
    const float zero = LoadF32(kPlayerZero), one = LoadF32(kPlayerOne);
    std::array<float, 16> v;
    for (int i = 0; i < 16; ++i)
        v[i] = t <= zero  ? float(a->m[i])
               : t >= one ? float(b->m[i])
                          : float(a->m[i]) * (one - t) + float(b->m[i]) * t;
    StoreMatrix(out, v);
}
TITLE_FUNCTION(0x82119c70, LerpMatrix44);

namespace {

// Three 4-byte slots fill the table from its base: delete at 0, add time at 4, evaluate at 8. The
// time factor lies directly behind them at 12, so a fourth slot would overwrite it.
const TitleDatum kAnimationPlayerData[] = {
    DatumU32("AnimationPlayer vtable: delete", kAnimationPlayerVtable,
             GuestAddressOf<&DeleteAnimationPlayer>(), data_origin::C),
    DatumU32("AnimationPlayer vtable: add time", kAnimationPlayerVtable + 4 * kAddAnimationTimeSlot,
             GuestAddressOf<&AddAnimationTime>(), data_origin::C),
    DatumU32("AnimationPlayer vtable: evaluate", kAnimationPlayerVtable + 4 * kEvaluateAnimationSlot,
             GuestAddressOf<&EvaluateAnimation>(), data_origin::C),
    DatumF32("animation player: time to key units", kTimeToKeyUnits, 30.0f, data_origin::C),
};
TITLE_DATA_TABLE(kAnimationPlayerData);

}  // namespace

}  // namespace title
