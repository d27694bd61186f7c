#include "generated/default/app/request_list.h"

#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/users/users_data.h"

namespace title {

void ListPushBack(Guest& g, GuestPtr<RequestList> list, uint32_t value) {
    auto node = GuestPtr<RequestListNode>(AllocTracked(g, sizeof(RequestListNode)));
    if (!node) return;
    node->value = value;
    node->prev = list->tail.address();
    node->next = 0;
    list->tail = node;
    if (uint32_t prev = node->prev) GuestPtr<RequestListNode>(prev)->next = node.address();
    if (!list->head || !list->tail) list->head = list->tail;
}

uint32_t ListIteratorNext(Guest& g, GuestPtr<be<uint32_t>> position) {
    uint32_t node = *position;
    if (node == 0) {
        AssertMsgValue(g, 0, users_data::kListStepPastEndMessage);
        return 0;
    }
    *position = uint32_t(GuestPtr<RequestListNode>(node)->next);
    return node;
}

}  // namespace title
