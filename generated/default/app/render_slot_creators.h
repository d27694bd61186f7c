#pragma once
// Render slots for the per-frame data whose size the application side fixes:
// one creator per size, each taking the lowest free slot of the table with
// three zeroed buffers and giving its new handle. With no free slot a creator
// leaves the table untouched and gives kNoRenderSlotHandle, which no slot
// holds.

#include <cstdint>

#include "generated/default/render/render_slot_table.h"

namespace title {

#define KEL_HANDLE_OBJECT_KIND(size)                                       \
    uint32_t CreateHandleObject##size(Guest &g, RenderSlotTablePtr table); \
    void InitHandleObject##size(Guest &g, RenderSlotTablePtr table, int32_t index, uint32_t handle);

KEL_HANDLE_OBJECT_KIND(68)
KEL_HANDLE_OBJECT_KIND(8364)
KEL_HANDLE_OBJECT_KIND(2076)
KEL_HANDLE_OBJECT_KIND(964)
KEL_HANDLE_OBJECT_KIND(2244)
KEL_HANDLE_OBJECT_KIND(4292)
KEL_HANDLE_OBJECT_KIND(6340)
KEL_HANDLE_OBJECT_KIND(10436)
KEL_HANDLE_OBJECT_KIND(6932)

#undef KEL_HANDLE_OBJECT_KIND

}  // namespace title
