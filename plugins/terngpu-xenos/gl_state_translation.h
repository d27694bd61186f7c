#pragma once
// The title's device state in GL's terms: comparison and blend codes,
// primitive kinds, wrap modes, and the reset value of a state never set.

#include <cstdint>

#include "generated/default/sdk/gfx/pgl_types.h"
#include "runtime/ui/guest_draw_list.h"

namespace tern::gpu {

// Comparison codes 0..7: never, less, equal, less or equal, greater, not
// equal, greater or equal, always.
uint32_t CompareOf(uint32_t code);
// Blend factor codes; an unknown code reads as one.
uint32_t BlendOf(uint32_t code);
// Primitive codes: point list, line list, line strip, then the three
// triangle kinds; false for any other.
bool PrimitiveOf(uint32_t code, uint32_t& mode);
int32_t WrapOf(uint32_t code);
// A state never set reads as the device's reset value.
uint32_t StateOf(const ui::GuestDrawStep& step, title::pgl::RenderState state);

}  // namespace tern::gpu
