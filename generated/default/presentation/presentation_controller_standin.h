#pragma once
// Stand-in for the presentation controllers made by name: until their classes
// are built, a controller is a zeroed block with the words its owners fill.

#include <cstddef>
#include <cstdint>

#include "generated/default/title_function.h"

namespace title {

struct PresentationController {
    be<uint32_t> vtable;
    be<uint32_t> render_slot;  // the paired render object's slot handle, set by the owner
    uint8_t state[92];
    be<uint32_t> second_render_slot;  // the match session's second render object
};
static_assert(sizeof(PresentationController) == 104);
static_assert(offsetof(PresentationController, render_slot) == 4);
static_assert(offsetof(PresentationController, second_render_slot) == 100);

// A controller for `owner`, or 0 when no memory is left.
uint32_t CreatePresentationControllerByName(Guest& g, uint32_t name, uint32_t owner);
// Frees it; a null controller is reported and nothing else happens.
void DestroyPresentationController(Guest& g, uint32_t controller);

// A render object paired with its controller: destroys the controller, then
// detaches and destroys the render object, and ends on `base_vtable`.
void DestructPresentationPair(Guest& g, uint32_t object, uint32_t base_vtable);
// The match session: its controller, both render objects, the ball's state
// record and the ball; ends on `base_vtable`.
void DestructMatchSession(Guest& g, uint32_t object, uint32_t base_vtable);

}  // namespace title
