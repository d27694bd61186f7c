#pragma once
// The render manager's timing block and the 64-slot pointer table of the model
// registries.

#include <cstdint>

#include "generated/default/core/node_tree_table.h"
#include "generated/default/title_function.h"

namespace title {

struct RenderStopwatch {
    be<double> stamps[4];  // seconds
    be<double> timeConstant;
    be<uint32_t> counter;
    be<uint16_t> shortCounter;
    uint8_t pad46[2];
    be<uint32_t> renderFrameCount;
    uint8_t pad52[4];
    be<double> stamp4;       // seconds
    be<uint64_t> frequency;  // ticks per second
};
static_assert(sizeof(RenderStopwatch) == 72);

struct PtrTable64 {
    be<int32_t> count;
    PtrArray slots;  // 64 owned slots; no block and capacity 0 when the allocation failed
};
static_assert(sizeof(PtrTable64) == 12);
constexpr uint32_t kPtrTableSlots = 64;

GuestPtr<RenderStopwatch> InitStopwatch(Guest& g, GuestPtr<RenderStopwatch> stopwatch);
void CountRenderFrame(Guest& g, GuestPtr<RenderStopwatch> stopwatch);
GuestPtr<PtrTable64> InitPtrTable64(Guest& g, GuestPtr<PtrTable64> table);

}  // namespace title
