#pragma once
// The render manager record: its eleven draw layers, the slot table, the
// render targets and camera rigs, and the lock that guards layer changes
// against the render thread's walk.

#include <cstddef>
#include <cstdint>

#include "generated/default/core/math_matrix.h"
#include "generated/default/title_function.h"

namespace title {

inline constexpr uint32_t kRenderLayerCount = 11;
inline constexpr uint32_t kRenderManagerAddress = 0x822c56e0;

struct RenderManager {
    uint8_t stopwatch[112];  // RenderStopwatch
    be<int32_t> sweep_direction;
    be<uint32_t> frame_data_handle;  // RenderSlotHandle of the RenderManagerFrameData
    be<uint32_t> slot_table;         // RenderSlotTable
    be<uint32_t> view_mode;
    be<uint32_t> targets[5];
    uint8_t initialised;
    uint8_t reserved[3];
    be<uint32_t> layers[kRenderLayerCount];  // RenderLayer
    be<uint32_t> rigs[4];
    be<uint32_t> lock;  // title lock
};
static_assert(sizeof(RenderManager) == 216);
static_assert(offsetof(RenderManager, frame_data_handle) == 116);
static_assert(offsetof(RenderManager, slot_table) == 120);
static_assert(offsetof(RenderManager, targets) == 128);
static_assert(offsetof(RenderManager, initialised) == 148);
static_assert(offsetof(RenderManager, layers) == 152);
static_assert(offsetof(RenderManager, rigs) == 196);
static_assert(offsetof(RenderManager, lock) == 212);

using RenderManagerPtr = GuestPtr<RenderManager>;

// What the camera update and the match focus controller hand the render
// thread each pass, in the manager's own render slot.
struct RenderManagerFrameData {
    be<float> focusSource;
    be<float> dollyInput;
    be<float> focusRise;
    uint8_t explicitCamera;
    uint8_t cameraPresent;
    uint8_t pad14[2];
    be<int32_t> chaseMode;
    Matrix44 view;
    Matrix44 projection;
    be<float> focusGate;
    uint8_t keepView;
    uint8_t pad153[3];
};
static_assert(sizeof(RenderManagerFrameData) == 156);
static_assert(offsetof(RenderManagerFrameData, explicitCamera) == 12);
static_assert(offsetof(RenderManagerFrameData, chaseMode) == 16);
static_assert(offsetof(RenderManagerFrameData, view) == 20);
static_assert(offsetof(RenderManagerFrameData, projection) == 84);
static_assert(offsetof(RenderManagerFrameData, focusGate) == 148);
static_assert(offsetof(RenderManagerFrameData, keepView) == 152);

// The singleton, made on first use; null while it cannot be allocated.
RenderManagerPtr GetRenderManager(Guest& g);
RenderManagerPtr ConstructRenderManager(Guest& g, RenderManagerPtr manager);
// One-time set-up: device, layers, slot table, camera rigs, render targets, lock.
void InitRenderManager(Guest& g, RenderManagerPtr manager);
// Tears down everything the set-up made and frees the manager.
void DestroyRenderManager(Guest& g, RenderManagerPtr manager);
// Registers the shared bitmap font and keeps it (null when that failed).
void RegisterSharedRenderResource(Guest& g);

}  // namespace title
