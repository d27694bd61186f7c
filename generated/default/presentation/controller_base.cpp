/*
 * Gives presentation controllers their common life cycle and the global list that tracks them.
 * Construction allocates a list node that names the controller as its owner; destruction destroys
 * that node and can free the controller too. The list is created empty and should be empty again
 * before its release, so controllers are destroyed first. The base vtable supplies the destroy
 * entry, an update that does nothing and class queries that answer 0.
 */
#include "generated/default/presentation/controller_base.h"

#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/presentation/controller_data.h"
#include "generated/default/render/render_layer.h"
#include "generated/default/title_data.h"

namespace title {

using namespace controller_data;

// Gives null before the list is created, after its release and when its allocation failed, so
// callers must test it.
GuestPtr<PresentationControllerList> PresentationControllers() {
    return GuestPtr<PresentationControllerList>(Load32(kControllerListGlobal));
}

PresentationControllerPtr ConstructPresentationController(Guest& g, PresentationControllerPtr controller) {
    controller->vtable = kPresentationControllerVtable;
    GuestPtr<ListNode> node(AllocTracked(g, sizeof(ListNode)));
    // If the allocation fails, the controller is still returned with node 0; both destruction
    // paths test for that.
    if (node) {
        node->key = 0u;
        node->previous = 0u;
        node->next = 0u;
        node->owner = controller.address();
    }
    controller->node = node.address();
    return controller;
}
TITLE_FUNCTION_SYNTHETIC(ConstructPresentationController);

void DestructPresentationController(Guest& g, PresentationControllerPtr controller) {
    // Puts the base table back, as a C++ destructor does, so a virtual call from here on cannot
    // reach a derived class whose part is already torn down.
    controller->vtable = kPresentationControllerVtable;
    if (controller->node != 0u) DestroyListNode(g, GuestPtr<ListNode>(controller->node), 1);
}
TITLE_FUNCTION_SYNTHETIC(DestructPresentationController);

PresentationControllerPtr DeletePresentationController(Guest& g, PresentationControllerPtr controller,
                                                       uint32_t flags) {
    DestructPresentationController(g, controller);
    // Bit 0 of the flags asks for the memory to be freed as well; without it the controller is
    // only torn down in place. The returned address is then just a value, not a live object, when
    // the bit was set.
    if (flags & 1) FreeTracked(g, controller.address());
    return controller;
}
TITLE_FUNCTION_SYNTHETIC(DeletePresentationController);

void CreatePresentationControllerList(Guest& g) {
    StoreF32(kPresentationClock, 0.0f);
    GuestPtr<PresentationControllerList> list(AllocTracked(g, sizeof(PresentationControllerList)));
    if (list) {
        list->sorted = 0;
        list->reserved[0] = list->reserved[1] = list->reserved[2] = 0;
        list->count = 0u;
        list->head = 0u;
        list->tail = 0u;
    }
    // Stored even when the allocation failed, so the global holds 0 rather than an old address.
    Store32(kControllerListGlobal, list.address());
}
TITLE_FUNCTION_SYNTHETIC(CreatePresentationControllerList);

void ReleasePresentationControllerList(Guest& g) {
    GuestPtr<PresentationControllerList> list = PresentationControllers();
    if (!list) return;
    AssertMsg(g, list->count == 0u, kListNotEmptyMessage, uint32_t(list->count));
    // Controllers still linked keep pointing at their nodes; clearing the global
    // makes later factory calls and walks find no list rather than freed memory.
    Store32(kControllerListGlobal, 0u);
    FreeTracked(g, list.address());
}
TITLE_FUNCTION_SYNTHETIC(ReleasePresentationControllerList);

void DestroyPresentationController(Guest& g, PresentationControllerPtr controller) {
    Assert(g, bool(controller));
    if (!controller) return;
    GuestPtr<PresentationControllerList> list = PresentationControllers();
    // Must come before the destroy call, which destroys the node; a node still linked then would
    // leave the list pointing at freed memory.
    if (controller->node != 0u && list) UnlinkListNode(g, list, GuestPtr<ListNode>(controller->node));
    // Goes through the vtable so that a derived class's own destroy runs. The 1 asks for the
    // memory to be freed, so the caller must not use the controller afterwards.
    CallVirtual(g, controller.address(), kControllerDestroySlot, 1u);
}
TITLE_FUNCTION_SYNTHETIC(DestroyPresentationController);

namespace {
using data_origin::C;
// The base class's table: destroy, then an update and accessors that give nothing.
void UpdateBaseController(Guest&, uint32_t, float, float) {}
TITLE_FUNCTION_SYNTHETIC(UpdateBaseController);
// The 0 means "not that class", so a caller can ask any controller for a class and test the
// answer.
uint32_t BaseControllerNotThatClass(Guest&, uint32_t) { return 0; }
TITLE_FUNCTION_SYNTHETIC(BaseControllerNotThatClass);

// Entries are four bytes apart and their order is the slot order: destroy at 0, update at 4, then
// the four class queries at 8 to 20. Moving one would send virtual calls to the wrong function.
const TitleDatum kControllerBaseData[] = {
    DatumU32("presentation controller vtable: destroy", kPresentationControllerVtable,
             GuestAddressOf<&DeletePresentationController>(), C),
    DatumU32("presentation controller vtable: update", kPresentationControllerVtable + 4,
             GuestAddressOf<&UpdateBaseController>(), C),
    DatumU32("presentation controller vtable: as side figure", kPresentationControllerVtable + 8,
             GuestAddressOf<&BaseControllerNotThatClass>(), C),
    DatumU32("presentation controller vtable: as presentation state", kPresentationControllerVtable + 12,
             GuestAddressOf<&BaseControllerNotThatClass>(), C),
    DatumU32("presentation controller vtable: as status", kPresentationControllerVtable + 16,
             GuestAddressOf<&BaseControllerNotThatClass>(), C),
    DatumU32("presentation controller vtable: as side model", kPresentationControllerVtable + 20,
             GuestAddressOf<&BaseControllerNotThatClass>(), C),
    DatumText("presentation: controller list not empty at release", kListNotEmptyMessage,
              "Presentation controller list released with %d controllers", C),
};
TITLE_DATA_TABLE(kControllerBaseData);
}  // namespace

}  // namespace title
