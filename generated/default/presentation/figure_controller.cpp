/*
 * Animates one player's figure from its record and fills the frame kept for it in the render slot
 * table. UpdateFigureController projects the recorded position along its velocity, switches and
 * steps the clip and evaluates the pose; the anchor and the bone copy read that pose, so they come
 * after. It then locks the render slot, chooses the marker, writes the frame and unlocks. The side
 * marks in animation_sets are shared between figures: a figure with a marker side stores its own,
 * and the one on side 1 compares both.
 */
#include "generated/default/presentation/figure_controller.h"

#include "generated/default/app/figure_record.h"
#include "generated/default/app/shared_record_block.h"
#include "generated/default/core/assert.h"
#include "generated/default/core/math_matrix.h"
#include "generated/default/match/match_record.h"
#include "generated/default/models/animation_clip.h"
#include "generated/default/models/skeleton_pose.h"
#include "generated/default/presentation/animation_sets.h"
#include "generated/default/presentation/controller_tuning.h"
#include "generated/default/presentation/figure_data.h"
#include "generated/default/presentation/presentation_animation.h"
#include "generated/default/presentation/presentation_calls.h"
#include "generated/default/presentation/side_model_controller.h"
#include "generated/default/render/camera_data.h"
#include "generated/default/render/model_object_frames.h"
#include "generated/default/render/objects/model_render_object.h"
#include "generated/default/sim/player_record.h"
#include "generated/default/snapshots/play_state.h"

