/*
 * Keeps the objects of a draw layer in a linked list and walks that list to draw them. An object
 * brings its own node, which add and remove link and unlink, so the layer owns the list head but
 * not the nodes. The walk goes from head to tail, follows a node to its owner and draws that owner
 * through its virtual table while holding the owner's lock. Nothing here locks the list itself, so
 * callers must keep list changes apart from a running walk.
 */
#include "generated/default/render/render_layer.h"

#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/render/render_data.h"
#include "generated/default/render/render_object.h"
#include "generated/default/title_data.h"

namespace title {

using namespace render_data;

RenderLayerPtr ConstructRenderLayer(Guest& g, RenderLayerPtr layer) {
    layer->drawn = 1;
    layer->vtable = kRenderLayerVtable;
    GuestPtr<CountedList> list(AllocTracked(g, sizeof(CountedList)));
    if (list) {
        list->sorted = 0;
        list->count = 0u;
        list->head = 0u;
        list->tail = 0u;
    }
    // Written even after a failed allocation: the layer's memory is not cleared first, and the
    // other methods test this field for 0.
    layer->list = list.address();
    return layer;
}
TITLE_FUNCTION(0x820dbf80, ConstructRenderLayer);

// Frees the list head but no nodes, since those hang off the render objects; objects should be
// removed before their layer goes. Clearing the field makes a second teardown skip the free.
void DestructRenderLayer(Guest& g, RenderLayerPtr layer) {
    layer->vtable = kRenderLayerVtable;
    GuestPtr<CountedList> list(layer->list);
    if (list) {
        AssertMsg(g, list->count == 0u, kLayerNotEmptyMessage, uint32_t(list->count));
        FreeTracked(g, list.address());
        layer->list = 0u;
    }
    layer->vtable = kRenderLayerBaseVtable;
}
TITLE_FUNCTION(0x820dbff8, DestructRenderLayer);

RenderLayerPtr DeleteRenderLayerBase(Guest& g, RenderLayerPtr layer, uint32_t flags) {
    layer->vtable = kRenderLayerBaseVtable;
    if (flags & 1) FreeTracked(g, layer.address());
    return layer;
}
TITLE_FUNCTION(0x820dbe80, DeleteRenderLayerBase);

// Bit 0 of flags asks for the memory as well: DestroyRenderManager passes 1 for its allocated
// layers, while 0 would only tear the layer down.
RenderLayerPtr DeleteRenderLayer(Guest& g, RenderLayerPtr layer, uint32_t flags) {
    DestructRenderLayer(g, layer);
    if (flags & 1) FreeTracked(g, layer.address());
    return layer;
}
TITLE_FUNCTION(0x820dc120, DeleteRenderLayer);

// In a list A, B, C, taking out B joins A and C and lowers the count from 3 to 2; taking out A
// makes B the head. A lone node leaves head and tail 0. The node must be in this very list,
// because zero links are read as being at its ends.
void UnlinkListNode(Guest& g, GuestPtr<CountedList> list, GuestPtr<ListNode> node) {
    const uint32_t previous = node->previous;
    const uint32_t next = node->next;
    if (!previous) {
        AssertMsg(g, list->head == node.address(), kUnlinkNotHeadMessage);
        list->head = next;
    } else {
        GuestPtr<ListNode>(previous)->next = next;
    }
    if (!next) {
        AssertMsg(g, list->tail == node.address(), kUnlinkNotTailMessage);
        list->tail = previous;
    } else {
        GuestPtr<ListNode>(next)->previous = previous;
    }
    node->previous = 0u;
    node->next = 0u;
    list->count -= 1;
}
TITLE_FUNCTION(0x820dbec8, UnlinkListNode);

void RenderLayerAdd(Guest& g, RenderLayerPtr layer, uint32_t object) {
    GuestPtr<CountedList> list(layer->list);
    GuestPtr<ListNode> node(GuestPtr<RenderObject>(object)->node);
    if (!list || !node) return;  // the attaching side reports it
    InsertCountedListNode(g, list, 0, node);
}
TITLE_FUNCTION(0x820dc058, RenderLayerAdd);

void RenderLayerRemove(Guest& g, RenderLayerPtr layer, uint32_t object) {
    GuestPtr<CountedList> list(layer->list);
    GuestPtr<ListNode> node(GuestPtr<RenderObject>(object)->node);
    if (!list || !node) return;
    UnlinkListNode(g, list, node);
}
TITLE_FUNCTION(0x820dc070, RenderLayerRemove);

void RenderLayerRender(Guest& g, RenderLayerPtr layer, uint32_t pass) {
    if (!layer->drawn) return;
    GuestPtr<CountedList> list(layer->list);
    if (!list) return;
    for (uint32_t node = list->head; node;) {
        const uint32_t owner = GuestPtr<ListNode>(node)->owner;
        // A node without an owner is stepped over. The unlock sits inside the branch so that it
        // pairs with a lock that was really taken.
        if (owner && LockRenderObject(g, GuestPtr<RenderObject>(owner), 0)) {
            CallVirtual(g, owner, kRenderObjectRenderSlot, pass);
            UnlockRenderObject(g, GuestPtr<RenderObject>(owner));
        }
        node = GuestPtr<ListNode>(node)->next;  // read after the draw
    }
}
TITLE_FUNCTION(0x820dc080, RenderLayerRender);

uint32_t RenderLayerFirstNode(Guest&, RenderLayerPtr layer) {
    GuestPtr<CountedList> list(layer->list);
    return list ? uint32_t(list->head) : 0u;
}
TITLE_FUNCTION(0x820dc100, RenderLayerFirstNode);

namespace {
using data_origin::G;
using data_origin::C;
// An entry's offset is its slot number times 4: the render slot 3 lies at offset 12 and holds the
// address under which RenderLayerRender is registered. Slot constants, offsets and registered
// addresses must change together.
constexpr TitleDatum kRenderLayerData[] = {
    DatumU32("RenderLayerBase vtable: delete", kRenderLayerBaseVtable, 0x820dbe80, G),
    DatumU32("RenderLayer vtable: delete", kRenderLayerVtable + 0, 0x820dc120, G),
    DatumU32("RenderLayer vtable: add", kRenderLayerVtable + 4, 0x820dc058, G),
    DatumU32("RenderLayer vtable: remove", kRenderLayerVtable + 8, 0x820dc070, G),
    DatumU32("RenderLayer vtable: render", kRenderLayerVtable + 12, 0x820dc080, G),
    DatumU32("RenderLayer vtable: first node", kRenderLayerVtable + 16, 0x820dc100, G),
    DatumText("render: layer destroyed with objects", kLayerNotEmptyMessage,
              "Render layer destroyed with %d objects attached", C),
    DatumText("render: unlinked node is not the head", kUnlinkNotHeadMessage,
              "Unlinked node has no previous node but is not the head", C),
    DatumText("render: unlinked node is not the tail", kUnlinkNotTailMessage,
              "Unlinked node has no next node but is not the tail", C),
};
TITLE_DATA_TABLE(kRenderLayerData);
}  // namespace

}  // namespace title
