#pragma once
// One fixed model posed every frame by a world matrix, five bone matrices and
// up to four blend weights, with one part moved by a frame parameter and one
// texture replaced by a variant chosen when the object is loaded.

#include <cstddef>
#include <cstdint>

#include "generated/default/render/model_object_frames.h"
#include "generated/default/render/render_object.h"

namespace title {

inline constexpr uint32_t kBlendedModelParts = 5;

struct BlendedModelObject {
    RenderObject base;
    uint8_t ownsSlot;
    uint8_t pad33[3];
    be<uint32_t> modelInstance;  // owned, 0 before loading
    be<int32_t> weightCount;
    be<uint32_t> modeWord;  // 1 at construction
    uint8_t flag;           // 1 at construction
    uint8_t pad49[3];
    be<int32_t> partIndexes[kBlendedModelParts];  // -1 for a part not found; the fourth is moved
};
static_assert(sizeof(BlendedModelObject) == 72);
static_assert(offsetof(BlendedModelObject, modelInstance) == 36);
static_assert(offsetof(BlendedModelObject, weightCount) == 40);
static_assert(offsetof(BlendedModelObject, partIndexes) == 52);

using BlendedModelObjectPtr = GuestPtr<BlendedModelObject>;

BlendedModelObjectPtr ConstructBlendedModelObject(Guest& g, BlendedModelObjectPtr object);
void DestroyBlendedModelObject(Guest& g, BlendedModelObjectPtr object);
BlendedModelObjectPtr DeleteBlendedModelObject(Guest& g, BlendedModelObjectPtr object, uint32_t flags);
void RenderBlendedModel(Guest& g, BlendedModelObjectPtr object, uint32_t pass);
// Builds the model instance with its weight table and own materials, gives the
// matching materials the variant texture of (selector, variant flag) and finds
// the parts; a shared handle other than 0 replaces the object's own slot.
void LoadSceneAssetSet(Guest& g, BlendedModelObjectPtr object, int32_t selector, uint8_t variant_flag,
                       uint32_t shared_slot);
void FindBlendedModelParts(Guest& g, BlendedModelObjectPtr object);

}  // namespace title
