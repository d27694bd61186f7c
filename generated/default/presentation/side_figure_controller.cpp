/*
 * Plays a shared clip on a skeleton pose and publishes the result to a render slot. Construction
 * makes the pose first, because the player is built on it; the controller owns both.
 * PlaySideFigureClip binds a clip, and each update then steps the player, evaluates it into the
 * pose and copies the pose matrices with the feed's value and flag into the frame record.
 */
#include "generated/default/presentation/side_figure_controller.h"

#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/core/system_services.h"
#include "generated/default/models/animation_player.h"
#include "generated/default/models/skeleton_pose.h"
#include "generated/default/presentation/animation_sets.h"
#include "generated/default/presentation/controller_data.h"
#include "generated/default/presentation/controller_tuning.h"
#include "generated/default/presentation/presentation_animation.h"
#include "generated/default/render/camera_data.h"
#include "generated/default/render/model_object_frames.h"
#include "generated/default/render/objects/model_render_object.h"

namespace title {

namespace anim = presentation_animation;
using namespace controller_tuning;

SideFigureControllerPtr ConstructSideFigureController(Guest& g, SideFigureControllerPtr c) {
    ConstructPresentationController(g, c.At(&SideFigureController::base));
    c->base.vtable = controller_data::kSideFigureControllerVtable;
    c->value = 0.0f;
    c->flag = 0;
    // Cleared before the quit check, so that a controller returned early holds 0 for both, which
    // the update, the clip call and the destructor test for.
    c->player = 0u;
    c->pose = 0u;
    // While quitting the side-figure skeleton is not loaded: build nothing on it.
    if (CallGuest<uint8_t>(g, GuestAddressOf<&IsQuitRequested>()) != 0) return c;
    uint32_t pose = AllocTracked(g, sizeof(SkeletonPose));
    if (pose) {
        pose = CallGuest<uint32_t>(g, GuestAddressOf<&ConstructSkeletonPose>(), pose,
                                   Load32(animation_sets::kSideFigureSkeleton));
        Assert(g, int32_t(SkeletonPosePtr(pose)->boneCount) <= kSideFigureBoneLimit);
        // The update publishes the pose even with no clip bound, so it is brought up to date once
        // here.
        CallGuest(g, GuestAddressOf<&UpdateSkeletonPose>(), pose, 0u);
    }
    c->pose = pose;
    uint32_t player = AllocTracked(g, sizeof(AnimationPlayer));
    if (player)
        player = CallGuest<uint32_t>(g, GuestAddressOf<&ConstructAnimationPlayer>(), player, pose, 0u, 0u);
    c->player = player;
    return c;
}
TITLE_FUNCTION_SYNTHETIC(ConstructSideFigureController);

void DestructSideFigureController(Guest& g, SideFigureControllerPtr c) {
    // The player refers to the pose, so it is released first. Each goes through the first entry of
    // its own vtable, and a 0 is skipped.
    if (const uint32_t player = c->player) CallVirtual(g, player, 0, 1u);
    if (const uint32_t pose = c->pose) CallVirtual(g, pose, 0, 1u);
    DestructPresentationController(g, c.At(&SideFigureController::base));
}

void UpdateSideFigureController(Guest& g, SideFigureControllerPtr c, float, float dt) {
    const uint32_t player = c->player;
    const uint32_t pose = c->pose;
    // A failed allocation leaves the pose or the player 0: no animation without both.
    if (int32_t(LoadShared32(camera_data::kMatchPresentationGate)) == 1 && player && pose &&
        anim::BoundClip(player)) {
        anim::StepPlayer(g, player, dt * LoadF32(kSideFigureRate));
        const float progress = anim::AdvancePlayer(g, player, 0.0f);
        // Progress exactly at the threshold still evaluates; only a value beyond it ends the clip.
        if (LoadF32(kSideFigureEndThreshold) < progress)
            anim::ResetPlayer(g, player);  // the pose keeps its last evaluation
        else
            anim::EvaluatePlayer(g, player, pose);
    }
    // Publishing does not depend on the gate or on a bound clip: a figure that is not animating
    // sends its last pose with the current value and flag.
    const RenderSlotTablePtr table = ObjectSlotTable(g);
    const uint32_t handle = c->base.slot;
    GuestPtr<DigitDisplayFrame> record(table ? LockRenderSlotForWrite(g, table, handle) : 0u);
    if (!record) return;
    anim::CopyPoseMatrices(pose, record.At(&DigitDisplayFrame::bones).address(), int32_t(kDigitDisplayBones));
    record->value = float(c->value);
    record->side = 0.0f;
    record->digitsVisible = c->flag;
    UnlockRenderSlotWrite(g, table, handle);
}
TITLE_FUNCTION_SYNTHETIC(UpdateSideFigureController);

void PlaySideFigureClip(Guest& g, SideFigureControllerPtr c, int32_t index) {
    const uint32_t table = Load32(animation_sets::kSideFigureClips);
    // Without the clip table (a quit, or its allocation failed) there is nothing to play.
    if (table == 0 || c->player == 0u) return;
    // ClipAt takes the address of the word that holds the table pointer, not the table loaded
    // above, which serves only for the test.
    anim::BindClip(g, c->player, anim::ClipAt(g, animation_sets::kSideFigureClips, index));
}
TITLE_FUNCTION_SYNTHETIC(PlaySideFigureClip);

}  // namespace title
