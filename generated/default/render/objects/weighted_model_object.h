#pragma once
// A model chosen by a mode, posed every frame from a root matrix, a palette of
// bone matrices and up to 32 blend weights; its render slot is sized by the
// model's bone count, and its mode picks the blend recipe of the draw.

#include <cstddef>
#include <cstdint>

#include "generated/default/render/model_object_frames.h"
#include "generated/default/render/render_object.h"

namespace title {

struct WeightedModelObject {
    RenderObject base;
    be<int32_t> mode;
    uint8_t ownsSlot;
    uint8_t pad37[3];
    be<uint32_t> modelInstance;  // owned, 0 when no model is loaded
    be<uint32_t> skeleton;       // the model's skeleton definition, 0 when none
    be<int32_t> weightCount;
};
static_assert(sizeof(WeightedModelObject) == 52);
static_assert(offsetof(WeightedModelObject, ownsSlot) == 36);
static_assert(offsetof(WeightedModelObject, modelInstance) == 40);
static_assert(offsetof(WeightedModelObject, weightCount) == 48);

using WeightedModelObjectPtr = GuestPtr<WeightedModelObject>;

WeightedModelObjectPtr ConstructWeightedModelObject(Guest& g, WeightedModelObjectPtr object);
void DestroyWeightedModelObject(Guest& g, WeightedModelObjectPtr object);
WeightedModelObjectPtr DeleteWeightedModelObject(Guest& g, WeightedModelObjectPtr object, uint32_t flags);
void RenderWeightedModel(Guest& g, WeightedModelObjectPtr object, uint32_t pass);
// Loads the model of `mode`; `side` picks the team label of mode 10; a handle
// other than 0 replaces the object's own slot, else the own slot is resized to
// the model's bone count.
void LoadSceneModelByMode(Guest& g, WeightedModelObjectPtr object, int32_t mode, int32_t side,
                          uint32_t handle);

// Bone matrices a weighted-model slot of `bytes` per record holds.
uint32_t WeightedModelSlotCapacity(uint32_t bytes);

}  // namespace title
