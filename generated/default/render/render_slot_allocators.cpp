/*
 * Generates, for each kind of frame record, an allocate and a register function that hand the
 * record's size to the shared slot table code.
 */
#include "generated/default/render/render_slot_allocators.h"

namespace title {

// One size argument feeds both functions, so they cannot disagree. Allocate takes the table lock
// inside AllocateRenderSlot; Register takes none, so its caller has to hold it. The allocator's
// entry comes before the register step's in the arguments.
#define KEL_RENDER_SLOT_KIND(Name, size, allocator_entry, register_entry)                           \
    void Register##Name##Slot(Guest& g, RenderSlotTablePtr table, int32_t index, uint32_t handle) { \
        RegisterRenderSlot(g, table, index, handle, size);                                          \
    }                                                                                               \
    TITLE_FUNCTION(register_entry, Register##Name##Slot);                                           \
    uint32_t Allocate##Name##Slot(Guest& g, RenderSlotTablePtr table) {                             \
        return AllocateRenderSlot(g, table, size);                                                  \
    }                                                                                               \
    TITLE_FUNCTION(allocator_entry, Allocate##Name##Slot)

KEL_RENDER_SLOT_KIND(ManagerRender, 156, 0x820df268, 0x820dee98);
KEL_RENDER_SLOT_KIND(UiFrameHook, 1, 0x820e91f8, 0x820e90e8);
KEL_RENDER_SLOT_KIND(ColoredQuad, 156, 0x820dfd70, 0x820dfaa0);
KEL_RENDER_SLOT_KIND(ArenaModel, 44, 0x820e6b38, 0x820e6a28);
KEL_RENDER_SLOT_KIND(CompositeScene, 260, 0x820e2128, 0x820e2000);
// The size is for one bank: a slot of this kind takes 20480 bytes in each of the table's banks.
KEL_RENDER_SLOT_KIND(ImpostorGrid, 20480, 0x820e1740, 0x820e1660);
KEL_RENDER_SLOT_KIND(SceneModel, 6936, 0x820e5708, 0x820e5678);
KEL_RENDER_SLOT_KIND(ScreenFilter, 12, 0x820e4c38, 0x820e45d8);
KEL_RENDER_SLOT_KIND(BlendedModel, 408, 0x820e4300, 0x820e4270);
KEL_RENDER_SLOT_KIND(TexturedBand, 56, 0x820e7d18, 0x820e7c38);

#undef KEL_RENDER_SLOT_KIND

}  // namespace title
