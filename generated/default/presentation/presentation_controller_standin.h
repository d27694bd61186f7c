#pragma once
// Teardown of the scene-side presentation objects that pair render objects
// with a presentation controller.

#include <cstddef>
#include <cstdint>

#include "generated/default/presentation/controller_base.h"
#include "generated/default/title_function.h"

namespace title {

// A render object paired with its controller: destroys the controller, then
// detaches and destroys the render object, and ends on `base_vtable`.
void DestructPresentationPair(Guest& g, uint32_t object, uint32_t base_vtable);
// The match session: its controller, both render objects, the ball's state
// record and the ball; ends on `base_vtable`.
void DestructMatchSession(Guest& g, uint32_t object, uint32_t base_vtable);

}  // namespace title
