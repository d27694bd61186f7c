/*
 * Generates a pair of functions per buffer size, each forwarding to the render slot table with the
 * size fixed. The creator leaves the choice of slot and handle to AllocateRenderSlot, while the
 * initialiser registers the index and handle its caller passes.
 */
#include "generated/default/app/render_slot_creators.h"

namespace title {

// The creator's entry comes before the initialiser's; swapping them would register each function
// at the other's address. The size is pasted into the names, so it must be a plain literal.
#define KEL_HANDLE_OBJECT_KIND(size, creator_entry, initialiser_entry)                                \
    void InitHandleObject##size(Guest &g, RenderSlotTablePtr table, int32_t index, uint32_t handle) { \
        RegisterRenderSlot(g, table, index, handle, size);                                            \
    }                                                                                                 \
    TITLE_FUNCTION(initialiser_entry, InitHandleObject##size);                                        \
    uint32_t CreateHandleObject##size(Guest &g, RenderSlotTablePtr table) {                           \
        return AllocateRenderSlot(g, table, size);                                                    \
    }                                                                                                 \
    TITLE_FUNCTION(creator_entry, CreateHandleObject##size)

// Defines CreateHandleObject68 at 0x820d2ea8 and InitHandleObject68 at 0x820d2d50.
KEL_HANDLE_OBJECT_KIND(68, 0x820d2ea8, 0x820d2d50);
KEL_HANDLE_OBJECT_KIND(8364, 0x820d3388, 0x820d2f08);
KEL_HANDLE_OBJECT_KIND(2076, 0x820d33e8, 0x820d2f98);
KEL_HANDLE_OBJECT_KIND(964, 0x820d3448, 0x820d3028);
KEL_HANDLE_OBJECT_KIND(2244, 0x820d34a8, 0x820d30b8);
KEL_HANDLE_OBJECT_KIND(4292, 0x820d3508, 0x820d3148);
KEL_HANDLE_OBJECT_KIND(6340, 0x820d3568, 0x820d31d8);
KEL_HANDLE_OBJECT_KIND(10436, 0x820d35c8, 0x820d3268);
KEL_HANDLE_OBJECT_KIND(6932, 0x820d3628, 0x820d32f8);

#undef KEL_HANDLE_OBJECT_KIND

}  // namespace title
