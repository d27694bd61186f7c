#include "generated/default/app/request_list.h"

#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/title_data.h"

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

bool CheckNotEmpty(Guest& g, GuestPtr<RequestList> list) {
    bool filled = list->head != 0u && list->tail != 0u;
    AssertMsg(g, filled, kPopEmptyMessage);
    return filled;
}

}  // namespace

void ListPushBack(Guest& g, GuestPtr<RequestList> list, uint32_t value) {
    GuestPtr<RequestListNode> node(AllocTracked(g, sizeof(RequestListNode)));
    if (!node) return;
    node->value = value;
    node->prev = uint32_t(list->tail);
    node->next = 0u;
    list->tail = node.address();
    if (node->prev != 0u) GuestPtr<RequestListNode>(node->prev)->next = node.address();
    if (list->head == 0u || list->tail == 0u) list->head = uint32_t(list->tail);
}

uint32_t ListPopFront(Guest& g, GuestPtr<RequestList> list) {
    // Popping an empty list is a caller error; it is reported and changes nothing.
    if (!CheckNotEmpty(g, list)) return 0;
    GuestPtr<RequestListNode> node(list->head);
    uint32_t value = node->value;
    uint32_t next = node->next;
    list->head = next;
    if (next == 0)
        list->tail = 0u;
    else
        GuestPtr<RequestListNode>(next)->prev = 0u;
    FreeTracked(g, node.address());
    return value;
}

uint32_t ListPopBack(Guest& g, GuestPtr<RequestList> list) {
    if (!CheckNotEmpty(g, list)) return 0;
    GuestPtr<RequestListNode> node(list->tail);
    uint32_t value = node->value;
    uint32_t prev = node->prev;
    list->tail = prev;
    if (prev == 0)
        list->head = 0u;
    else
        GuestPtr<RequestListNode>(prev)->next = 0u;
    FreeTracked(g, node.address());
    return value;
}

void ClearRequestList(Guest& g, GuestPtr<RequestList> list) {
    while (list->head != 0u && list->tail != 0u) ListPopBack(g, list);
}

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
        list->head = uint32_t(GuestPtr<RequestListNode>(node)->next);
        FreeTracked(g, node);
    }
}

}  // namespace title
