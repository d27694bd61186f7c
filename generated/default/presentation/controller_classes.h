#pragma once
// The presentation controller classes the factory builds by name. The classes
// whose per-frame work is not built yet carry their construction and release
// only; their update does nothing until it lands.

#include <cstddef>
#include <cstdint>

#include "generated/default/presentation/controller_base.h"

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

struct BallController {
    PresentationController base;
    be<uint32_t> court;  // CourtPosition of the ball
    be<int32_t> ringIndex;
    be<float> trailTimer;
    be<uint32_t> trail;
    be<int32_t> trailDefA;
    be<int32_t> trailDefB;
    uint8_t reserved[64];
    be<uint32_t> secondSlot;  // the match session's second render object, set by the owner
};
static_assert(sizeof(BallController) == 104);
static_assert(offsetof(BallController, secondSlot) == 100);

struct OverlayController {
    PresentationController base;
    be<uint32_t> flags;
    be<uint32_t> player;
    be<uint32_t> pose;
    be<uint32_t> weights;  // WeightTable
};
static_assert(sizeof(OverlayController) == 28);

struct SideFigureController {
    PresentationController base;
    be<uint32_t> player;
    be<uint32_t> pose;
};
static_assert(sizeof(SideFigureController) == 20);

struct PresentationState {
    PresentationController base;
    be<uint32_t> values[13];
};
static_assert(sizeof(PresentationState) == 64);

struct StatusController {
    PresentationController base;
    uint8_t flag;
    uint8_t pad13[3];
    be<uint32_t> value;
};
static_assert(sizeof(StatusController) == 20);

struct ClipFigureController {
    PresentationController base;
    be<uint32_t> player;
    be<uint32_t> pose;
    uint8_t active;
    uint8_t reserved;
    uint8_t clipZeroBound;
    uint8_t pad23;
};
static_assert(sizeof(ClipFigureController) == 24);

// Entries of the clip tables the constructors bind.
inline constexpr int32_t kFigureStartClip = 145;

GuestPtr<FigureController> ConstructFigureController(Guest& g, GuestPtr<FigureController> c, uint32_t owner);
GuestPtr<BallController> ConstructBallController(Guest& g, GuestPtr<BallController> c, uint32_t owner);
GuestPtr<OverlayController> ConstructOverlayController(Guest& g, GuestPtr<OverlayController> c);
GuestPtr<SideFigureController> ConstructSideFigureController(Guest& g, GuestPtr<SideFigureController> c);
GuestPtr<PresentationState> ConstructPresentationState(Guest& g, GuestPtr<PresentationState> c);
GuestPtr<StatusController> ConstructStatusController(Guest& g, GuestPtr<StatusController> c);
GuestPtr<ClipFigureController> ConstructClipFigureController(Guest& g, GuestPtr<ClipFigureController> c);

// Finds the class registered under `name`, builds it and links it first in the
// controller list. Null for an unknown name or a failed allocation.
PresentationControllerPtr CreatePresentationControllerByName(Guest& g, GuestPtr<char> name, uint32_t owner);

}  // namespace title
