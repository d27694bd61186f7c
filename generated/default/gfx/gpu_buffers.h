#pragma once
// GPU vertex and index buffers. Every operation takes the graphics lock itself,
// so none may be called while holding it. The device's live counts move before
// the platform call, so releasing whatever creation returned (null included)
// keeps them balanced.

#include <cstdint>

#include "generated/default/title_function.h"

namespace title {

uint32_t GfxCreateVertexBuffer(Guest& g, uint32_t stride, uint32_t count);
uint32_t GfxLockVertexBuffer(Guest& g, uint32_t buffer, uint32_t offset, uint32_t size);
void GfxUnlockVertexBuffer(Guest& g, uint32_t buffer);
void GfxReleaseVertexBuffer(Guest& g, uint32_t buffer);

// 16-bit indices when `index_size` is 2, else 32-bit.
uint32_t GfxCreateIndexBuffer(Guest& g, uint32_t index_size, uint32_t count);
uint32_t GfxLockIndexBuffer(Guest& g, uint32_t buffer, uint32_t offset, uint32_t size);
void GfxUnlockIndexBuffer(Guest& g, uint32_t buffer);
void GfxReleaseIndexBuffer(Guest& g, uint32_t buffer);

}  // namespace title
