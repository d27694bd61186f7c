#pragma once
// One fixed model dressed with textures named after the first team's label
// and with the manager's 512 x 512 render target, drawn every frame as four
// named part groups, the last three with render flag 256 on. It has no
// per-frame record.

#include <cstddef>
#include <cstdint>

#include "generated/default/render/objects/model_render_object.h"

namespace title {

struct PartGroupModelObject {
    ModelRenderObject base;
    // Part entries of the model instance, in drawing order D, C, A, B.
    be<uint32_t> groupD;
    be<uint32_t> groupC;
    be<uint32_t> groupA;
    be<uint32_t> groupB;
    be<uint32_t> reserved[2];
};
static_assert(offsetof(PartGroupModelObject, groupD) == 64);
static_assert(offsetof(PartGroupModelObject, groupB) == 76);
static_assert(sizeof(PartGroupModelObject) == 88);

using PartGroupModelObjectPtr = GuestPtr<PartGroupModelObject>;

// Render flag of the last three part groups.
inline constexpr uint32_t kPartGroupFlag = 256;
// Virtual slot of HasModelInstance.
inline constexpr uint32_t kPartGroupHasModelSlot = 8;

PartGroupModelObjectPtr ConstructPartGroupModelObject(Guest& g, PartGroupModelObjectPtr object);
void DestroyPartGroupModelObject(Guest& g, PartGroupModelObjectPtr object);
PartGroupModelObjectPtr DeletePartGroupModelObject(Guest& g, PartGroupModelObjectPtr object, uint32_t flags);
void RenderPartGroupModel(Guest& g, PartGroupModelObjectPtr object, uint32_t pass);
// Virtual slot 7: part groups, label and fixed textures, materials and the
// parts' scale.
void SetUpPartGroupModel(Guest& g, PartGroupModelObjectPtr object);
uint32_t HasModelInstance(Guest& g, PartGroupModelObjectPtr object);

}  // namespace title
