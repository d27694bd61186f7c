#pragma once
// One fixed skinned scene model with two scene lights beside it, posed from up
// to 108 bone matrices and placed by a position and a turn every frame; three
// named materials are dressed with fixed textures and draw descriptions.

#include <cstddef>
#include <cstdint>

#include "generated/default/render/model_object_frames.h"
#include "generated/default/render/objects/model_render_object.h"

namespace title {

struct SceneModelObject {
    ModelRenderObject base;
    uint8_t ownsSlot;
    uint8_t variantFlag;  // not 0: the larger of the two scales
    uint8_t pad66[2];
    be<float> floatA;
    be<float> floatB;
    be<uint32_t> extraDescription;  // every material's replacement effect in pass 1
};
static_assert(sizeof(SceneModelObject) == 80);
static_assert(offsetof(SceneModelObject, variantFlag) == 65);
static_assert(offsetof(SceneModelObject, extraDescription) == 76);

using SceneModelObjectPtr = GuestPtr<SceneModelObject>;

SceneModelObjectPtr ConstructSceneModelObject(Guest& g, SceneModelObjectPtr object);
void DestroySceneModelObject(Guest& g, SceneModelObjectPtr object);
SceneModelObjectPtr DeleteSceneModelObject(Guest& g, SceneModelObjectPtr object, uint32_t flags);
void RenderSceneModel(Guest& g, SceneModelObjectPtr object, uint32_t pass);
// (Re)builds the model instance and finds the two scene lights, then runs the
// model set-up; a handle other than 0 replaces the object's own slot.
void LoadSceneAssets(Guest& g, SceneModelObjectPtr object, uint8_t variant_flag, uint32_t handle);
// Virtual slot 7.
void BindSceneModelMaterials(Guest& g, SceneModelObjectPtr object);

}  // namespace title
