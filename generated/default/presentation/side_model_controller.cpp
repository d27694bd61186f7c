/*
 * Drives a small skinned model per side from inputs that other controllers send each frame.
 * LoadSideModel builds the pose, player and weights, sorts the model's clips into four named slots
 * and enters the controller in a two-entry registry. ForwardToSideModel finds it there and stores
 * the inputs, which take effect at the next update. That update plays the bound clip, publishes
 * the frame, and then lets the fade value and the trigger choose the clip for later frames.
 * Destruction releases what was built and takes the controller out of the registry.
 */
#include "generated/default/presentation/side_model_controller.h"

#include <cstring>

#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/core/math_matrix.h"
#include "generated/default/core/system_services.h"
#include "generated/default/models/animation_clip.h"
#include "generated/default/models/animation_player.h"
#include "generated/default/models/material.h"
#include "generated/default/models/model_instance.h"
#include "generated/default/models/model_resource.h"
#include "generated/default/models/skeleton_pose.h"
#include "generated/default/presentation/controller_tuning.h"
#include "generated/default/presentation/presentation_animation.h"
#include "generated/default/render/camera_data.h"
#include "generated/default/render/model_object_frames.h"
#include "generated/default/render/objects/model_render_object.h"
#include "generated/default/users/resource_registry.h"

