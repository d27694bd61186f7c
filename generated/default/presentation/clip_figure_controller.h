#pragma once
// A skinned scene figure that follows the side which claimed the opening
// (clip 0 for side 0, clip 1 for side 1, keeping the animation phase), is held
// at the start of clip 0 while the lead-in runs, and publishes its pose while
// the match presentation runs and its owner has made it active.

#include <cstddef>
#include <cstdint>

#include "generated/default/presentation/controller_base.h"

namespace title {

struct ClipFigureController {
    PresentationController base;
    be<uint32_t> player;  // AnimationPlayer, 0 when built while quitting
    be<uint32_t> pose;    // SkeletonPose on the clip-figure skeleton
    uint8_t active;       // set by the owner; nothing runs while 0
    uint8_t reserved;
    uint8_t clipZeroBound;  // 1 while clip 0 is bound, 0 while clip 1 is
    uint8_t pad23;
};
static_assert(sizeof(ClipFigureController) == 24);

using ClipFigureControllerPtr = GuestPtr<ClipFigureController>;

ClipFigureControllerPtr ConstructClipFigureController(Guest& g, ClipFigureControllerPtr c);
void UpdateClipFigureController(Guest& g, ClipFigureControllerPtr c, float phase, float dt);

}  // namespace title
