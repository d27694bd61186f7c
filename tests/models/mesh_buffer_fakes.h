#pragma once
// The graphics layer's buffer operations, patched into the function lookup
// table for the mesh tests: each creates, locks and releases a buffer of the
// recording graphics library and keeps the device's buffer counters, so tests
// read back both what a mesh uploaded and what it left alive.

#include <cstring>

#include "generated/default/gfx/graphics_device.h"
#include "generated/default/models/gfx_buffer_calls.h"
#include "generated/default/sdk/gfx/pgl_device.h"
#include "runtime/memory/guest_layout.h"
#include "tests/gfx/gfx_device_fixture.h"
#include "tests/support/function_patch.h"

namespace test {

namespace mesh_fakes {

inline void AddToCounter(be<int32_t>& counter, int32_t delta) { counter = int32_t(counter) + delta; }

inline uint32_t CreateVertexBuffer(Guest& g, uint32_t stride, uint32_t count) {
    AddToCounter(title::TheGraphicsDevice()->vertexBufferCount, 1);
    return title::pgl::CreateVertexBuffer(g, title::ThePlatformDevice(), stride * count, 0, 0);
}
inline uint32_t LockVertexBuffer(Guest& g, uint32_t buffer, uint32_t offset, uint32_t size) {
    return title::pgl::LockVertexBuffer(g, buffer, offset, size, 0);
}
inline void UnlockVertexBuffer(Guest& g, uint32_t buffer) { title::pgl::UnlockVertexBuffer(g, buffer); }
inline void ReleaseVertexBuffer(Guest& g, uint32_t buffer) {
    AddToCounter(title::TheGraphicsDevice()->vertexBufferCount, -1);
    if (buffer) title::pgl::Release(g, buffer);
}
inline uint32_t CreateIndexBuffer(Guest& g, uint32_t element_size, uint32_t count) {
    AddToCounter(title::TheGraphicsDevice()->indexBufferCount, 1);
    const uint32_t format = element_size == 2 ? title::pgl::kIndexFormat16 : title::pgl::kIndexFormat32;
    return title::pgl::CreateIndexBuffer(g, title::ThePlatformDevice(), (element_size == 2 ? 2 : 4) * count,
                                         0, format, 0);
}
inline uint32_t LockIndexBuffer(Guest& g, uint32_t buffer, uint32_t offset, uint32_t size) {
    return title::pgl::LockIndexBuffer(g, buffer, offset, size, 0);
}
inline void UnlockIndexBuffer(Guest& g, uint32_t buffer) { title::pgl::UnlockIndexBuffer(g, buffer); }
inline void ReleaseIndexBuffer(Guest& g, uint32_t buffer) {
    AddToCounter(title::TheGraphicsDevice()->indexBufferCount, -1);
    if (buffer) title::pgl::Release(g, buffer);
}

}  // namespace mesh_fakes

// A graphics device whose buffer entries are the fakes above.
class MeshBufferFixture : public GfxDeviceFixture {
  protected:
    MeshBufferFixture() {
        using namespace title;
        using namespace title::gfx_call;
        Patch(kGfxCreateVertexBuffer, &TranslatedEntry<&mesh_fakes::CreateVertexBuffer>);
        Patch(kGfxLockVertexBuffer, &TranslatedEntry<&mesh_fakes::LockVertexBuffer>);
        Patch(kGfxUnlockVertexBuffer, &TranslatedEntry<&mesh_fakes::UnlockVertexBuffer>);
        Patch(kGfxReleaseVertexBuffer, &TranslatedEntry<&mesh_fakes::ReleaseVertexBuffer>);
        Patch(kGfxCreateIndexBuffer, &TranslatedEntry<&mesh_fakes::CreateIndexBuffer>);
        Patch(kGfxLockIndexBuffer, &TranslatedEntry<&mesh_fakes::LockIndexBuffer>);
        Patch(kGfxUnlockIndexBuffer, &TranslatedEntry<&mesh_fakes::UnlockIndexBuffer>);
        Patch(kGfxReleaseIndexBuffer, &TranslatedEntry<&mesh_fakes::ReleaseIndexBuffer>);
        ClearReports();
    }
    // Points the indirect-call lookup of a guest address at a host function.
    void Patch(uint32_t address, PPCFunc* fn) {
        using namespace tern::memory;
        test::PatchFunction(base(), address, fn);
    }
    int32_t VertexBuffers() const { return title::TheGraphicsDevice()->vertexBufferCount; }
    int32_t IndexBuffers() const { return title::TheGraphicsDevice()->indexBufferCount; }
    size_t LiveBuffers() {
        return recorder().LiveObjects(title::pgl::ObjectKind::kVertexBuffer) +
               recorder().LiveObjects(title::pgl::ObjectKind::kIndexBuffer);
    }
    // The contents of a buffer of the graphics library, as the guest holds them.
    std::vector<uint8_t> Contents(uint32_t buffer) {
        GuestPtr<title::pgl::BufferBlock> block(buffer);
        if (!block) return {};
        const uint8_t* data = reinterpret_cast<const uint8_t*>(GuestToHost(block->data));
        return std::vector<uint8_t>(data, data + uint32_t(block->length));
    }
};

}  // namespace test
