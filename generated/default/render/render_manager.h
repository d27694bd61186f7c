#pragma once
// The render manager record: its eleven draw layers, the slot table, the
// render targets and camera rigs, and the lock that guards layer changes
// against the render thread's walk.

#include <cstddef>
#include <cstdint>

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

}  // namespace title
