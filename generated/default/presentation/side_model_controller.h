#pragma once
// A side's small skinned model: the figure controllers hand it a position, a
// fade value with its reference and a trigger every frame; it chooses among
// four named clips by them and publishes a model matrix, material weights,
// bone matrices, the fade value and a clip state. The application core
// constructs it (ConstructModelPresentationController); its presentation
// object loads it.

#include <cstddef>
#include <cstdint>

#include "generated/default/presentation/controller_base.h"

namespace title {

inline constexpr int32_t kSideModelMaterialLimit = 4;
inline constexpr int32_t kSideModelBoneLimit = 5;

struct SideModelController {
    PresentationController base;
    be<int32_t> side;
    be<int32_t> assetSet;
    uint8_t reserved20[16];
    uint8_t visible;  // 1 at construction; nothing is published or switched otherwise
    uint8_t pad37[3];
    be<int32_t> materialCount;
    be<float> position[4];  // x, y, z place the model; w is kept only
    be<float> fadeValue;
    be<float> fadeReference;
    uint8_t spareFlag;
    uint8_t trigger;
    uint8_t armed;
    uint8_t pad71;
    be<int32_t> clipState;    // 0 to 3
    be<uint32_t> namedClips;  // owned array of clip pointers; slots 0 to 3 by clip name
    be<int32_t> clipCount;
    be<uint32_t> player;   // AnimationPlayer, owned
    be<uint32_t> pose;     // SkeletonPose, owned
    be<uint32_t> weights;  // WeightTable, owned, one entry per material
    be<uint32_t> skeleton;
};
// The offsets the application core's constructor writes.
static_assert(offsetof(SideModelController, visible) == 36);
static_assert(offsetof(SideModelController, fadeValue) == 60);
static_assert(offsetof(SideModelController, spareFlag) == 68);
static_assert(offsetof(SideModelController, armed) == 70);
static_assert(offsetof(SideModelController, clipState) == 72);
static_assert(sizeof(SideModelController) == 100);

using SideModelControllerPtr = GuestPtr<SideModelController>;

void LoadSideModel(Guest& g, SideModelControllerPtr c, int32_t side);
void SetSideModelState(Guest& g, SideModelControllerPtr c, float x, float y, float z, float w,
                       uint8_t spare_flag, float fade_value, uint8_t trigger, float fade_reference);
// A side outside 0 and 1 is reported and stores nothing.
void RegisterSideModel(Guest& g, int32_t side, SideModelControllerPtr c);
// SetSideModelState on that side's registered model; a side without one is skipped.
void ForwardToSideModel(Guest& g, int32_t side, float x, float y, float z, float w, uint8_t spare_flag,
                        float fade_value, uint8_t trigger, float fade_reference);
void SetSideModelAssetSet(Guest& g, SideModelControllerPtr c, int32_t asset_set);
void UpdateSideModelController(Guest& g, SideModelControllerPtr c, float phase, float dt);
// Releases the player, pose, weight table and clip array and drops the
// controller from the side-model registry.
void DestructSideModelController(Guest& g, SideModelControllerPtr c);
SideModelControllerPtr DeleteSideModelController(Guest& g, SideModelControllerPtr c, uint32_t flags);

// The registered model of `side`, 0 when none (or a side outside 0 and 1).
SideModelControllerPtr RegisteredSideModel(int32_t side);

}  // namespace title
