/*
 * Builds, initialises and destroys the single device record in guest memory, and runs the graphics
 * lock that guards it. GfxCreateDevice allocates the record, has it filled and published through a
 * global pointer, then makes its lock. InitGraphicsDeviceState later stores the display size and,
 * the first time it finds a device, uploads the default shader constants. GfxAcquireDevice and
 * GfxReleaseDevice tie together the record's lock, platform ownership and a per-thread held byte.
 * Destruction clears the pointer and frees the record.
 */
#include "generated/default/gfx/graphics_device.h"

#include <cmath>

#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/gfx/gfx_data.h"
#include "generated/default/gfx/shader_constants.h"
#include "generated/default/gfx/vertex_format.h"
#include "generated/default/sdk/gfx/pgl_device.h"
#include "generated/default/sdk/gfx/pgl_helper.h"
#include "generated/default/users/title_lock.h"

namespace title {
namespace {

// The held byte of this thread, and how many nested acquires by the holder
// are waiting for their release.
thread_local uint8_t t_graphics_lock_held = 0;
thread_local uint32_t t_nested_acquires = 0;

}  // namespace

GraphicsDevicePtr TheGraphicsDevice() { return GraphicsDevicePtr(Load32(gfx_data::kGraphicsDevicePointer)); }
uint32_t ThePlatformDevice() { return Load32(gfx_data::kPlatformDevicePointer); }

void ReportDeviceFault(Guest& g, DeviceFault fault) {
    // The condition is a constant 0, so the assertion fails on every call. Callers such as
    // GfxReleaseDevice still have their own return path after it.
    AssertMsg(g, 0, gfx_data::kDeviceMessage, uint32_t(fault));
}

// Writes starting values straight into guest memory, so `d` must address a writable block of
// sizeof(GraphicsDevice) bytes.
GraphicsDevicePtr ConstructGraphicsDevice(Guest& g, GraphicsDevicePtr d, uint32_t handedness) {
    d->frameStamp = 64u;
    d->renderFlags = 0u;
    for (auto& t : d->stageTextures) t = 0u;
    Vec4SetAxis(g, FloatPtr(d.address() + offsetof(GraphicsDevice, clearColor)), 1);
    d->currentEffect = 0u;
    d->pendingDrawState = 0u;
    d->reserved64 = 0u;
    d->currentDrawDesc = 0u;
    Vec4SetAxis(g, FloatPtr(d.address() + offsetof(GraphicsDevice, modulateColor)), 2);
    d->flag1024Value = 1u;
    d->cullMode = 0u;
    for (auto& m : d->boneMatrices) m = 0u;
    for (auto& b : d->reserved224) b = 0;
    for (auto& m : d->textureMatrices) m = 0u;
    d->c12Base = LoadF32(gfx_data::kC12BaseDefault);
    d->c12Multiplier = 1.0f;
    d->auxEnabled = 0;
    for (int i = 0; i < 4; ++i) {
        d->auxVector[i] = 0.0f;
        // Leaves auxVector2 as (0, 0, 0, 1) while auxVector is all zero.
        d->auxVector2[i] = i == 3 ? 1.0f : 0.0f;
    }
    for (size_t offset :
         {offsetof(GraphicsDevice, projection), offsetof(GraphicsDevice, view),
          offsetof(GraphicsDevice, viewInverse), offsetof(GraphicsDevice, viewRotationInverse),
          offsetof(GraphicsDevice, defaultView)}) {
        MatrixInit(g, MatrixPtr(d.address() + uint32_t(offset)), MatrixModeIdentity);
    }
    d->auxSuppress = 0.0f;
    d->viewportStack = 0u;
    d->displayWidth = 0;
    d->displayHeight = 0;
    d->wideScreen = 1;
    for (auto& k : d->slotKeys) k = -1;
    for (auto& v : d->slotValues) v = 0u;
    for (auto& c : d->derivedConstants) c = 0.0f;
    // The flag is inverted: handedness 0 stores 1, and any other value stores 0.
    d->leftHanded = handedness == 0 ? 1 : 0;
    d->perspective = 0;
    d->orthoWidth = 1.0f;
    d->orthoHeight = 1.0f;
    ResetLightingState(g, GuestPtr<LightingState>(d.address() + offsetof(GraphicsDevice, appliedDrawState)));
    d->appliedDrawStateSource = 0u;
    d->passCount = 0u;
    d->currentShaderA = 0u;
    d->currentShaderB = 0u;
    d->currentRenderTarget = 0u;
    // GfxCreateDevice stores the real lock once this function has returned, so the device is not
    // ready to be acquired before then.
    d->lock = 0u;
    d->shaderChanges = d->drawCalls = d->primitives = d->passPrimitives = 0u;
    d->effectBinds = d->drawStateChanges = d->textureBinds = 0u;
    d->indexBufferCount = 0;
    d->vertexBufferCount = 0;
    // Publishing comes after the field writes, so a record reached through TheGraphicsDevice
    // already has its starting values.
    Store32(gfx_data::kGraphicsDevicePointer, d.address());
    return d;
}
TITLE_FUNCTION_SYNTHETIC(ConstructGraphicsDevice);

void GfxCreateDevice(Guest& g, uint32_t handedness) {
    if (TheGraphicsDevice()) ReportDeviceFault(g, kFaultAlreadyCreated);
    GraphicsDevicePtr d(AllocTracked(g, sizeof(GraphicsDevice)));
    // A failed allocation returns before anything is published, and neither the device lock, the
    // vertex format caches nor the resource lock is made.
    if (!d) return;
    ConstructGraphicsDevice(g, d, handedness);
    d->lock = CreateLock(g);
    InitVertexFormatCaches(g);
    // Made here, not on the first frame: three threads begin frames.
    CreateResourceLock(g);
}
TITLE_FUNCTION_SYNTHETIC(GfxCreateDevice);

// Fills five rows of four floats, so `out` needs 80 bytes. Row i gets exp(numerator / a) * n *
// scale in its first three floats and 1 in the fourth. Both `a` and `n` come from sigma squared
// and are used in or made by a division, so sigma must not be zero.
void ComputeGaussianWeights(Guest&, float sigma, float scale, GuestPtr<be<float>> out) {
    const float s = sigma * sigma;
    const float a = LoadF32(gfx_data::kProjectionScale) * s;
    const float b = LoadF32(gfx_data::kGaussNormFactor) * s;
    const float n = 1.0f / std::sqrt(b);
    for (int i = 0; i < 5; ++i) {
        // Rows 1 to 4 use -1, -4, -9 and -16; row 0 takes its numerator from guest data instead.
        const float numerator = i == 0 ? LoadF32(gfx_data::kGaussCentreNumerator) : -float(i * i);
        const float w = float(std::exp(double(numerator / a))) * n;
        for (int c = 0; c < 3; ++c) out[i * 4 + c] = w * scale;
        out[i * 4 + 3] = 1.0f;
    }
}
TITLE_FUNCTION_SYNTHETIC(ComputeGaussianWeights);

namespace {
// Takes at most four values, because the buffer is one 16-byte register. Fewer would upload
// whatever the buffer held in the remaining floats, so the callers pass all four.
void UploadVector(Guest& g, bool pixel, uint32_t reg, std::initializer_list<float> values) {
    StackBuffer data(g, 16);
    uint32_t i = 0;
    for (float v : values) StoreF32(data.address() + 4 * i++, v);
    if (pixel)
        GfxSetPixelShaderConstants(g, reg, data.address(), 1);
    else
        GfxSetVertexShaderConstants(g, reg, data.address(), 1);
}

// A matrix fills four registers in a row: 120 covers 120 to 123, and 16 covers 16 to 19.
void UploadIdentity(Guest& g, uint32_t reg) {
    StackBuffer m(g, sizeof(Matrix44));
    MatrixInit(g, MatrixPtr(m.address()), MatrixModeIdentity);
    GfxSetVertexShaderConstants(g, reg, m.address(), 4);
}

// The display size must already be in the record, since the constants divide by width, height and
// their halves. Each dimension has to be at least 2, or its half becomes zero.
void UploadDefaultConstants(Guest& g, GraphicsDevicePtr d) {
    using namespace gfx_data;
    const float w = float(int32_t(d->displayWidth));
    const float h = float(int32_t(d->displayHeight));
    // The halving is done on integers before the conversion, so an odd size rounds down: 853 gives
    // 426, not 426.5.
    const float w2 = float(int32_t(d->displayWidth) / 2);
    const float h2 = float(int32_t(d->displayHeight) / 2);
    const float grey = LoadF32(kGreyLevel);
    const float axis = LoadF32(kAxisSign);
    const float screen = LoadF32(kScreenScale);
    UploadVector(g, true, 1, {grey, grey, grey, 1.0f});
    UploadIdentity(g, 120);
    for (uint32_t reg = 49; reg <= 52; ++reg) UploadVector(g, false, reg, {0, 0, 0, axis});
    UploadVector(g, false, 48, {0, 0, 0, 1});
    UploadVector(g, true, 30, {0, 0, 0, 1});
    {
        // Only x is defined; the rest of the register is whatever the buffer held.
        StackBuffer c12(g, 16);
        StoreF32(c12.address(), float(d->c12Base) * float(d->c12Multiplier));
        GfxSetVertexShaderConstants(g, 12, c12.address(), 1);
    }
    UploadIdentity(g, 16);
    UploadVector(g, false, 69, {screen / w, screen / h, screen * screen / w, screen * screen / h});
    StackBuffer taps(g, 5 * 16);
    const float m[5] = {0.0f, 1.0f, LoadF32(kProjectionScale), LoadF32(kTapOffset3), LoadF32(kTapOffset4)};
    const float rw = 1.0f / w2;
    const float rh = 1.0f / h2;
    for (uint32_t i = 0; i < 5; ++i) {
        const uint32_t tap = taps.address() + 16 * i;
        // Each tap keeps its width-based offset in the first float and its height-based offset in
        // the last. At 1280 x 720, rw is 1/640 and rh is 1/360, so tap 0 is all zeros and tap 1 is
        // (1/640, 0, 0, 1/360).
        StoreF32(tap, m[i] * rw);
        StoreF32(tap + 4, 0.0f);
        StoreF32(tap + 8, 0.0f);
        StoreF32(tap + 12, m[i] * rh);
    }
    // The same five taps go to both stages: vertex registers 70 to 74 and pixel registers 42 to
    // 46. The weights then take pixel registers 49 to 53.
    GfxSetVertexShaderConstants(g, 70, taps.address(), 5);
    GfxSetPixelShaderConstants(g, 42, taps.address(), 5);
    StackBuffer weights(g, 5 * 16);
    ComputeGaussianWeights(g, LoadF32(kBlurSigma), 1.0f, GuestPtr<be<float>>(weights.address()));
    GfxSetPixelShaderConstants(g, 49, weights.address(), 5);
}
}  // namespace

// The size and wide flag are stored on every call that finds a device, but the reset and uploads
// run once, guarded by a byte in guest memory. A later call with another size therefore leaves the
// size-dependent constants as they were. With no device the byte stays 0, so a later call can
// still do the first-time work.
void InitGraphicsDeviceState(Guest& g, int32_t width, int32_t height, uint8_t wide) {
    GfxAcquireDevice(g);
    GraphicsDevicePtr d = TheGraphicsDevice();
    if (d) {
        d->wideScreen = wide;
        d->displayWidth = width;
        d->displayHeight = height;
        if (Load8(gfx_data::kDeviceStateInitialised) == 0) {
            Store8(gfx_data::kDeviceStateInitialised, 1);
            GfxClearConstantShadows(g);
            ResetLightingState(
                g, GuestPtr<LightingState>(d.address() + offsetof(GraphicsDevice, appliedDrawState)));
            UploadDefaultConstants(g, d);
        }
    }
    GfxReleaseDevice(g);
}
TITLE_FUNCTION_SYNTHETIC(InitGraphicsDeviceState);

// Vertex formats and the resource lock are released even when there is no device. Live buffers are
// reported but do not stop the teardown, and the record is freed last because its lock and counts
// are read from it.
void DestroyGraphicsDevice(Guest& g) {
    GraphicsDevicePtr d = TheGraphicsDevice();
    ReleaseVertexFormats(g);
    if (d) {
        DestroyLock(g, d->lock);
        d->lock = 0u;
    }
    DestroyResourceLock(g);
    if (d && int32_t(d->vertexBufferCount) != 0) ReportDeviceFault(g, kFaultLiveVertexBuffers);
    if (d && int32_t(d->indexBufferCount) != 0) ReportDeviceFault(g, kFaultLiveIndexBuffers);
    if (!d) {
        ReportDeviceFault(g, kFaultMissingAtDestruction);
        return;
    }
    // The pointer is cleared before the free, so TheGraphicsDevice does not hand out the address
    // of a freed record.
    Store32(gfx_data::kGraphicsDevicePointer, 0);
    FreeTracked(g, d.address());
}
TITLE_FUNCTION_SYNTHETIC(DestroyGraphicsDevice);

uint8_t GraphicsLockHeld() { return t_graphics_lock_held; }

void AssertGraphicsLockHeld(Guest& g) {
    if (!t_graphics_lock_held) ReportDeviceFault(g, kFaultLockNotHeld);
}

// Takes the record's lock first, then platform ownership, then sets the held byte;
// GfxReleaseDevice undoes these in reverse, so ownership is given up before another thread can
// enter. Both functions read the global pointers afresh, so the device must not be created or
// destroyed between a matching pair.
void GfxAcquireDevice(Guest& g) {
    if (t_graphics_lock_held) {
        // A nested acquire by the holder: giving the lock up at its release
        // would drop the frame's ownership mid-frame, so the outer hold stays.
        ReportDeviceFault(g, kFaultLockAlreadyHeld);
        ++t_nested_acquires;
        return;
    }
    if (GraphicsDevicePtr d = TheGraphicsDevice()) Lock(g, d->lock, 1);
    if (uint32_t platform = ThePlatformDevice()) pgl::AcquireThreadOwnership(g, platform);
    t_graphics_lock_held = 1;
}
TITLE_FUNCTION_SYNTHETIC(GfxAcquireDevice);

void GfxReleaseDevice(Guest& g) {
    if (!t_graphics_lock_held) {
        ReportDeviceFault(g, kFaultLockNotHeld);
        return;
    }
    // Only the outermost release gives the lock up: after acquire, acquire, release, the nested
    // count is back to 0 and the held byte is still 1.
    if (t_nested_acquires > 0) {
        --t_nested_acquires;
        return;
    }
    t_graphics_lock_held = 0;
    if (uint32_t platform = ThePlatformDevice()) pgl::ReleaseThreadOwnership(g, platform);
    if (GraphicsDevicePtr d = TheGraphicsDevice()) Unlock(g, d->lock);
}
TITLE_FUNCTION_SYNTHETIC(GfxReleaseDevice);

}  // namespace title
