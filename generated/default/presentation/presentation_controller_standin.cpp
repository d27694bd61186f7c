/*
 * Both teardowns keep one order: the controller goes first, then the render objects, and the base
 * table is written last. Owned fields are set to 0 once their objects are gone, so the object
 * keeps no dead addresses. The storage of the object itself is not freed here.
 */
#include "generated/default/presentation/presentation_controller_standin.h"

#include <cstring>

#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/render/render_manager.h"
#include "generated/default/render/render_object.h"
#include "generated/default/scenes/match_session.h"

namespace title {

void DestructPresentationPair(Guest& g, uint32_t object, uint32_t base_vtable) {
    // Offsets 0, 4 and 8 are the table, the render object and the controller, as laid out in
    // PresentationObject.
    if (const uint32_t controller = Load32(object + 8)) DestroyPresentationController(g, PresentationControllerPtr(controller));
    Store32(object + 8, 0);
    if (const uint32_t render_object = Load32(object + 4)) {
        const RenderManagerPtr manager = GetRenderManager(g);
        DetachFromLayer(g, manager, RenderObjectPtr(render_object));
        DestroyRenderObject(g, manager, RenderObjectPtr(render_object));
    }
    Store32(object + 4, 0);
    Store32(object, base_vtable);
}

void DestructMatchSession(Guest& g, uint32_t object, uint32_t base_vtable) {
    GuestPtr<MatchSession> session(object);
    if (session->controller != 0u) DestroyPresentationController(g, PresentationControllerPtr(session->controller));
    session->controller = 0;
    const RenderManagerPtr manager = GetRenderManager(g);
    // The loop walks pointers to the fields, so the 0 stored at its end lands in the session and
    // not in a copy.
    for (be<uint32_t>* field : {&session->render_object, &session->render_object2}) {
        if (const uint32_t render_object = *field) {
            DetachFromLayer(g, manager, RenderObjectPtr(render_object));
            DestroyRenderObject(g, manager, RenderObjectPtr(render_object));
        }
        *field = 0;
    }
    FreeTracked(g, session->ball_state);
    session->ball_state = 0;
    FreeTracked(g, session->ball);
    session->ball = 0;
    session->vtable = base_vtable;
}

}  // namespace title
