#include "generated/default/render/objects/player_figure_object.h"

#include <cstring>

#include "generated/default/core/alloc.h"

namespace title {

PlayerFigureObjectPtr ConstructPlayerFigureObject(Guest& g, PlayerFigureObjectPtr object) {
    ConstructModelRenderObject(g, object.At(&PlayerFigureObject::base));
    object->base.base.vtable = kPlayerFigureVtable;
    std::memset(object->members, 0, sizeof(object->members));
    if (RenderSlotTablePtr table = ObjectSlotTable(g))
        object->base.base.slot = AllocateRenderSlot(g, table, kPlayerFigureSlotSize);
    return object;
}
TITLE_FUNCTION(0x820e3ce0, ConstructPlayerFigureObject);

PlayerFigureObjectPtr DeletePlayerFigureObject(Guest& g, PlayerFigureObjectPtr object, uint32_t flags) {
    object->base.base.vtable = kPlayerFigureVtable;
    ReleaseObjectSlot(g, object.At(&PlayerFigureObject::base).At(&ModelRenderObject::base));
    DeleteModelRenderObject(g, object.At(&PlayerFigureObject::base), flags);
    return object;
}
TITLE_FUNCTION(0x820e3c90, DeletePlayerFigureObject);

void LoadSceneAssetsNumbered(Guest&, uint32_t, int32_t, uint32_t, uint32_t) {}
TITLE_FUNCTION(0x820e2b80, LoadSceneAssetsNumbered);

namespace {
void PlayerFigureDrawsNothing(Guest&, uint32_t, uint32_t) {}
TITLE_FUNCTION(0x820e2fd0, PlayerFigureDrawsNothing);
}  // namespace

KEL_RENDER_OBJECT_TABLE(PlayerFigureObject, kPlayerFigureVtable, DeletePlayerFigureObject,
                        PlayerFigureDrawsNothing)

}  // namespace title
