/*
 * Supplies the delete method of the base model object and lists its address in slot 0 of the base
 * class table.
 */
#include "generated/default/models/model_object.h"

#include "generated/default/core/alloc.h"
#include "generated/default/models/mesh_data.h"
#include "generated/default/title_data.h"

namespace title {

ModelObjectPtr DeleteModelObject(Guest& g, ModelObjectPtr object, uint32_t flags) {
    object->vtable = mesh_data::kModelObjectVtable;
    if (flags & 1) FreeTracked(g, object.address());
    // The address comes back even when bit 0 has just freed the object.
    return object;
}
TITLE_FUNCTION(0x8211ded0, DeleteModelObject);

namespace {
const TitleDatum kModelObjectClass[] = {
    DatumU32("ModelObject vtable: delete", mesh_data::kModelObjectVtable,
             GuestAddressOf<&DeleteModelObject>(), DataOrigin::Chosen),
};
TITLE_DATA_TABLE(kModelObjectClass);
}  // namespace

}  // namespace title