namespace title {

namespace anim = presentation_animation;
using namespace controller_tuning;

namespace {

// The largest count whose byte size fits 32 bits: 4 * 0x3FFFFFFF is 0xFFFFFFFC, and one entry more
// would wrap to 0.
constexpr uint32_t kLargestSideModelClipArray = 0x3FFFFFFF;

// Does no range check; callers must pass side 0 or 1.
uint32_t SideModelRegistryEntry(int32_t side) { return kSideModelControllers + 4 * uint32_t(side); }

// Gives 0 both without an array and for a slot that no clip of the model filled. The array has at
// least four entries, so slots 0 to 3 need no check.
uint32_t SideModelClip(SideModelControllerPtr c, int32_t slot) {
    const uint32_t clips = c->namedClips;
    return clips ? Load32(clips + 4 * uint32_t(slot)) : 0u;
}

// For changes caused by the inputs. The change at the end of a clip binds slot 3 directly, without
// this reset.
void SwitchSideModelClip(Guest& g, SideModelControllerPtr c, int32_t slot) {
    anim::ResetPlayer(g, c->player);
    anim::BindClip(g, c->player, SideModelClip(c, slot));
}

// The slot of the clip name `name` among the four, -1 for any other name.
int32_t SideModelClipSlot(uint32_t name) {
    if (name == 0) return -1;
    // The names lie in a table of fixed-size entries, and the comparison is exact, including case.
    for (int32_t k = 0; k < kSideModelNamedClips; ++k) {
        if (std::strcmp(GuestPtr<char>(name).get(),
                        GuestPtr<char>(kSideModelClipNames + kSideModelClipNameSize * uint32_t(k)).get()) ==
            0)
            return k;
    }
    return -1;
}

}  // namespace

void LoadSideModel(Guest& g, SideModelControllerPtr c, int32_t side) {
    // Cleared before the quit check so that the destructor finds zeros after an early return. On a
    // quit the side is not registered either.
    c->namedClips = 0u;
    c->player = 0u;
    c->pose = 0u;
    c->weights = 0u;
    if (CallGuest<uint8_t>(g, GuestAddressOf<&IsQuitRequested>()) != 0) return;
    c->side = side;
    c->clipState = 0;
    const ModelResourcePtr model(
        CallGuest<uint32_t>(g, GuestAddressOf<&FindResourceKind7>(), kSideModelName));
    // A missing resource was reported by the look-up: nothing to load, but the side still registers.
    if (!model) {
        RegisterSideModel(g, side, c);
        return;
    }
    const auto parts =
        anim::BuildWeightedAnimation(g, model.address(), kSideModelMaterialLimit, kSideModelBoneLimit, 0);
    c->skeleton = parts.skeleton;
    c->pose = parts.pose;
    c->materialCount = parts.materialCount;
    c->weights = parts.weights;
    c->player = parts.player;
    const uint32_t player = parts.player;

    // One slot per clip, and never fewer than the four named slots: a model
    // with fewer clips can still name any of them.
    const int32_t clip_count = model->clipCount;
    c->clipCount = clip_count;
    // A model with 2 clips gets 4 slots and one with 7 gets 7. A negative count turns into a huge
    // unsigned one and ends in the 0 case.
    const uint32_t slots = uint32_t(clip_count) > kLargestSideModelClipArray ? 0u
                           : clip_count < kSideModelNamedClips               ? uint32_t(kSideModelNamedClips)
                                                                             : uint32_t(clip_count);
    // With 0 slots the request is 0xFFFFFFFF bytes instead of none, a size meant to fail, which
    // leaves namedClips at 0.
    const uint32_t named = AllocTracked(g, slots ? 4 * slots : 0xFFFFFFFFu);
    if (named) std::memset(GuestToHost(named), 0, 4 * slots);
    c->namedClips = named;
    const uint32_t clips = CallGuest<uint32_t>(g, GuestAddressOf<&GetModelField312>(), model.address());
    if (named && clips) {
        for (int32_t i = 0; i < clip_count; ++i) {
            const uint32_t clip = clips + sizeof(AnimationClip) * uint32_t(i);
            const int32_t slot = SideModelClipSlot(AnimationClipPtr(clip)->name);
            // The slot points into the model's own clip array, so the model has to outlive the
            // controller. If two clips share a name, the later one takes the slot.
            if (slot >= 0) Store32(named + 4 * uint32_t(slot), clip);
        }
    }
    // Starts on the first clip in the model's order, whatever its name, which need not be the clip
    // in slot 0.
    if (player) anim::BindClip(g, player, clip_count > 0 ? clips : 0u);
    RegisterSideModel(g, side, c);
}
TITLE_FUNCTION_SYNTHETIC(LoadSideModel);

void SetSideModelState(Guest&, SideModelControllerPtr c, float x, float y, float z, float w,
                       uint8_t spare_flag, float fade_value, uint8_t trigger, float fade_reference) {
    c->position[0] = x;
    c->position[1] = y;
    c->position[2] = z;
    c->position[3] = w;
    c->spareFlag = spare_flag;
    c->fadeValue = fade_value;
    c->trigger = trigger;
    c->fadeReference = fade_reference;
}
TITLE_FUNCTION_SYNTHETIC(SetSideModelState);

void RegisterSideModel(Guest& g, int32_t side, SideModelControllerPtr c) {
    const bool inside = side == 0 || side == 1;
    Assert(g, inside);
    if (inside) Store32(SideModelRegistryEntry(side), c.address());
}
TITLE_FUNCTION_SYNTHETIC(RegisterSideModel);

SideModelControllerPtr RegisteredSideModel(int32_t side) {
    // Unlike registration, a side outside the range is not reported here; the caller just gets 0.
    if (side != 0 && side != 1) return SideModelControllerPtr(0u);
    return SideModelControllerPtr(Load32(SideModelRegistryEntry(side)));
}

void ForwardToSideModel(Guest& g, int32_t side, float x, float y, float z, float w, uint8_t spare_flag,
                        float fade_value, uint8_t trigger, float fade_reference) {
    // Assert only reports a bad side; the look-up below then gives 0 and the call is dropped.
    Assert(g, side == 0 || side == 1);
    // A side whose asset selection built no side model has nothing to drive.
    const SideModelControllerPtr c = RegisteredSideModel(side);
    if (!c) return;
    SetSideModelState(g, c, x, y, z, w, spare_flag, fade_value, trigger, fade_reference);
}
TITLE_FUNCTION_SYNTHETIC(ForwardToSideModel);

void SetSideModelAssetSet(Guest&, SideModelControllerPtr c, int32_t asset_set) { c->assetSet = asset_set; }
TITLE_FUNCTION_SYNTHETIC(SetSideModelAssetSet);

void UpdateSideModelController(Guest& g, SideModelControllerPtr c, float, float dt) {
    // While the gate is not 1 the whole update is skipped, so stored inputs wait and nothing is
    // published.
    if (int32_t(LoadShared32(camera_data::kMatchPresentationGate)) != 1) return;
    const uint32_t player = c->player;
    const uint32_t pose = c->pose;
    // A failed load leaves the pose or the player 0: no animation without both.
    if (player && pose && anim::BoundClip(player)) {
        anim::StepPlayer(g, player, dt * LoadF32(kSideModelRate));
        const float progress = anim::AdvancePlayer(g, player, 0.0f);
        if (LoadF32(kSideModelEndThreshold) < progress) {
            // armed means that the slot 2 clip was started by the trigger; when a clip then runs
            // past its end, slot 3 follows. Without it nothing is evaluated and the pose stays as
            // it was.
            if (c->armed != 0) {
                c->armed = 0;
                c->clipState = 3;
                anim::BindClip(g, player, SideModelClip(c, 3));
            }
        } else {
            anim::EvaluatePlayer(g, player, pose);
        }
    }
    // The steps above have already run, so the animation advances, and may move on to slot 3, even
    // when the rest is skipped.
    if (c->visible != 1) return;

    // The matrix functions take guest addresses, so the three temporaries need guest stack memory.
    StackBuffer matrices(g, 3 * sizeof(Matrix44));
    const MatrixPtr translation(matrices.address());
    const MatrixPtr scale(matrices.address() + sizeof(Matrix44));
    const MatrixPtr model(matrices.address() + 2 * sizeof(Matrix44));
    MatrixSetTransform(g, translation, 3, c->position[0], c->position[1], c->position[2]);
    const float s = LoadF32(kSideModelScale);
    MatrixSetTransform(g, scale, 2, s, s, s);
    // Scale and translation do not commute: swapping the operands changes whether the position is
    // scaled as well.
    MatrixMultiply(g, model, scale, translation);

    const RenderSlotTablePtr table = ObjectSlotTable(g);
    const uint32_t handle = c->base.slot;
    GuestPtr<BlendedModelFrame> record(table ? LockRenderSlotForWrite(g, table, handle) : 0u);
    // Read once, so the published fade value is the same one that the clip choice below compares.
    const float fade = c->fadeValue;
    if (record) {
        anim::CopyPoseMatrices(pose, record.At(&BlendedModelFrame::bones).address(),
                               int32_t(kBlendedModelBones));
        // The record holds four weights: a model with more materials writes only those.
        const uint32_t weights = c->weights;
        int32_t material_count = c->materialCount;
        if (material_count > int32_t(kBlendedModelWeights)) material_count = int32_t(kBlendedModelWeights);
        for (int32_t i = 0; weights && i < material_count; ++i)
            record->weights[uint32_t(i)] =
                CallGuest<float>(g, GuestAddressOf<&GetWeightTableWeight>(), weights, i);
        std::memcpy(GuestToHost(record.At(&BlendedModelFrame::root).address()), GuestToHost(model.address()),
                    sizeof(Matrix44));
        record->partParameter = fade;
    }

    // The record is still locked here. Its bones were copied before any switch below, while its
    // clip state is written afterwards, so a frame can carry the new state with the old clip's
    // pose.
    if (player) {
        // With a factor of 0.5 and a reference of 10, say, the limit is 5: a fade value of 4 binds
        // slot 1, and 5 goes back to slot 0. Testing the bound clip as well keeps a switch from
        // restarting the clip every frame.
        const float limit = LoadF32(kSideModelFadeFactor) * float(c->fadeReference);
        const uint32_t bound = anim::BoundClip(player);
        if (limit > fade && bound != SideModelClip(c, 1)) {
            SwitchSideModelClip(g, c, 1);
            c->clipState = 1;
        } else if (fade >= limit && bound == SideModelClip(c, 1)) {
            SwitchSideModelClip(g, c, 0);  // the published state stays 1
        }
        // Read again because the fade test may just have switched clips. The trigger is handled
        // second, so its choice wins when both switch in one update.
        const uint32_t now = anim::BoundClip(player);
        // With the fade value at or above the limit, a trigger that turns on binds slot 2 with
        // state 2; the end of that clip brings slot 3 and state 3. Holding the trigger then
        // changes nothing, since slot 3 blocks a new start, and turning it off returns to slot 0
        // and state 0.
        if (c->trigger != 0) {
            if (now != SideModelClip(c, 3) && c->armed == 0) {
                c->armed = 1;
                SwitchSideModelClip(g, c, 2);
                c->clipState = 2;
            }
        } else if (now == SideModelClip(c, 3) || now == SideModelClip(c, 2)) {
            SwitchSideModelClip(g, c, 0);
            c->clipState = 0;
        }
    }
    if (record) {
        record->clipState = int32_t(c->clipState);
        UnlockRenderSlotWrite(g, table, handle);
    }
}
TITLE_FUNCTION_SYNTHETIC(UpdateSideModelController);

void DestructSideModelController(Guest& g, SideModelControllerPtr c) {
    if (const uint32_t player = c->player) CallVirtual(g, player, 0, 1u);
    if (const uint32_t pose = c->pose) CallVirtual(g, pose, 0, 1u);
    // The weight table is released in two steps, first what it holds and then its own memory,
    // unlike the player and pose, which go through their vtables.
    if (const uint32_t weights = c->weights) {
        CallGuest(g, GuestAddressOf<&DeleteHeldObject>(), weights);
        FreeTracked(g, weights);
    }
    FreeTracked(g, c->namedClips);
    // The released addresses are cleared so that no later use of the controller can reach them.
    c->player = 0u;
    c->pose = 0u;
    c->weights = 0u;
    c->namedClips = 0u;
    // The feed and the figures find the model through the registry: never leave it pointing here.
    for (int32_t side = 0; side < 2; ++side)
        if (Load32(SideModelRegistryEntry(side)) == c.address()) Store32(SideModelRegistryEntry(side), 0u);
    DestructPresentationController(g, c.At(&SideModelController::base));
}

SideModelControllerPtr DeleteSideModelController(Guest& g, SideModelControllerPtr c, uint32_t flags) {
    // Destruction has to come before the free, as it reads the controller's fields. Bit 0 of flags
    // decides whether the memory goes too; the address is returned either way and must not be used
    // after a free.
    DestructSideModelController(g, c);
    if (flags & 1) FreeTracked(g, c.address());
    return c;
}
TITLE_FUNCTION_SYNTHETIC(DeleteSideModelController);

}  // namespace title
