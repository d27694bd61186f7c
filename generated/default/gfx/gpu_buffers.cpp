/*
 * Creates, locks, unlocks and releases vertex and index buffers, with each platform call bracketed
 * by GfxAcquireDevice and GfxReleaseDevice. The device record holds two live counts, which
 * DestroyGraphicsDevice checks against zero, and the current effect, which the index-buffer
 * create, lock and unlock paths clear. With no device record the count and effect updates are
 * skipped, but the platform call is still made.
 */
#include "generated/default/gfx/gpu_buffers.h"

#include "generated/default/gfx/graphics_device.h"
#include "generated/default/sdk/gfx/pgl_device.h"

namespace title {
namespace {

// The current effect's buffers may be the ones being changed: the next model
// draw must bind its effect again.
void ForgetCurrentEffect() {
    if (GraphicsDevicePtr d = TheGraphicsDevice()) d->currentEffect = 0u;
}

// The read, add and store are separate steps, so this relies on the graphics lock that its callers
// hold.
void AddToCount(be<int32_t> GraphicsDevice::*count, int32_t delta) {
    if (GraphicsDevicePtr d = TheGraphicsDevice()) (*d).*count = int32_t((*d).*count) + delta;
}

}  // namespace

uint32_t GfxCreateVertexBuffer(Guest& g, uint32_t stride, uint32_t count) {
    GfxAcquireDevice(g);
    AddToCount(&GraphicsDevice::vertexBufferCount, 1);
    // The byte size is a 32-bit product that has to fit: a stride of 32 with 100 vertices asks for
    // 3200 bytes.
    const uint32_t buffer = pgl::CreateVertexBuffer(g, ThePlatformDevice(), stride * count, 0, 0);
    if (!buffer) ReportDeviceFault(g, kFaultVertexBufferCreate);
    GfxReleaseDevice(g);
    return buffer;
}
TITLE_FUNCTION(0x82110928, GfxCreateVertexBuffer);

uint32_t GfxLockVertexBuffer(Guest& g, uint32_t buffer, uint32_t offset, uint32_t size) {
    GfxAcquireDevice(g);
    const uint32_t data = pgl::LockVertexBuffer(g, buffer, offset, size, 0);
    // The graphics lock covers the platform call only; the caller writes through the returned
    // address after it has been given up.
    GfxReleaseDevice(g);
    return data;
}
TITLE_FUNCTION(0x821109a8, GfxLockVertexBuffer);

void GfxUnlockVertexBuffer(Guest& g, uint32_t buffer) {
    GfxAcquireDevice(g);
    pgl::UnlockVertexBuffer(g, buffer);
    GfxReleaseDevice(g);
}
TITLE_FUNCTION(0x821109f0, GfxUnlockVertexBuffer);

void GfxReleaseVertexBuffer(Guest& g, uint32_t buffer) {
    GfxAcquireDevice(g);
    AddToCount(&GraphicsDevice::vertexBufferCount, -1);
    if (buffer) pgl::Release(g, buffer);
    GfxReleaseDevice(g);
}
TITLE_FUNCTION(0x82110a28, GfxReleaseVertexBuffer);

uint32_t GfxCreateIndexBuffer(Guest& g, uint32_t index_size, uint32_t count) {
    GfxAcquireDevice(g);
    ForgetCurrentEffect();
    // The byte size below uses `index_size` as passed, so 4 is the value that agrees with the
    // 32-bit format: 300 indices then take 1200 bytes.
    const uint32_t format = index_size == 2 ? pgl::kIndexFormat16 : pgl::kIndexFormat32;
    AddToCount(&GraphicsDevice::indexBufferCount, 1);
    const uint32_t buffer = pgl::CreateIndexBuffer(g, ThePlatformDevice(), index_size * count, 0, format, 0);
    if (!buffer) ReportDeviceFault(g, kFaultIndexBufferCreate);
    GfxReleaseDevice(g);
    return buffer;
}
TITLE_FUNCTION(0x82110a80, GfxCreateIndexBuffer);

uint32_t GfxLockIndexBuffer(Guest& g, uint32_t buffer, uint32_t offset, uint32_t size) {
    GfxAcquireDevice(g);
    ForgetCurrentEffect();
    const uint32_t data = pgl::LockIndexBuffer(g, buffer, offset, size, 0);
    GfxReleaseDevice(g);
    return data;
}
TITLE_FUNCTION(0x82110b18, GfxLockIndexBuffer);

void GfxUnlockIndexBuffer(Guest& g, uint32_t buffer) {
    GfxAcquireDevice(g);
    ForgetCurrentEffect();
    pgl::UnlockIndexBuffer(g, buffer);
    GfxReleaseDevice(g);
}
TITLE_FUNCTION(0x82110b70, GfxUnlockIndexBuffer);

void GfxReleaseIndexBuffer(Guest& g, uint32_t buffer) {
    GfxAcquireDevice(g);
    AddToCount(&GraphicsDevice::indexBufferCount, -1);
    if (buffer) pgl::Release(g, buffer);
    GfxReleaseDevice(g);
}
TITLE_FUNCTION(0x82110bb8, GfxReleaseIndexBuffer);

}  // namespace title
