#pragma once
// The graphics device of GfxDrawFixture (its lock held by the test thread)
// with draw descriptions for the user-memory vertex formats, and the render
// manager singleton over a slot table and eleven constructed layers, for the
// render-object class tests.


#include "generated/default/gfx/draw_state.h"
#include "generated/default/render/render_manager.h"
#include "generated/default/render/render_manager_data.h"
#include "tests/gfx/gfx_draw_fixture.h"
#include "tests/support/render_fixture.h"

namespace test {

class RenderObjectFixture : public RenderFixtureOn<GfxDrawFixture> {
  protected:
    RenderObjectFixture() {
        Store32(title::render_manager_data::kRenderManagerGlobal, manager.address());
        for (int32_t format : {5, 13, 29}) {
            auto description = Description();
            title::GfxRegisterDrawDescription(guest(), format, description);
            descriptions[format] = description.address();
        }
        recorder().ClearLog();
        ClearReports();
    }

    // Fills the slot's record in the write bank and makes that bank the one
    // the render side reads.
    template <class Record, class Fill>
    void WriteRecord(uint32_t handle, Fill fill) {
        GuestPtr<Record> record(title::LockRenderSlotForWrite(guest(), table, handle));
        ASSERT_TRUE(record);
        fill(record);
        title::UnlockRenderSlotWrite(guest(), table, handle);
        const uint32_t written = table->write_bank;
        title::AdvanceWriteBank(guest(), table);
        while (uint32_t(table->read_bank) != written) title::AdvanceReadBank(guest(), table);
    }
    // The record the render side reads now (0 when the slot was not written there).
    uint32_t ReadBankRecord(uint32_t handle) {
        return table->buffers[uint32_t(table->read_bank)][handle & 0xFFFF];
    }
    uint32_t SlotState(uint32_t handle) { return table->states[handle & 0xFFFF]; }

    uint32_t descriptions[32] = {};
};

// A big-endian word or float of a recorded draw's vertex bytes.
inline uint32_t VertexWord(const title::pgl::Command& draw, uint32_t vertex, uint32_t stride, uint32_t word) {
    const uint8_t* p = draw.vertex_bytes.data() + vertex * stride + 4 * word;
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}
inline float VertexFloat(const title::pgl::Command& draw, uint32_t vertex, uint32_t stride, uint32_t word) {
    const uint32_t bits = VertexWord(draw, vertex, stride, word);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

}  // namespace test
