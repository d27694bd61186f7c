#pragma once
// The common base of the models' drawable and posable objects (mesh objects,
// skeleton poses, mesh-part matrix sources): only its class table pointer.

#include <cstdint>

#include "generated/default/title_function.h"

namespace title {

struct ModelObject {
    be<uint32_t> vtable;
};
static_assert(sizeof(ModelObject) == 4);

using ModelObjectPtr = GuestPtr<ModelObject>;

// Slot 0 of the base table: (object, flags) -> object; flags bit 0 frees it.
ModelObjectPtr DeleteModelObject(Guest& g, ModelObjectPtr object, uint32_t flags);

}  // namespace title
