/*
 * Animates a skinned figure and publishes its pose to a render slot. Each update advances the
 * player, switches clip if the opening side calls for it, steps by the frame time and only then
 * evaluates the pose, so the copied bones reflect the clip chosen in that update. The phase is
 * taken from the advance before any switch, so the new clip can start at the same fraction.
 */
#include "generated/default/presentation/clip_figure_controller.h"

#include <bit>

#include "generated/default/match/match_record.h"
#include "generated/default/match/match_setup.h"
#include "generated/default/models/animation_clip.h"
#include "generated/default/presentation/animation_sets.h"
#include "generated/default/presentation/controller_tuning.h"
#include "generated/default/presentation/presentation_animation.h"
#include "generated/default/render/camera_data.h"
#include "generated/default/render/model_object_frames.h"
#include "generated/default/render/objects/model_render_object.h"
#include "generated/default/snapshots/play_state.h"

namespace title {

namespace anim = presentation_animation;
using namespace controller_tuning;

namespace {

// Binds clip `index` and moves it to the phase the previous clip had reached.
void SwitchKeepingPhase(Guest& g, uint32_t player, int32_t index, float clip_phase) {
    const uint32_t clip = anim::ClipAt(g, animation_sets::kClipFigureClips, index);
    anim::BindClip(g, player, clip);
    // Phase 0.5 of a clip of length 4 gives 2 before the two scale factors. A missing clip counts
    // as length 0, so the step is 0.
    const float length = clip ? ComputeClipLength(g, AnimationClipPtr(clip)) : 0.0f;
    anim::StepPlayer(g, player,
                     length * clip_phase * LoadF32(kFigurePhaseScale) * LoadF32(kFigureAnimationStep));
}

}  // namespace

void UpdateClipFigureController(Guest& g, ClipFigureControllerPtr c, float t, float dt) {
    if (int32_t(LoadShared32(camera_data::kMatchPresentationGate)) != 1 || c->active == 0) return;
    const uint32_t player = c->player;
    const uint32_t pose = c->pose;
    // Built while quitting: no player or pose to run.
    if (!player || !pose) return;
    const GuestPtr<Match> match(Load32(kTitleAppMatch));
    const GuestPtr<PlayState> play_state(match ? uint32_t(match->play_state) : 0u);
    if (play_state && IsLeadInTimerAbove(g, play_state))
        anim::BindClip(g, player, anim::ClipAt(g, animation_sets::kClipFigureClips, 0));
    const float clip_phase = anim::AdvancePlayer(g, player, t);
    // Without a match the side is -1, which matches neither branch below, so the bound clip stays.
    const int32_t side =
        match ? CallGuest<int32_t>(g, GuestAddressOf<&GetOpeningSide>(), match.address()) : -1;
    // The flag makes each switch happen once per change of side; otherwise the clip would be bound
    // anew on each update.
    if (c->clipZeroBound == 0 && side == 0) {
        SwitchKeepingPhase(g, player, 0, clip_phase);
        c->clipZeroBound = 1;
    } else if (c->clipZeroBound != 0 && side == 1) {
        SwitchKeepingPhase(g, player, 1, clip_phase);
        c->clipZeroBound = 0;
    }
    anim::StepPlayer(g, player, dt * LoadF32(kFigureAnimationStep));
    anim::EvaluatePlayer(g, player, pose);

    const RenderSlotTablePtr table = ObjectSlotTable(g);
    const uint32_t handle = c->base.slot;
    GuestPtr<SceneModelFrame> record(table ? LockRenderSlotForWrite(g, table, handle) : 0u);
    // The animation has already advanced, so a missing table or refused lock only skips publishing
    // this pose.
    if (!record) return;
    record->position[0] = 0.0f;
    record->position[1] = 0.0f;
    record->position[2] = 1.0f;
    // The field is an integer, so the bit pattern of 1.0f is stored rather than the number 1.
    record->unused = std::bit_cast<uint32_t>(1.0f);
    record->turn = LoadF32(kClipFigureScale);
    record->valid = c->active;
    anim::CopyPoseMatrices(pose, record.At(&SceneModelFrame::bones).address(), int32_t(kPosedBones));
    UnlockRenderSlotWrite(g, table, handle);
}
TITLE_FUNCTION_SYNTHETIC(UpdateClipFigureController);

}  // namespace title
