/*
 * Carries an overlay from construction to deletion. Setup finds the model for the kind and has a
 * pose, a weight table and a player built for it; the update then steps the clip, works out a
 * position from the kind and writes one record into the controller's render slot. Construction has
 * to come before setup, which sets some fields only for certain kinds. The owner learns that the
 * clip is over by asking for the finished flag, which the update sets.
 */
#include "generated/default/presentation/overlay_controller.h"

#include <cstring>

#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/core/math_matrix.h"
#include "generated/default/models/animation_player.h"
#include "generated/default/models/material.h"
#include "generated/default/models/model_instance.h"
#include "generated/default/models/model_resource.h"
#include "generated/default/models/skeleton_pose.h"
#include "generated/default/presentation/animation_sets.h"
#include "generated/default/presentation/controller_data.h"
#include "generated/default/presentation/controller_tuning.h"
#include "generated/default/presentation/presentation_animation.h"
#include "generated/default/render/camera_data.h"
#include "generated/default/render/model_object_frames.h"
#include "generated/default/render/objects/model_render_object.h"
#include "generated/default/sim/ball.h"
#include "generated/default/sim/slot_player.h"
#include "generated/default/users/resource_registry.h"

namespace title {

namespace anim = presentation_animation;
using namespace controller_tuning;

using OverlayRecord = WeightedModelFrameOf<uint32_t(kOverlayBoneLimit)>;

// The base is constructed first and the overlay's own vtable is stored after it, so this vtable is
// the one that stands.
OverlayControllerPtr ConstructOverlayController(Guest& g, OverlayControllerPtr c) {
    ConstructPresentationController(g, c.At(&OverlayController::base));
    c->base.vtable = controller_data::kOverlayControllerVtable;
    c->finished = 0;
    c->kind = 0;
    c->variant = 0;
    for (auto& p : c->placement) p = 0.0f;
    c->mode = 0;
    c->visible = 1;
    c->materialCount = 0;
    c->loop = 0;
    // Zero means absent for the player, pose and weights: the update and the delete both test for
    // it, so an overlay that was never set up can still be deleted.
    c->player = 0u;
    c->pose = 0u;
    c->weights = 0u;
    c->skeleton = 0u;
    return c;
}
TITLE_FUNCTION_SYNTHETIC(ConstructOverlayController);

void SetUpOverlayController(Guest& g, OverlayControllerPtr c, int32_t kind, int32_t variant, float x, float y,
                            float z, float w, uint8_t loop) {
    c->kind = kind;
    c->variant = variant;
    c->placement[0] = x;
    c->placement[1] = y;
    c->placement[2] = z;
    c->placement[3] = w;
    c->loop = loop;
    // Other kinds leave mode alone and rely on the 0 from the constructor.
    if (kind == 9) c->mode = 2;
    if (kind == 10) c->mode = 1;

    // A kind past the name table has no model, like a name the registry lacks.
    const ModelResourcePtr model(
        kind >= 0 && kind < kOverlayKindCount
            ? CallGuest<uint32_t>(g, GuestAddressOf<&FindResourceKind7>(),
                                  kOverlayModelNames + kOverlayModelNameSize * uint32_t(kind))
            : 0u);
    if (!model) {
        // Without a model the update skips the animation and publishes the transform with no bones
        // and no new weights.
        c->pose = 0u;
        c->player = 0u;
        c->weights = 0u;
        return;
    }
    // The limits match the array sizes of the render record. The builder only reports a model that
    // exceeds them, so the update clamps both counts again before it writes.
    const auto parts =
        anim::BuildWeightedAnimation(g, model.address(), kOverlayMaterialLimit, kOverlayBoneLimit, loop);
    c->skeleton = parts.skeleton;
    c->pose = parts.pose;
    c->materialCount = parts.materialCount;
    c->weights = parts.weights;
    c->player = parts.player;
    const uint32_t player = parts.player;
    const uint32_t clips = CallGuest<uint32_t>(g, GuestAddressOf<&GetModelField312>(), model.address());
    // A model without clips binds 0, which the update sees through BoundClip and then leaves the
    // player unstepped.
    if (player) anim::BindClip(g, player, int32_t(model->clipCount) > 0 ? clips : 0u);
}
TITLE_FUNCTION_SYNTHETIC(SetUpOverlayController);

void CourtToRenderPoint(Guest&, GuestPtr<be<float>> out, GuestPtr<be<float>> in) {
    // All three inputs are read before anything is written, so out and in may be the same point.
    // For example (3, 5, 2) becomes (3, 2, -5, 1).
    const float x = in[0], y = in[1], height = in[2];
    out[0] = x;
    out[1] = height;
    out[2] = -y;
    out[3] = 1.0f;
}
TITLE_FUNCTION_SYNTHETIC(CourtToRenderPoint);

namespace {

// Where the ball marker sits: on the holder's anchor bone, or on the loose
// ball carried forward to the phase.
void BallMarkerPosition(Guest& g, float phase, float out[3]) {
    // A held ball takes precedence over the loose position. With no holder and no ball state, out
    // is left as the caller set it, here the origin.
    const uint32_t ball = SessionBall();
    const uint32_t holder = ball ? CallGuest<uint32_t>(g, GuestAddressOf<&GetBallHolder>(), ball) : 0u;
    if (holder) {
        // The anchor is copied as it stands, without the axis change that the loose ball goes
        // through.
        for (uint32_t i = 0; i < 3; ++i) out[i] = LoadF32(animation_sets::kFigureBoneAnchor + 4 * i);
        return;
    }
    const GuestPtr<MatchSession> session(Load32(kTitleAppMatchSession));
    const uint32_t court = session ? uint32_t(session->ball_state) : 0u;
    if (!court) return;
    // The conversion takes guest addresses, so both points, four floats each, live in a guest
    // stack buffer rather than in host arrays.
    StackBuffer points(g, 2 * 4 * sizeof(float));
    const GuestPtr<be<float>> ahead(points.address());
    const GuestPtr<be<float>> render(points.address() + 4 * sizeof(float));
    // Each coordinate is the first triple plus the second times the phase: 10 with a rate of 4 at
    // phase 0.5 gives 12. The sum is made in court axes and converted afterwards.
    for (uint32_t i = 0; i < 3; ++i) ahead[i] = LoadF32(court + 4 * i) + LoadF32(court + 12 + 4 * i) * phase;
    ahead[3] = 0.0f;
    CourtToRenderPoint(g, render, ahead);
    for (uint32_t i = 0; i < 3; ++i) out[i] = render[i];
}

}  // namespace

void UpdateOverlayController(Guest& g, OverlayControllerPtr c, float phase, float dt) {
    // Unless the gate is 1, the clip does not advance and the slot is not written.
    if (int32_t(LoadShared32(camera_data::kMatchPresentationGate)) != 1) return;
    const uint32_t player = c->player;
    const uint32_t pose = c->pose;
    if (player && anim::BoundClip(player)) {
        anim::StepPlayer(g, player, dt * LoadF32(kOverlayRate));
        // The time was already added by the step above, so a step of 0 only reads the progress;
        // passing dt here would count the frame twice.
        const float progress = anim::AdvancePlayer(g, player, 0.0f);
        // Once progress is past the threshold the pose is no longer evaluated, so it keeps its
        // last matrices, and these are still published while the overlay is visible.
        if (LoadF32(kOverlayEndThreshold) < progress)
            c->finished = 1;
        else if (pose)
            anim::EvaluatePlayer(g, player, pose);
    }

    float position[3] = {0.0f, 0.0f, 0.0f};
    float angle = 0.0f;
    // Kinds outside the cases below stay at the origin with no turn.
    const int32_t kind = c->kind;
    if (kind == 0) {
        BallMarkerPosition(g, phase, position);
    } else if (kind == 1 || (kind >= 10 && kind <= 12)) {
        for (uint32_t i = 0; i < 3; ++i) position[i] = c->placement[i];
    } else if (kind >= 2 && kind <= 9) {
        // Variant 1 picks the first placement and every other value the second. Only x and the
        // angle differ; y and z stay 0.
        const bool first = int32_t(c->variant) == 1;
        position[0] = LoadF32(first ? kOverlayFirstX : kOverlaySecondX);
        angle = LoadF32(first ? kOverlayFirstAngle : kOverlaySecondAngle);
    }
    // This test comes after the animation step, so a hidden overlay keeps playing and can still
    // finish.
    if (c->visible != 1) return;

    StackBuffer matrices(g, 4 * sizeof(Matrix44));
    const MatrixPtr scale(matrices.address());
    const MatrixPtr turn(matrices.address() + sizeof(Matrix44));
    const MatrixPtr move(matrices.address() + 2 * sizeof(Matrix44));
    const MatrixPtr transform(matrices.address() + 3 * sizeof(Matrix44));
    const float s = LoadF32(kOverlayScale);
    MatrixSetTransform(g, scale, MatrixModeScale, s, s, s);
    MatrixSetTransform(g, turn, MatrixModeRotateY, angle, 0.0f, 0.0f);
    MatrixSetTransform(g, move, MatrixModeTranslate, position[0], position[1], position[2]);
    // The product is built in the order scale, turn, move. Matrix products do not commute, so
    // swapping factors would change where the model ends up.
    MatrixMultiply(g, transform, scale, turn);
    MatrixMultiplyInPlace(g, transform, move);

    const RenderSlotTablePtr table = ObjectSlotTable(g);
    const uint32_t handle = c->base.slot;
    // A failed lock leaves nothing to unlock. After a successful one, every path has to reach the
    // unlock at the end.
    const GuestPtr<OverlayRecord> record(table ? LockRenderSlotForWrite(g, table, handle) : 0u);
    if (!record) return;
    // The record holds 160 bones and 32 weights: a larger model writes only those.
    int32_t bones = pose ? int32_t(SkeletonPosePtr(pose)->boneCount) : 0;
    // The count is held to 0 to 160, so 170 bones publish 160 and a missing pose publishes 0. The
    // same number bounds the copy and goes into matrixCount.
    if (bones < 0) bones = 0;
    if (bones > kOverlayBoneLimit) bones = kOverlayBoneLimit;
    anim::CopyPoseMatrices(pose, record.At(&OverlayRecord::bones).address(), bones);
    const uint32_t weights = c->weights;
    int32_t material_count = c->materialCount;
    if (material_count > kOverlayMaterialLimit) material_count = kOverlayMaterialLimit;
    // Without a weight table the loop does not run and the record's weights keep what the slot
    // held.
    for (int32_t i = 0; weights && i < material_count; ++i)
        record->weights[uint32_t(i)] =
            CallGuest<float>(g, GuestAddressOf<&GetWeightTableWeight>(), weights, i);
    std::memcpy(GuestToHost(record.At(&OverlayRecord::root).address()), GuestToHost(transform.address()),
                sizeof(Matrix44));
    record->matrixCount = bones;
    UnlockRenderSlotWrite(g, table, handle);
}
TITLE_FUNCTION_SYNTHETIC(UpdateOverlayController);

// The byte is stored as given, but the update publishes only for exactly 1, so a value such as 2
// hides the overlay too.
void SetOverlayControllerVisible(Guest&, OverlayControllerPtr c, uint8_t visible) { c->visible = visible; }
TITLE_FUNCTION_SYNTHETIC(SetOverlayControllerVisible);

uint8_t IsOverlayControllerFinished(Guest&, OverlayControllerPtr c) { return c->finished; }
TITLE_FUNCTION_SYNTHETIC(IsOverlayControllerFinished);

OverlayControllerPtr DeleteOverlayController(Guest& g, OverlayControllerPtr c, uint32_t flags) {
    // The player goes first because it was built over the pose and the weights. The skeleton is
    // not freed here, since it was obtained from the model.
    if (const uint32_t player = c->player) CallVirtual(g, player, 0, 1u);
    if (const uint32_t pose = c->pose) CallVirtual(g, pose, 0, 1u);
    if (const uint32_t weights = c->weights) {
        CallGuest(g, GuestAddressOf<&DeleteHeldObject>(), weights);
        FreeTracked(g, weights);
    }
    // When bit 0 of flags is clear the block outlives this call, so the freed addresses are wiped
    // from it.
    c->player = 0u;
    c->pose = 0u;
    c->weights = 0u;
    DestructPresentationController(g, c.At(&OverlayController::base));
    if (flags & 1) FreeTracked(g, c.address());
    return c;
}
TITLE_FUNCTION_SYNTHETIC(DeleteOverlayController);

}  // namespace title
