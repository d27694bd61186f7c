#pragma once
// A fixed skinned model that a composite scene places every frame from its
// writer's record (up to 108 bone matrices, a position and a heading); each
// set-up dresses it in the next of five variants, so neighbours differ.

#include <cstddef>
#include <cstdint>

#include "generated/default/render/model_object_frames.h"
#include "generated/default/render/objects/model_render_object.h"

namespace title {

inline constexpr uint32_t kPosedVariantCount = 5;

struct PosedModelObject {
    ModelRenderObject base;
    uint8_t ownsSlot;
    uint8_t pad65[7];
};
static_assert(sizeof(PosedModelObject) == 72);
static_assert(offsetof(PosedModelObject, ownsSlot) == 64);

using PosedModelObjectPtr = GuestPtr<PosedModelObject>;

PosedModelObjectPtr ConstructPosedModelObject(Guest& g, PosedModelObjectPtr object);
void DestroyPosedModelObject(Guest& g, PosedModelObjectPtr object);
PosedModelObjectPtr DeletePosedModelObject(Guest& g, PosedModelObjectPtr object, uint32_t flags);
void RenderPosedModel(Guest& g, PosedModelObjectPtr object, uint32_t pass);
// Builds the model instance and its scene lights, then runs the set-up; a
// handle other than 0 replaces the object's own slot.
void LoadPosedModel(Guest& g, PosedModelObjectPtr object, uint32_t handle);
// Virtual slot 7: the next variant's textures, materials and parts.
void SetUpPosedModel(Guest& g, PosedModelObjectPtr object);

}  // namespace title
