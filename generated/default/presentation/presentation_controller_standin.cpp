#include "generated/default/presentation/presentation_controller_standin.h"

#include <cstring>

#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/render/render_manager.h"
#include "generated/default/render/render_object.h"

namespace title {

uint32_t CreatePresentationControllerByName(Guest& g, uint32_t, uint32_t) {
    const uint32_t controller = AllocTracked(g, sizeof(PresentationController));
    if (controller) std::memset(GuestToHost(controller), 0, sizeof(PresentationController));
    return controller;
}
TITLE_FUNCTION_SYNTHETIC(CreatePresentationControllerByName);

void DestroyPresentationController(Guest& g, uint32_t controller) {
    Assert(g, controller != 0);
    if (controller) FreeTracked(g, controller);
}
TITLE_FUNCTION_SYNTHETIC(DestroyPresentationController);

void DestructPresentationPair(Guest& g, uint32_t object, uint32_t base_vtable) {
    if (const uint32_t controller = Load32(object + 8)) DestroyPresentationController(g, controller);
    Store32(object + 8, 0);
    if (const uint32_t render_object = Load32(object + 4)) {
        const RenderManagerPtr manager = GetRenderManager(g);
        DetachFromLayer(g, manager, RenderObjectPtr(render_object));
        DestroyRenderObject(g, manager, RenderObjectPtr(render_object));
    }
    Store32(object + 4, 0);
    Store32(object, base_vtable);
}

}  // namespace title
