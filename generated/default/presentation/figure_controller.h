#pragma once
// An on-court player figure: it extrapolates the figure's position to the
// presentation time, switches and advances its animation clip, works out the
// figure's marker, draws the figure's streak into its second slot, writes the
// figure's own render record and hands the ground point to the side model of
// its marker side.

#include <cstddef>
#include <cstdint>

#include "generated/default/core/math_matrix.h"
#include "generated/default/presentation/controller_base.h"

namespace title {

struct FigureController {
    PresentationController base;
    be<uint32_t> record;            // +12: FigureRecord the owner tracks
    be<int32_t> sharedRecordIndex;  // +16: the slot's reload writes it here
    be<float> clipRate;
    be<int32_t> currentClip;  // -1 until the first clip the record asks for
    be<uint32_t> player;      // AnimationPlayer or 0
    be<uint32_t> pose;        // SkeletonPose or 0
    // The streak's state.
    be<float> streakTimer;  // time left in the fade, -1 when none runs
    be<float> anchor[4];    // the lagging anchor point
    be<int32_t> fadeFrames;
    be<float> savedB[4];  // the bone points the fade froze
    be<float> savedA[4];
    be<float> streakRatio;
    be<float> actionTime;     // remaining action time, -1 when unset
    be<uint32_t> streakSlot;  // +100: the second render object's slot handle, set by the owner
};
static_assert(sizeof(FigureController) == 104);
static_assert(offsetof(FigureController, sharedRecordIndex) == 16);
static_assert(offsetof(FigureController, streakTimer) == 36);
static_assert(offsetof(FigureController, actionTime) == 96);
static_assert(offsetof(FigureController, streakSlot) == 100);

using FigureControllerPtr = GuestPtr<FigureController>;

// The record holds this many bone matrices; a larger pose writes only these.
inline constexpr int32_t kFigureRecordBones = 130;
// The clip that runs the phase-keeping step a second time each frame.
inline constexpr int32_t kFigureDoubleStepClip = 50;

// The figure's world transform: its uniform scale, then its facing about the
// vertical axis, then the move to its render point `r`.
void BuildFigureWorldMatrix(Guest& g, MatrixPtr out, const float r[3], float facing);

uint32_t GetFigureAnimationPlayer(Guest& g, FigureControllerPtr c);
void UpdateFigureController(Guest& g, FigureControllerPtr c, float t, float dt);
// The streak: called only from the figure's update, with its own slot locked.
// `r` is the figure's render point, `player` the figure's Player or 0.
void UpdateFigureStreak(Guest& g, FigureControllerPtr c, const float r[3], float facing, uint32_t player,
                        float dt);

}  // namespace title
