/*
 * Passes creation, locking, unlocking and release of vertex and index buffers to guest code
 * through CallGuest. The wrappers keep no state and check no argument or result, so a caller has
 * to keep the value a create call answers, hand it to the later calls and pair its locks with
 * unlocks itself.
 */
#pragma once
// The graphics layer's vertex- and index-buffer operations, called by their
// guest entries: one typed wrapper each, so a replaced entry reaches every
// mesh object.

#include <cstdint>

#include "generated/default/title_function.h"

namespace title::gfx_call {

inline constexpr uint32_t kGfxCreateVertexBuffer = 0x82110928;
inline constexpr uint32_t kGfxLockVertexBuffer = 0x821109a8;
inline constexpr uint32_t kGfxUnlockVertexBuffer = 0x821109f0;
inline constexpr uint32_t kGfxReleaseVertexBuffer = 0x82110a28;
inline constexpr uint32_t kGfxCreateIndexBuffer = 0x82110a80;
inline constexpr uint32_t kGfxLockIndexBuffer = 0x82110b18;
inline constexpr uint32_t kGfxUnlockIndexBuffer = 0x82110b70;
inline constexpr uint32_t kGfxReleaseIndexBuffer = 0x82110bb8;

// Stride comes before count, and both are uint32_t, so swapped arguments would still compile.
inline uint32_t GfxCreateVertexBuffer(Guest& g, uint32_t stride, uint32_t count) {
    return CallGuest<uint32_t>(g, kGfxCreateVertexBuffer, stride, count);
}
inline uint32_t GfxLockVertexBuffer(Guest& g, uint32_t buffer, uint32_t offset, uint32_t size) {
    return CallGuest<uint32_t>(g, kGfxLockVertexBuffer, buffer, offset, size);
}
// Unlock and release answer nothing, so a caller learns of no failure here.
inline void GfxUnlockVertexBuffer(Guest& g, uint32_t buffer) { CallGuest(g, kGfxUnlockVertexBuffer, buffer); }
inline void GfxReleaseVertexBuffer(Guest& g, uint32_t buffer) {
    CallGuest(g, kGfxReleaseVertexBuffer, buffer);
}
// element_size 2: 16-bit indices; any other size: 32-bit.
inline uint32_t GfxCreateIndexBuffer(Guest& g, uint32_t element_size, uint32_t count) {
    return CallGuest<uint32_t>(g, kGfxCreateIndexBuffer, element_size, count);
}
// Offset comes before size, as in GfxLockVertexBuffer.
inline uint32_t GfxLockIndexBuffer(Guest& g, uint32_t buffer, uint32_t offset, uint32_t size) {
    return CallGuest<uint32_t>(g, kGfxLockIndexBuffer, buffer, offset, size);
}
inline void GfxUnlockIndexBuffer(Guest& g, uint32_t buffer) { CallGuest(g, kGfxUnlockIndexBuffer, buffer); }
inline void GfxReleaseIndexBuffer(Guest& g, uint32_t buffer) { CallGuest(g, kGfxReleaseIndexBuffer, buffer); }

}  // namespace title::gfx_call
