#pragma once
// Ties a loaded model's materials to textures: the part table takes the
// material array, every material gets one shared draw object from the texture
// cache, and each material's own texture is resolved from a path prefix and
// the texture name the material carries.

#include <cstdint>

#include "generated/default/models/model_resource.h"
#include "generated/default/models/render_description.h"
#include "generated/default/title_function.h"

namespace title {

// A composed texture path holds at most this many characters; a longer one is
// refused, so that no material is bound to a cut, different name.
constexpr uint32_t kMaterialPathCapacity = 255;

// model may be null (reported); prefix and texture_name may each be null, which
// skips the own textures or the shared one.
void BindModelMaterialTextures(Guest& g, ModelResourcePtr model, GuestPtr<char> prefix,
                               GuestPtr<char> texture_name);

// The address of part entry i of the table (reported when i is out of range).
RenderDescriptionPtr GetModelPartEntry(Guest& g, ModelMeshGroupPtr table, uint32_t i);

}  // namespace title
