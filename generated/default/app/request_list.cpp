/*
 * Keeps the head and tail words and the nodes' two links consistent while nodes are added and
 * removed. Both pops go through PopEnd, and ListErase uses them for the ends, unlinking only inner
 * nodes itself. PurgeInactiveHandlers builds on ListErase and is the one function here that also
 * frees what the values point to.
 */
#include "generated/default/app/request_list.h"

#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/title_data.h"
#include "generated/default/users/event_handler_list.h"

namespace title {

namespace {

using namespace request_list_data;

constexpr TitleDatum kRequestListData[] = {
    DatumText("request list: step past the end message", kStepPastEndMessage, "List: step past the end",
              DataOrigin::Chosen),
    DatumText("request list: pop from empty message", kPopEmptyMessage, "List: empty pop",
              DataOrigin::Chosen),
};
TITLE_DATA_TABLE(kRequestListData);

// Removes the head (front) or the tail node and returns its value. Popping an
// empty list is a caller error; it is reported and changes nothing.
uint32_t PopEnd(Guest& g, GuestPtr<RequestList> list, bool front) {
    bool filled = list->head != 0u && list->tail != 0u;
    AssertMsg(g, filled, kPopEmptyMessage);
    if (!filled) return 0;
    // References to the near and far end let one body serve both directions.
    be<uint32_t>& end = front ? list->head : list->tail;
    be<uint32_t>& other_end = front ? list->tail : list->head;
    GuestPtr<RequestListNode> node(end);
    uint32_t value = node->value;
    uint32_t neighbour = front ? node->next : node->prev;
    end = neighbour;
    // No neighbour means this was the only node, so the far end is cleared as well and the list is
    // properly empty.
    if (neighbour == 0) {
        other_end = 0u;
    } else {
        GuestPtr<RequestListNode> n(neighbour);
        (front ? n->prev : n->next) = 0u;
    }
    FreeTracked(g, node.address());
    return value;
}

}  // namespace

uint32_t ListPushBack(Guest& g, GuestPtr<RequestList> list, uint32_t value) {
    GuestPtr<RequestListNode> node(AllocTracked(g, sizeof(RequestListNode)));
    if (!node) return 0;
    node->value = value;
    // Takes the old tail before the tail word moves on. In an empty list that is 0, so no
    // neighbour is linked and the new node becomes the head too.
    node->prev = uint32_t(list->tail);
    node->next = 0u;
    list->tail = node.address();
    if (node->prev != 0u) GuestPtr<RequestListNode>(node->prev)->next = node.address();
    if (list->head == 0u || list->tail == 0u) list->head = uint32_t(list->tail);
    return node.address();
}

uint32_t ListPopFront(Guest& g, GuestPtr<RequestList> list) { return PopEnd(g, list, true); }

uint32_t ListPopBack(Guest& g, GuestPtr<RequestList> list) { return PopEnd(g, list, false); }

GuestPtr<be<uint32_t>> ListErase(Guest& g, GuestPtr<be<uint32_t>> out, GuestPtr<RequestList> list,
                                 GuestPtr<be<uint32_t>> position) {
    // Read before anything is written, so `out` may be the same word as `position`.
    const uint32_t node = *position;
    if (node == 0) {
        // A position past the end names no node: nothing to remove.
        AssertMsgValue(g, 0, kStepPastEndMessage);
        *out = 0u;
    } else if (node == list->head) {
        // The head is tested first, so a single node, being head and tail at once, is removed here
        // and `out` becomes 0.
        ListPopFront(g, list);
        *out = uint32_t(list->head);
    } else if (node == list->tail) {
        ListPopBack(g, list);
        *out = uint32_t(list->tail);
    } else {
        // Neither head nor tail, so both neighbours exist and are linked without a check. The
        // successor is read before the node is freed.
        GuestPtr<RequestListNode> erased(node);
        const uint32_t next = erased->next;
        GuestPtr<RequestListNode>(uint32_t(erased->prev))->next = next;
        GuestPtr<RequestListNode>(next)->prev = uint32_t(erased->prev);
        FreeTracked(g, node);
        *out = next;
    }
    return out;
}

void ClearRequestList(Guest& g, GuestPtr<RequestList> list) {
    while (list->head != 0u && list->tail != 0u) ListPopBack(g, list);
}

// On the last node this returns that node and sets the position to 0; only the call after that is
// reported.
uint32_t ListIteratorNext(Guest& g, GuestPtr<be<uint32_t>> position) {
    uint32_t node = *position;
    if (node == 0) {
        AssertMsgValue(g, 0, kStepPastEndMessage);
        return 0;
    }
    *position = uint32_t(GuestPtr<RequestListNode>(node)->next);
    return node;
}

void ListFreeNodes(Guest& g, GuestPtr<RequestList> list) {
    while (list->head != 0u) {
        uint32_t node = list->head;
        // The head moves on before the free, because the link lies inside the node being freed.
        list->head = uint32_t(GuestPtr<RequestListNode>(node)->next);
        FreeTracked(g, node);
    }
}

void PurgeInactiveHandlers(Guest& g, GuestPtr<RequestList> list) {
    // Each removal starts the walk again from the head, as the title does.
    bool removed = true;
    // Every removal costs another walk: three records with two inactive take three walks, the last
    // finding nothing to remove.
    while (removed) {
        removed = false;
        for (uint32_t node = list->head; node != 0; node = GuestPtr<RequestListNode>(node)->next) {
            GuestPtr<EventHandlerRecord> record(GuestPtr<RequestListNode>(node)->value);
            if (record->active != 0) continue;
            // The node still holds the freed record's address for a moment, which is harmless
            // because ListErase never follows the value.
            FreeTracked(g, record.address());
            // Two words: the position to erase, and behind it the continuation that ListErase
            // writes, which is not used here.
            StackBuffer words(g, 8);
            auto position = words.As<be<uint32_t>>();
            *position = node;
            ListErase(g, position + 1, list, position);
            removed = true;
            // The node has been freed, so the loop must not step through its next link.
            break;
        }
    }
}
TITLE_FUNCTION(0x820d0308, PurgeInactiveHandlers);

}  // namespace title
