#pragma once
// An overlay: a short animated model shown over the court (a marker on the
// ball, or a model at a given point or at one of two fixed placements) that
// plays one clip and then reports that it has finished. Every frame it
// publishes its transform, material weights and bone matrices.

#include <cstddef>
#include <cstdint>

#include "generated/default/presentation/controller_base.h"

namespace title {

inline constexpr int32_t kOverlayKindCount = 13;
inline constexpr int32_t kOverlayMaterialLimit = 32;
inline constexpr int32_t kOverlayBoneLimit = 160;

struct OverlayController {
    PresentationController base;
    uint8_t finished;  // 1 once the clip has run out; never cleared
    uint8_t pad13[3];
    be<int32_t> kind;     // 0 to 12: the model and the placement rule
    be<int32_t> variant;  // kinds 2 to 9: 1 picks the first fixed placement
    be<float> placement[4];
    be<int32_t> mode;  // 2 for kind 9, 1 for kind 10, else 0
    uint8_t visible;   // nothing is published unless 1
    uint8_t pad45[3];
    be<int32_t> materialCount;
    uint8_t loop;
    uint8_t pad53[3];
    be<uint32_t> player;   // AnimationPlayer, owned
    be<uint32_t> pose;     // SkeletonPose, owned
    be<uint32_t> weights;  // WeightTable, owned, one entry per material
    be<uint32_t> skeleton;
};
static_assert(offsetof(OverlayController, kind) == 16);
static_assert(offsetof(OverlayController, visible) == 44);
static_assert(sizeof(OverlayController) == 72);

using OverlayControllerPtr = GuestPtr<OverlayController>;

OverlayControllerPtr ConstructOverlayController(Guest& g, OverlayControllerPtr c);
void SetUpOverlayController(Guest& g, OverlayControllerPtr c, int32_t kind, int32_t variant, float x, float y,
                            float z, float w, uint8_t loop);
void UpdateOverlayController(Guest& g, OverlayControllerPtr c, float phase, float dt);
void SetOverlayControllerVisible(Guest& g, OverlayControllerPtr c, uint8_t visible);
uint8_t IsOverlayControllerFinished(Guest& g, OverlayControllerPtr c);
OverlayControllerPtr DeleteOverlayController(Guest& g, OverlayControllerPtr c, uint32_t flags);

// A court position (x along, y across, height) as a homogeneous render-space
// point: (x, height, -y, 1).
void CourtToRenderPoint(Guest& g, GuestPtr<be<float>> out, GuestPtr<be<float>> in);

}  // namespace title
