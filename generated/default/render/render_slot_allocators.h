#pragma once
// The slot allocators of the render manager and of the render-object classes
// whose frame records subsystem 6 sizes. Each takes the lowest free slot with
// buffers of its record's size and gives the new handle (kNoRenderSlotHandle
// and the table unchanged when none is free); each register step fills a slot
// the allocator found, under the table lock.

#include <cstdint>

#include "generated/default/render/render_slot_table.h"

namespace title {

#define KEL_RENDER_SLOT_KIND(Name)                                     \
    uint32_t Allocate##Name##Slot(Guest& g, RenderSlotTablePtr table); \
    void Register##Name##Slot(Guest& g, RenderSlotTablePtr table, int32_t index, uint32_t handle);

KEL_RENDER_SLOT_KIND(ManagerRender)   // 156 bytes: RenderManagerFrameData
KEL_RENDER_SLOT_KIND(UiFrameHook)     // 1 byte
KEL_RENDER_SLOT_KIND(ColoredQuad)     // 156 bytes
KEL_RENDER_SLOT_KIND(ArenaModel)      // 44 bytes
KEL_RENDER_SLOT_KIND(CompositeScene)  // 260 bytes
KEL_RENDER_SLOT_KIND(ImpostorGrid)    // 20480 bytes
KEL_RENDER_SLOT_KIND(SceneModel)      // 6936 bytes
KEL_RENDER_SLOT_KIND(ScreenFilter)    // 12 bytes
KEL_RENDER_SLOT_KIND(BlendedModel)    // 408 bytes
KEL_RENDER_SLOT_KIND(TexturedBand)    // 56 bytes

#undef KEL_RENDER_SLOT_KIND

}  // namespace title
