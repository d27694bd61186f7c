/*
 * Wraps the animation engine's calls for the presentation controllers and builds the set of
 * objects that a weighted model needs. A controller builds the set once, binds a clip, then each
 * frame steps the player, evaluates it onto the pose and copies the pose's matrices into its
 * render record. Objects are passed as guest addresses, with 0 for an absent one.
 */
#include "generated/default/presentation/presentation_animation.h"

#include <cstring>

#include "generated/default/app/pointer_array.h"
#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/models/animation_player.h"
#include "generated/default/models/animation_time.h"
#include "generated/default/models/material.h"
#include "generated/default/models/model_instance.h"
#include "generated/default/models/model_resource.h"
#include "generated/default/models/skeleton_pose.h"
#include "generated/default/render/render_manager.h"

namespace title::presentation_animation {

void StepPlayer(Guest& g, uint32_t player, float step) {
    CallVirtual(g, player, kAddAnimationTimeSlot, step);
}

// A step of 0 reads the progress without moving the time, which is how a caller combines this with
// StepPlayer.
float AdvancePlayer(Guest& g, uint32_t player, float step) { return AdvanceAnimationTime(g, player, step); }

// The clip is applied before the world matrices are recomputed; in the other order they would lag
// one evaluation behind.
void EvaluatePlayer(Guest& g, uint32_t player, uint32_t pose) {
    CallVirtual(g, player, kEvaluateAnimationSlot, 1.0f);
    CallGuest(g, GuestAddressOf<&UpdateSkeletonPose>(), pose, 0u);
}

void BindClip(Guest& g, uint32_t player, uint32_t clip) {
    CallGuest(g, GuestAddressOf<&SetAnimationClip>(), player, clip);
}

void ResetPlayer(Guest& g, uint32_t player) { CallGuest(g, GuestAddressOf<&ResetAnimationPlayer>(), player); }

uint32_t BoundClip(uint32_t player) { return AnimationPlayerPtr(player)->clip; }

// The argument is the address of a word that holds the table's address, so the table is looked up
// anew on every call.
uint32_t ClipAt(Guest& g, uint32_t table_word, int32_t index) {
    const uint32_t table = Load32(table_word);
    return table ? GetPointerArrayAt(g, GuestPtr<PointerArray>(table), index) : 0u;
}

void CopyPoseMatrices(uint32_t pose, uint32_t out, int32_t capacity) {
    if (pose == 0) return;
    const SkeletonPosePtr p(pose);
    int32_t count = p->boneCount;
    // With 170 bones and room for 160, the first 160 matrices are copied.
    if (count > capacity) count = capacity;
    // This also stops a negative count, which would turn into a huge size in the copy below.
    if (count <= 0 || uint32_t(p->worldMatrices) == 0u) return;
    std::memcpy(GuestToHost(out), GuestToHost(p->worldMatrices), size_t(count) * sizeof(Matrix44));
}

WeightedAnimation BuildWeightedAnimation(Guest& g, uint32_t model_address, int32_t material_limit,
                                         int32_t bone_limit, uint8_t no_wrap) {
    WeightedAnimation out;
    const ModelResourcePtr model(model_address);
    out.skeleton = CallGuest<uint32_t>(g, GuestAddressOf<&GetModelField296>(), model.address());
    // Each part is constructed only if its allocation succeeded, and the address its constructor
    // returns is the one kept.
    uint32_t pose = AllocTracked(g, sizeof(SkeletonPose));
    if (pose) pose = CallGuest<uint32_t>(g, GuestAddressOf<&ConstructSkeletonPose>(), pose, out.skeleton);
    out.pose = pose;

    out.materialCount = model->materialCount;
    // The limit is checked but not applied: materialCount keeps the model's full number, so
    // whoever writes a fixed-size record has to clamp it.
    Assert(g, out.materialCount <= material_limit);
    uint32_t weights = AllocTracked(g, sizeof(WeightTable));
    if (weights) {
        weights = CallGuest<uint32_t>(g, GuestAddressOf<&ConstructWeightTable>(), weights, out.materialCount);
        const GuestPtr<Material> materials(
            CallGuest<uint32_t>(g, GuestAddressOf<&GetModelField304>(), model.address()));
        // If the model gives no material array, the table keeps the entries its constructor made.
        for (int32_t i = 0; materials && i < out.materialCount; ++i) {
            const uint32_t first = Load32(materials.address() + sizeof(Material) * uint32_t(i));
            const uint32_t second = Load32(materials.address() + sizeof(Material) * uint32_t(i) + 4);
            // First and second words of 7 and 1 pass 7; 7 and 0 pass 0, so the entry has no
            // source.
            CallGuest(g, GuestAddressOf<&SetWeightTableValue>(), weights, i, second != 0 ? first : 0u);
        }
    }
    out.weights = weights;

    if (pose) Assert(g, int32_t(SkeletonPosePtr(pose)->boneCount) <= bone_limit);
    // The player comes last because its constructor takes the pose and the weight table, either of
    // which may be 0 here after a failed allocation.
    uint32_t player = AllocTracked(g, sizeof(AnimationPlayer));
    if (player)
        player = CallGuest<uint32_t>(g, GuestAddressOf<&ConstructAnimationPlayer>(), player, pose, weights,
                                     uint32_t(no_wrap));
    out.player = player;
    return out;
}

}  // namespace title::presentation_animation
