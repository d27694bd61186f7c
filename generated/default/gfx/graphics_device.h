#pragma once
// The graphics device record and its graphics lock. Holding the lock means: the device's critical
// section is entered, the platform device names this thread its owner, and
// this thread's held byte is 1. The platform objects are the graphics
// library's (sdk/gfx/pgl_types.h).

#include <cstddef>
#include <cstdint>

#include "generated/default/core/math_matrix.h"
#include "generated/default/gfx/textures.h"
#include "generated/default/models/lighting_state.h"
#include "generated/default/title_function.h"

namespace title {

struct GraphicsDevice {
    be<uint32_t> frameStamp;
    be<uint32_t> renderFlags;
    be<uint32_t> stageTextures[8];
    be<float> clearColor[4];  // alpha first
    be<uint32_t> currentEffect;
    be<uint32_t> pendingDrawState;
    be<uint32_t> reserved64;
    be<uint32_t> currentDrawDesc;
    be<float> modulateColor[4];
    be<uint32_t> flag1024Value;
    be<uint32_t> cullMode;
    be<uint32_t> boneMatrices[32];
    uint8_t reserved224[16];
    be<uint32_t> textureMatrices[8];
    be<float> c12Base;
    be<float> c12Multiplier;
    uint8_t auxEnabled;
    uint8_t pad281[3];
    be<float> auxVector[4];
    be<float> auxVector2[4];
    Matrix44 projection;
    Matrix44 view;
    Matrix44 viewInverse;
    Matrix44 viewRotationInverse;
    Matrix44 defaultView;
    be<float> auxSuppress;
    be<uint32_t> viewportStack;
    be<int32_t> displayWidth;
    be<int32_t> displayHeight;
    uint8_t wideScreen;
    uint8_t pad653[3];
    be<int32_t> slotKeys[32];
    be<uint32_t> slotValues[32];
    be<float> derivedConstants[18];
    uint8_t leftHanded;
    uint8_t perspective;
    uint8_t pad986[2];
    be<float> orthoWidth;
    be<float> orthoHeight;
    DrawStateRecord appliedDrawState;
    be<uint32_t> appliedDrawStateSource;
    be<uint32_t> passCount;
    be<uint32_t> currentShaderA;
    be<uint32_t> currentShaderB;
    be<uint32_t> currentRenderTarget;
    be<uint32_t> lock;
    be<uint32_t> shaderChanges;
    be<uint32_t> drawCalls;
    be<uint32_t> primitives;
    be<uint32_t> passPrimitives;
    be<uint32_t> effectBinds;
    be<uint32_t> drawStateChanges;
    be<uint32_t> textureBinds;
    be<int32_t> indexBufferCount;
    be<int32_t> vertexBufferCount;
};
static_assert(offsetof(GraphicsDevice, currentEffect) == 56);
static_assert(offsetof(GraphicsDevice, pendingDrawState) == 60);
static_assert(offsetof(GraphicsDevice, currentDrawDesc) == 68);
static_assert(offsetof(GraphicsDevice, modulateColor) == 72);
static_assert(offsetof(GraphicsDevice, textureMatrices) == 240);
static_assert(offsetof(GraphicsDevice, defaultView) == 572);
static_assert(offsetof(GraphicsDevice, wideScreen) == 652);
static_assert(offsetof(GraphicsDevice, leftHanded) == 984);
static_assert(offsetof(GraphicsDevice, appliedDrawState) == 996);
static_assert(offsetof(GraphicsDevice, appliedDrawStateSource) == 1056);
static_assert(sizeof(GraphicsDevice) == 1116);

using GraphicsDevicePtr = GuestPtr<GraphicsDevice>;
// The one device, or null before creation and after destruction.
GraphicsDevicePtr TheGraphicsDevice();
// The platform graphics device every platform call passes.
uint32_t ThePlatformDevice();

// Faults the device layer reports (the value of its assertion message).
enum DeviceFault : uint32_t {
    kFaultAlreadyCreated = 1,
    kFaultMissingAtDestruction,
    kFaultLiveVertexBuffers,
    kFaultLiveIndexBuffers,
    kFaultLockAlreadyHeld,
    kFaultLockNotHeld,
    kFaultDefaultViewUnderPerspective,
    kFaultTextureMatrixSlot,
    kFaultTooManyBones,
    kFaultVertexBufferCreate,
    kFaultIndexBufferCreate,
    kFaultNoEffect,
    kFaultNoVertexShader,
    kFaultNoPixelShader,
    kFaultNullDrawDescription,
    kFaultDrawDescriptionTableFull,
    kFaultShaderKind,
    kFaultRenderTargetStillSelected,
    kFaultNegativePassSelector,
};
void ReportDeviceFault(Guest& g, DeviceFault fault);

void GfxCreateDevice(Guest& g, uint32_t handedness);
GraphicsDevicePtr ConstructGraphicsDevice(Guest& g, GraphicsDevicePtr device, uint32_t handedness);
void InitGraphicsDeviceState(Guest& g, int32_t width, int32_t height, uint8_t wide);
void DestroyGraphicsDevice(Guest& g);
void ComputeGaussianWeights(Guest& g, float sigma, float scale, GuestPtr<be<float>> out);

void GfxAcquireDevice(Guest& g);
void GfxReleaseDevice(Guest& g);
// 1 while the calling thread holds the graphics lock.
uint8_t GraphicsLockHeld();
// Asserts that the calling thread holds the graphics lock.
void AssertGraphicsLockHeld(Guest& g);

}  // namespace title
