#pragma once
// One fixed model drawn wherever its controller puts it: each frame the record
// gives a world matrix and a visible flag; the model is scaled by a fixed
// factor, placed and drawn under the constants of two registered scene lights.

#include <cstddef>
#include <cstdint>

#include "generated/default/core/math_matrix.h"
#include "generated/default/render/render_object.h"

namespace title {

struct PlacedModelFrame {
    Matrix44 world;
    uint8_t visible;
    uint8_t unused[3];
};
static_assert(sizeof(PlacedModelFrame) == 68);

struct PlacedModelObject {
    RenderObject base;
    uint8_t ownsSlot;
    uint8_t pad33[3];
    be<uint32_t> modelInstance;  // owned, 0 when the model was not found
};
static_assert(sizeof(PlacedModelObject) == 40);
static_assert(offsetof(PlacedModelObject, modelInstance) == 36);

using PlacedModelObjectPtr = GuestPtr<PlacedModelObject>;

PlacedModelObjectPtr ConstructPlacedModelObject(Guest& g, PlacedModelObjectPtr object);
void DestroyPlacedModelObject(Guest& g, PlacedModelObjectPtr object);
PlacedModelObjectPtr DeletePlacedModelObject(Guest& g, PlacedModelObjectPtr object, uint32_t flags);
void RenderPlacedModel(Guest& g, PlacedModelObjectPtr object, uint32_t pass);

}  // namespace title
