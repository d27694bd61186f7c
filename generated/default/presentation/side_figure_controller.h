#pragma once
// The two side figures: a skinned figure per side that plays one of five
// shared clips when the feed picks it and otherwise holds its last pose,
// publishing its bone matrices, a value and a flag every frame.

#include <cstddef>
#include <cstdint>

#include "generated/default/presentation/controller_base.h"

namespace title {

inline constexpr int32_t kSideFigureBoneLimit = 32;

struct SideFigureController {
    PresentationController base;
    be<float> value;  // written by the feed
    uint8_t flag;     // written by the feed
    uint8_t pad17[3];
    be<uint32_t> player;  // AnimationPlayer or 0
    be<uint32_t> pose;    // SkeletonPose on the side-figure skeleton, or 0
};
static_assert(offsetof(SideFigureController, value) == 12);
static_assert(offsetof(SideFigureController, flag) == 16);
static_assert(sizeof(SideFigureController) == 28);

using SideFigureControllerPtr = GuestPtr<SideFigureController>;

SideFigureControllerPtr ConstructSideFigureController(Guest& g, SideFigureControllerPtr c);
void DestructSideFigureController(Guest& g, SideFigureControllerPtr c);
void UpdateSideFigureController(Guest& g, SideFigureControllerPtr c, float phase, float dt);
// Binds entry `index` (0 to 4) of the side-figure clips; an index outside is reported.
void PlaySideFigureClip(Guest& g, SideFigureControllerPtr c, int32_t index);

}  // namespace title
