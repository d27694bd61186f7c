#include "generated/default/models/mesh_buffer_fill.h"

#include "generated/default/models/gfx_buffer_calls.h"
#include "generated/default/sdk/crt/crt_string.h"

namespace title {

namespace {
// The byte size of a buffer, or 0 when it does not fit a 32-bit size (the
// graphics layer cannot have created such a buffer either).
uint32_t ByteSize(uint32_t element_size, uint32_t count) {
    const uint64_t bytes = uint64_t(element_size) * count;
    return bytes > 0xFFFFFFFFull ? 0 : uint32_t(bytes);
}
}  // namespace

uint32_t CreateFilledVertexBuffer(Guest& g, uint32_t element_size, uint32_t count, uint32_t data) {
    const uint32_t buffer = gfx_call::GfxCreateVertexBuffer(g, element_size, count);
    if (!buffer) return 0;
    const uint32_t bytes = ByteSize(element_size, count);
    if (const uint32_t target = gfx_call::GfxLockVertexBuffer(g, buffer, 0, bytes)) {
        crt::Memcpy(target, data, bytes);
    }
    gfx_call::GfxUnlockVertexBuffer(g, buffer);
    return buffer;
}

uint32_t CreateFilledIndexBuffer(Guest& g, uint32_t count, uint32_t data) {
    const uint32_t buffer = gfx_call::GfxCreateIndexBuffer(g, 2, count);
    if (!buffer) return 0;
    const uint32_t bytes = ByteSize(2, count);
    if (const uint32_t target = gfx_call::GfxLockIndexBuffer(g, buffer, 0, bytes)) {
        crt::Memcpy(target, data, bytes);
    }
    gfx_call::GfxUnlockIndexBuffer(g, buffer);
    return buffer;
}

}  // namespace title
