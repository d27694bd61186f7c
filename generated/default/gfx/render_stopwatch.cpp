/*
 * Fills in two blocks that the caller provides: a stopwatch whose stamps all start at the present
 * time, and a pointer table that owns a cleared block of slots.
 */
#include "generated/default/gfx/render_stopwatch.h"

#include "generated/default/core/alloc.h"
#include "generated/default/gfx/gfx_data.h"
#include "generated/default/gfx/title_clock.h"
#include "generated/default/sdk/xapi/xapi_time.h"

namespace title {

GuestPtr<RenderStopwatch> InitStopwatch(Guest&, GuestPtr<RenderStopwatch> s) {
    const uint64_t frequency = xapi::PerformanceFrequency();
    s->frequency = frequency;
    const uint64_t now = ReadTickCounter();
    s->counter = 0u;
    s->shortCounter = uint16_t(0);
    s->renderFrameCount = 0u;
    s->timeConstant = LoadF64(gfx_data::kStopwatchTimeConstant);
    // Ticks over ticks per second gives seconds: 150 ticks at 100 per second is 1.5. All five
    // stamps share this one reading, so differences between them start at 0.
    const double t = double(now) / double(frequency);
    for (auto& stamp : s->stamps) stamp = t;
    s->stamp4 = t;
    return s;
}
TITLE_FUNCTION_SYNTHETIC(InitStopwatch);

void CountRenderFrame(Guest&, GuestPtr<RenderStopwatch> s) { s->renderFrameCount = s->renderFrameCount + 1u; }
TITLE_FUNCTION_SYNTHETIC(CountRenderFrame);

GuestPtr<PtrTable64> InitPtrTable64(Guest& g, GuestPtr<PtrTable64> table) {
    table->count = 0;
    const uint32_t block = AllocTracked(g, 4 * kPtrTableSlots);
    table->slots.data = block;
    // Without a block the table stays empty: there is nothing to clear.
    table->slots.count = block ? kPtrTableSlots : 0u;
    if (block) {
        // The array sits 4 bytes in, behind count. Its data and capacity are set above, before
        // PtrArrayGet is asked for slot 0.
        const uint32_t first = PtrArrayGet(g, GuestPtr<PtrArray>(table.address() + 4), 0);
        for (uint32_t i = 0; i < kPtrTableSlots; ++i) Store32(first + 4 * i, 0);
    }
    return table;
}
TITLE_FUNCTION(0x821212d0, InitPtrTable64);

}  // namespace title