namespace title {

namespace anim = presentation_animation;
namespace calls = presentation_calls;
using namespace figure_data;

namespace {

// Play-state phase in which no figure shows a marker.
constexpr int32_t kNoMarkerPhase = 1;

// Binds entry `index` of clip set `set`; a set outside the five binds nothing.
uint32_t BindFigureClip(Guest& g, uint32_t player, int32_t set, int32_t index) {
    if (set < 0 || uint32_t(set) >= animation_sets::kFigureClipSetCount) return 0;
    const uint32_t clip = anim::ClipAt(g, animation_sets::kFigureClipSets + 4 * uint32_t(set), index);
    anim::BindClip(g, player, clip);
    return clip;
}

void SwitchClip(Guest& g, FigureControllerPtr c, FigureRecordPtr rec, float t) {
    const uint32_t player = c->player;
    c->clipRate = float(rec->clipRate);
    // The old clip must be advanced before BindFigureClip replaces it, because its phase can no
    // longer be read from the player afterwards.
    const float clip_phase = anim::AdvancePlayer(g, player, t);
    // Stored whether or not the bind finds a clip, so an index without a clip is not switched to
    // again on the next update.
    c->currentClip = int32_t(rec->clipIndex);
    const uint32_t clip = BindFigureClip(g, player, rec->clipSet, rec->clipIndex);
    if (rec->keepPhase == 0) return;
    // The new clip continues from the phase the old one had reached.
    const float length = clip ? ComputeClipLength(g, AnimationClipPtr(clip)) : 0.0f;
    // Turns the phase back into a distance along the new clip: length 2.0 and phase 0.25 give 0.5,
    // times the two tuning factors. Without a clip the length is 0 and the player is stepped by 0.
    anim::StepPlayer(g, player,
                     length * clip_phase * LoadF32(controller_tuning::kFigurePhaseScale) *
                         LoadF32(controller_tuning::kFigureAnimationStep));
}

// The pose's world matrix of `bone`, or 0 when the skeleton has no such bone
// (an index of -1 means it was not found by name).
uint32_t BoneWorldMatrix(SkeletonPosePtr pose, int32_t bone) {
    const uint32_t worlds = pose->worldMatrices;
    if (bone < 0 || bone >= int32_t(pose->boneCount) || worlds == 0) return 0;
    return worlds + uint32_t(bone) * uint32_t(sizeof(Matrix44));
}

// Publishes where the anchor bone is in the world this frame.
void PublishAnchor(Guest& g, SkeletonPosePtr pose, const float r[3], float facing) {
    const uint32_t bone = BoneWorldMatrix(pose, int32_t(Load32(animation_sets::kFigureBoneIndices)));
    if (bone == 0) return;
    StackBuffer matrices(g, 2 * sizeof(Matrix44));
    const MatrixPtr world(matrices.address());
    const MatrixPtr anchor(matrices.address() + sizeof(Matrix44));
    BuildFigureWorldMatrix(g, world, r, facing);
    // The bone matrix is relative to the figure, so it comes first and the figure's world matrix
    // second; swapped, the anchor would land in the wrong place.
    MatrixMultiply(g, anchor, MatrixPtr(bone), world);
    MatrixGetTranslation(g, FloatPtr(animation_sets::kFigureBoneAnchor), anchor);
}

// The Player of application slot `slot`, 0 when there is none.
uint32_t SlotPlayer(int32_t slot) {
    if (slot < 0 || slot >= kPlayerSlotCount) return 0;
    const GuestPtr<PlayerSlot> owner(Load32(kTitleAppSlotPointers + 4 * uint32_t(slot)));
    return owner ? uint32_t(owner->player) : 0u;
}

int32_t PlayStatePhase() {
    const GuestPtr<Match> match(Load32(kTitleAppMatch));
    const GuestPtr<PlayState> state(match ? uint32_t(match->play_state) : 0u);
    // Without a Match or play state the phase counts as 0, which differs from kNoMarkerPhase and
    // so does not suppress markers.
    return state ? int32_t(state->phase) : 0;
}

}  // namespace

void BuildFigureWorldMatrix(Guest& g, MatrixPtr out, const float r[3], float facing) {
    StackBuffer matrices(g, 2 * sizeof(Matrix44));
    const MatrixPtr turn(matrices.address());
    const MatrixPtr move(matrices.address() + sizeof(Matrix44));
    const float s = LoadF32(kFigureScale);
    // Scale, then turn, then move. With the translation last, r stays in world units and is
    // neither scaled nor swung around the origin.
    MatrixSetTransform(g, out, MatrixModeScale, s, s, s);
    MatrixSetTransform(g, turn, MatrixModeRotateY, facing, 0.0f, 0.0f);
    MatrixSetTransform(g, move, MatrixModeTranslate, r[0], r[1], r[2]);
    MatrixMultiplyInPlace(g, out, turn);
    MatrixMultiplyInPlace(g, out, move);
}

uint32_t GetFigureAnimationPlayer(Guest&, FigureControllerPtr c) { return c->player; }
TITLE_FUNCTION_SYNTHETIC(GetFigureAnimationPlayer);

void UpdateFigureController(Guest& g, FigureControllerPtr c, float t, float dt) {
    if (int32_t(LoadShared32(camera_data::kMatchPresentationGate)) != 1) return;
    const uint32_t player = c->player;
    const SkeletonPosePtr pose(c->pose);
    const FigureRecordPtr rec(c->record);
    // Built while quitting (or an allocation failed): nothing to animate.
    if (!player || !pose || !rec) return;
    Assert(g, int32_t(pose->boneCount) <= kFigureRecordBones);

    const float t_x = float(rec->vx) * t;
    const float t_y = float(rec->vy) * t;
    const float t_h = float(rec->vheight) * t;
    // The record's height becomes the second axis and its y the negated third. A record at x 2, y
    // 3, height 1 with no velocity gives (2, 1, -3); a vx of 4 with t 0.5 adds 2 to the first
    // value.
    const float r[3] = {float(rec->x) + t_x, float(rec->height) + t_h, -(float(rec->y) + t_y)};
    const float facing = rec->facing;

    const int32_t wanted = rec->clipIndex;
    // A negative index asks for no change, so the current clip keeps playing.
    if (wanted >= 0 && wanted != int32_t(c->currentClip)) SwitchClip(g, c, rec, t);
    // This clip gets an extra advance by t on top of the normal step below. The test follows
    // SwitchClip, so it applies from the update that switches to it.
    if (int32_t(c->currentClip) == kFigureDoubleStepClip) anim::AdvancePlayer(g, player, t);
    anim::StepPlayer(g, player, float(c->clipRate) * dt * LoadF32(controller_tuning::kFigureAnimationStep));
    anim::EvaluatePlayer(g, player, pose.address());

    // Done before the render slot is locked, so the anchor is published even when no frame can be
    // locked.
    if (rec->showAnchor != 0) PublishAnchor(g, pose, r, facing);

    const RenderSlotTablePtr table = ObjectSlotTable(g);
    const uint32_t handle = c->base.slot;
    const GuestPtr<PlayerFigureFrame> data(table ? LockRenderSlotForWrite(g, table, handle) : 0u);
    // Nothing is locked on this return. Past this point the slot is held, so a new early exit
    // would have to unlock it first.
    if (!data) return;

    // Only marker sides 0 and 1 have a side mark and a side model.
    int32_t marker_side = rec->markerSide;
    if (marker_side > 1) {
        AssertMsg(g, 0, kBadMarkerSideMessage, marker_side);
        marker_side = -1;
    }
    int32_t code = 0;
    uint32_t shown = 0;
    const int32_t slot = rec->playerSlot;
    if (slot >= 0 && (marker_side >= 0 || rec->showAnchor != 0)) {
        shown = SlotPlayer(slot);
        // The marker stays 0 while the player moves, is above the ground or the play state is in
        // phase 1. The side mark then keeps its last value.
        if (shown && !calls::IsControllerMoving(g, shown) && !(float(rec->height) > 0.0f) &&
            PlayStatePhase() != kNoMarkerPhase) {
            const bool side_one = calls::IsTeamSideOne(g, calls::GetPlayerTeam(g, shown));
            if (marker_side >= 0)
                Store32(animation_sets::kFigureSideMarks + 4 * uint32_t(marker_side), side_one ? 1u : 0u);
            code = side_one ? 2 : 1;
            // Marker side 1 has just stored its own mark and compares it with the last one stored
            // for side 0. If both are 1, its code changes from 2 to 3; side 0 keeps 1 or 2.
            if (marker_side == 1 &&
                Load32(animation_sets::kFigureSideMarks) == Load32(animation_sets::kFigureSideMarks + 4))
                code = 3;
        }
    }
    data->markerKind = uint32_t(code);

    UpdateFigureStreak(g, c, r, facing, shown, dt);

    data->position[0] = r[0];
    data->position[1] = r[1];
    data->position[2] = r[2];
    data->position[3] = 1.0f;
    data->heading = facing;
    data->controlIndex = marker_side;
    data->markerPart = rec->showAnchor;
    data->renderFlag = rec->renderFlag;
    // Comes after the first store to markerKind, so 4 replaces whichever code was chosen, 0
    // included.
    if (rec->forceMarker4 != 0 && marker_side >= 0) data->markerKind = 4u;
    const GuestPtr<SharedRecord28> stats(calls::GetPlayerMatchStats(g, c->sharedRecordIndex));
    const float shared = stats ? float(stats->value0) : 0.0f;
    data->sharedValue = shared;
    data->one = 1.0f;
    // Never more than the record holds, whatever the pose's count.
    anim::CopyPoseMatrices(pose.address(), data.At(&PlayerFigureFrame::bones).address(), kFigureRecordBones);

    // Tests the player, not the marker code, so the side model is still updated while movement or
    // a jump hides the marker. Its height is passed as 0.0 instead of r[1].
    if (marker_side >= 0 && slot >= 0 && shown) {
        const uint8_t link = calls::GetShotBoostFlag(g, shown);
        CallGuest(g, GuestAddressOf<&ForwardToSideModel>(), marker_side, r[0], 0.0f, r[2], 1.0f,
                  uint32_t(GuestPtr<Player>(shown)->byte0), shared, uint32_t(link), 1.0f);
    }
    UnlockRenderSlotWrite(g, table, handle);
}
TITLE_FUNCTION_SYNTHETIC(UpdateFigureController);

}  // namespace title
