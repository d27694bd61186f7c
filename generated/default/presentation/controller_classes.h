#pragma once
// The presentation controller classes the factory builds by name. The classes
// whose per-frame work is not built yet carry their construction and release
// only; their update does nothing until it lands. The ball, state, status,
// side, clip-figure and play-state classes have headers of their own.

#include <cstddef>
#include <cstdint>

#include "generated/default/presentation/ball_controller.h"
#include "generated/default/presentation/clip_figure_controller.h"
#include "generated/default/presentation/controller_base.h"
#include "generated/default/presentation/overlay_controller.h"
#include "generated/default/presentation/play_state_display.h"
#include "generated/default/presentation/presentation_state.h"
#include "generated/default/presentation/side_figure_controller.h"
#include "generated/default/presentation/side_model_controller.h"

namespace title {

struct FigureController {
    PresentationController base;
    be<uint32_t> record;            // +12: FigureRecord the owner tracks
    be<int32_t> sharedRecordIndex;  // +16: the slot's reload writes it here
    be<float> clipRate;
    be<uint32_t> currentClip;
    be<uint32_t> player;  // AnimationPlayer or 0
    be<uint32_t> pose;    // SkeletonPose or 0
    be<float> streakTimer;
    be<float> rememberedActionTime;
    be<float> streakRatio;
    be<int32_t> fadeFrames;
    uint8_t streakState[48];  // the streak's own fields come with the streak
    be<uint32_t> streakSlot;  // +100: the second render object's slot handle, set by the owner
};
static_assert(sizeof(FigureController) == 104);
static_assert(offsetof(FigureController, sharedRecordIndex) == 16);
static_assert(offsetof(FigureController, streakSlot) == 100);

// Entries of the clip tables the constructors bind.
inline constexpr int32_t kFigureStartClip = 145;

GuestPtr<FigureController> ConstructFigureController(Guest& g, GuestPtr<FigureController> c, uint32_t owner);

// Finds the class registered under `name`, builds it and links it first in the
// controller list. Null for an unknown name or a failed allocation.
PresentationControllerPtr CreatePresentationControllerByName(Guest& g, GuestPtr<char> name, uint32_t owner);

}  // namespace title
