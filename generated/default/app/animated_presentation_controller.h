#pragma once
// The application core's presentation controller classes: the figure group
// (eight skinned figures, each playing clips drawn at random from a shared
// table at a level that follows the presentation's mood word) and the side
// model's constructor. The side model's class table and operations are the
// presentation's (presentation/side_model_controller.h); the event controller
// has its own file.

#include <cstddef>
#include <cstdint>

#include "generated/default/presentation/controller_base.h"

namespace title {

inline constexpr uint32_t kAnimatedPresentationControllerSize = 144;
inline constexpr uint32_t kEventPresentationControllerSize = 148;
inline constexpr uint32_t kModelPresentationControllerSize = 100;
inline constexpr uint32_t kAnimatedPresentationControllerVtable = 0x8200e9ec;
inline constexpr uint32_t kEventPresentationControllerVtable = 0x8200ea2c;
inline constexpr uint32_t kModelPresentationControllerVtable = 0x8200eaa0;

namespace figure_group_data {
// Shared globals: the clip table (a PointerArray, 0 when not loaded) and the
// skeleton every figure's pose is built on.
inline constexpr uint32_t kPresentationClipTable = 0x822c50c4;
inline constexpr uint32_t kFigureSkeleton = 0x822c50c8;
// Title data: the figure model's name, the clip names (pointers) and the clip
// choice table (rows of five clip indexes, -1 for no choice, one row per level).
inline constexpr uint32_t kFigureModelName = 0x8200e9c4;
inline constexpr uint32_t kClipNames = 0x82292dbc;
inline constexpr uint32_t kClipChoiceTable = 0x82292d80;
inline constexpr int32_t kClipCount = 11;
inline constexpr int32_t kClipChoiceColumns = 5;
inline constexpr int32_t kClipChoiceRows = 3;  // the table ends where the clip names begin
// The clip played at level 0 while the held-event timer runs.
inline constexpr int32_t kSpecialClip = 7;
// Floats of the image, each written by the table that first needed it.
inline constexpr uint32_t kFloor = 0x82001324;
inline constexpr uint32_t kClipTimeScale = 0x8200ea04;
inline constexpr uint32_t kLevelDropChance = 0x8200ea08;
inline constexpr uint32_t kEvaluateWeight = 0x8200107c;
inline constexpr uint32_t kTimerRange = 0x82001590;
inline constexpr uint32_t kTimerMinimum = 0x82001208;
inline constexpr uint32_t kSpecialClipChance = 0x820015c0;
// Our own texts: the clip names the pointers lead to, 0x20 bytes each.
inline constexpr uint32_t kClipNameTexts = 0x846E9000;
}  // namespace figure_group_data

inline constexpr int32_t kAnimatedPoseSlots = 8;
// Each figure's bone matrices take one block of the render data.
inline constexpr uint32_t kFigureBlockBytes = 2560;
inline constexpr int32_t kFigureBlockBones = 40;

struct AnimatedPoseSlot {
    be<uint32_t> pose;    // SkeletonPose on the figure skeleton, 0 when its allocation failed
    be<uint32_t> player;  // AnimationPlayer on that pose, 0 when its allocation failed
    be<float> timer;      // seconds left of the current clip
    be<int32_t> level;    // row of the clip choice table
};
static_assert(sizeof(AnimatedPoseSlot) == 16);

struct AnimatedPresentationController {
    PresentationController base;
    be<int32_t> seenLevel;  // the mood word last seen, -1 after construction
    AnimatedPoseSlot slots[kAnimatedPoseSlots];
};
static_assert(sizeof(AnimatedPresentationController) == kAnimatedPresentationControllerSize);
static_assert(offsetof(AnimatedPresentationController, slots) == 16);

using AnimatedPresentationControllerPtr = GuestPtr<AnimatedPresentationController>;
using AnimatedPoseSlotPtr = GuestPtr<AnimatedPoseSlot>;

PresentationControllerPtr CreateAnimatedPresentationController(Guest& g, PresentationControllerPtr c);
void DestructAnimatedPresentationController(Guest& g, AnimatedPresentationControllerPtr c);
PresentationControllerPtr DeleteAnimatedPresentationController(Guest& g, PresentationControllerPtr c,
                                                               uint32_t flags);
// Slot 1 of the class: follows the mood word, restarts the figures whose
// clip time ran out, animates them and publishes their bone matrices; reads
// only the frame time `dt`.
void UpdateAnimatedPresentationController(Guest& g, AnimatedPresentationControllerPtr c, float, float dt);
// Draws the slot's next clip from its level's row and a new clip time. A row
// without any choice is reported and keeps the current clip; a level past the
// table's last row reads the last row.
void RestartAnimatedPoseSlot(Guest& g, AnimatedPoseSlotPtr slot);
void LoadPresentationClipTable(Guest& g);
void FreePresentationClipTable(Guest& g);

PresentationControllerPtr ConstructModelPresentationController(Guest& g, PresentationControllerPtr c);

}  // namespace title
