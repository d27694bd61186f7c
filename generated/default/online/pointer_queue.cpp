/*
 * Gives the online code its queue operations by forwarding to the general request list. Pushing,
 * popping and clearing go straight through, while erasing a middle node relinks its neighbours
 * here.
 */
#include "generated/default/online/pointer_queue.h"

#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/online/online_data.h"

namespace title {

uint32_t PushPointerQueue(Guest& g, GuestPtr<PointerQueue> queue, uint32_t value) {
    uint32_t node = ListPushBack(g, queue, value);
    AssertMsgValue(g, node, online_data::kQueueNodeFailedMessage);
    return node;
}

uint32_t PopPointerQueue(Guest& g, GuestPtr<PointerQueue> queue) { return ListPopFront(g, queue); }

uint32_t PopBackPointerQueue(Guest& g, GuestPtr<PointerQueue> queue) { return ListPopBack(g, queue); }

void ErasePointerQueueNode(Guest& g, GuestPtr<PointerQueue> queue, uint32_t node) {
    // The ends go through the pops, which keep head and tail right. A lone node is both and leaves
    // by the head.
    if (node == queue->head) {
        PopPointerQueue(g, queue);
        return;
    }
    if (node == queue->tail) {
        PopBackPointerQueue(g, queue);
        return;
    }
    GuestPtr<PointerQueueNode> erased(node);
    GuestPtr<PointerQueueNode> previous(uint32_t(erased->prev));
    GuestPtr<PointerQueueNode> next(uint32_t(erased->next));
    // The neighbours are joined before the node is freed; the stored value is not touched.
    if (previous) previous->next = next.address();
    if (next) next->prev = previous.address();
    FreeTracked(g, node);
}

uint32_t IsPointerQueueEmpty(GuestPtr<PointerQueue> queue) { return queue->head == 0u || queue->tail == 0u; }

void ClearPointerQueue(Guest& g, GuestPtr<PointerQueue> queue) { ClearRequestList(g, queue); }

void FreePointerQueueNodes(Guest& g, GuestPtr<PointerQueue> queue) { ListFreeNodes(g, queue); }

// With three nodes, position 2 gives the last and position 3 gives 0.
uint32_t PointerQueueNodeAt(GuestPtr<PointerQueue> queue, uint32_t position) {
    uint32_t node = queue->head;
    for (; node != 0 && position != 0; --position) node = GuestPtr<PointerQueueNode>(node)->next;
    return node;
}

}  // namespace title
