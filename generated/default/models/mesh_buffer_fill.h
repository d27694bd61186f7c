#pragma once
// Creating a GPU buffer and copying its contents in, shared by both mesh
// classes. Nothing is written through a buffer that was not created or could
// not be locked.

#include <cstdint>

#include "generated/default/title_function.h"

namespace title {

// A vertex buffer of `count` elements of `element_size` bytes filled from
// `data`; its handle (0 when the graphics layer could not create it).
uint32_t CreateFilledVertexBuffer(Guest& g, uint32_t element_size, uint32_t count, uint32_t data);
// A buffer of `count` 16-bit indices filled from `data`; its handle or 0.
uint32_t CreateFilledIndexBuffer(Guest& g, uint32_t count, uint32_t data);

}  // namespace title
