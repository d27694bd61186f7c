#include "generated/default/render/objects/model_render_object.h"

#include "generated/default/core/alloc.h"
#include "generated/default/gfx/shader_constants.h"
#include "generated/default/render/objects/objects_data.h"
#include "generated/default/render/render_manager.h"

namespace title {

using namespace objects_data;

ModelRenderObjectPtr ConstructModelRenderObject(Guest& g, ModelRenderObjectPtr object) {
    ConstructRenderObject(g, object.At(&ModelRenderObject::base));
    object->base.vtable = kModelRenderObjectVtable;
    object->modelResource = 0u;
    object->model = 0u;
    object->modelInstance = 0u;
    object->sceneLightCount = 0u;
    object->sceneLights[0] = 0u;
    object->sceneLights[1] = 0u;
    object->reserved[0] = 0u;
    object->reserved[1] = 0u;
    return object;
}
TITLE_FUNCTION(0x820e2278, ConstructModelRenderObject);

void DestroyModelRenderObject(Guest& g, ModelRenderObjectPtr object) {
    object->base.vtable = kModelRenderObjectVtable;
    DestructRenderObject(g, object.At(&ModelRenderObject::base));
}
TITLE_FUNCTION(0x820e22d8, DestroyModelRenderObject);

ModelRenderObjectPtr DeleteModelRenderObject(Guest& g, ModelRenderObjectPtr object, uint32_t flags) {
    DestroyModelRenderObject(g, object);
    if (flags & 1) FreeTracked(g, object.address());
    return object;
}
TITLE_FUNCTION_SYNTHETIC(DeleteModelRenderObject);

void SubmitRenderable(Guest& g, uint32_t node) {
    const int32_t count = CallVirtual<int32_t>(g, node, 3);
    const uint32_t matrices = CallVirtual<uint32_t>(g, node, 2);
    GfxUploadBoneMatrices(g, GuestPtr<be<uint32_t>>(matrices), count);
    GfxSetTransformConstants(g, MatrixPtr(CallVirtual<uint32_t>(g, node, 1)));
}
TITLE_FUNCTION(0x820dff00, SubmitRenderable);

void NameRenderObject(Guest& g, RenderObjectPtr object, uint32_t type_name) {
    ScopedGameString name(g, type_name);
    AssignString(g, object.At(&RenderObject::name), name.ptr());
}

RenderSlotTablePtr ObjectSlotTable(Guest& g) {
    RenderManagerPtr manager = GetRenderManager(g);
    return manager ? RenderSlotTablePtr(manager->slot_table) : RenderSlotTablePtr();
}

void ReleaseObjectSlot(Guest& g, RenderObjectPtr object) {
    const uint32_t handle = object->slot;
    RenderSlotTablePtr table = ObjectSlotTable(g);
    if (handle == kNoRenderSlotHandle || !table) return;
    ReleaseRenderSlot(g, table, handle);
}

namespace {
// The base draws nothing of its own.
void ModelRenderObjectDrawsNothing(Guest&, uint32_t, uint32_t) {}
TITLE_FUNCTION_SYNTHETIC(ModelRenderObjectDrawsNothing);
}  // namespace

KEL_RENDER_OBJECT_TABLE(ModelRenderObject, kModelRenderObjectVtable, DeleteModelRenderObject,
                        ModelRenderObjectDrawsNothing)

}  // namespace title
