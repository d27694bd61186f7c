/*
 * Links nodes into a counted list and destroys nodes that have left it. The links live in the
 * nodes themselves, so inserting allocates nothing. A node has to be unlinked, with both links
 * back at 0, before its destroy operation will free it.
 */
#include "generated/default/presentation/counted_list.h"

#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/title_data.h"

namespace title {

using namespace presentation_data;

void InsertCountedListNode(Guest&, GuestPtr<CountedList> list, uint32_t key, GuestPtr<ListNode> node) {
    // The `sorted` flag is not consulted and the key does not affect the position.
    node->key = key;
    const uint32_t head = list->head;
    if (head) {
        GuestPtr<ListNode> first(head);
        // With head A and nothing before it, inserting N gives N.next = A, A.previous = N and head
        // = N, while the tail stays.
        const uint32_t before = first->previous;  // 0 in a consistent list
        node->next = head;
        node->previous = before;
        if (before) GuestPtr<ListNode>(before)->next = node.address();
        first->previous = node.address();
        if (!before) list->head = node.address();
    } else if (list->tail != 0u) {
        GuestPtr<ListNode> last(list->tail);
        node->previous = list->tail;
        node->next = 0u;
        last->next = node.address();
        list->tail = node.address();
    } else {
        node->previous = 0u;
        node->next = 0u;
        list->head = node.address();
        list->tail = node.address();
    }
    // Reached on every path, so a node must not be inserted twice: the count would rise again and
    // its old links would be lost.
    list->count += 1;
}
TITLE_FUNCTION(0x820d7c90, InsertCountedListNode);

GuestPtr<ListNode> DestroyListNode(Guest& g, GuestPtr<ListNode> node, uint32_t flags) {
    if (!node) return node;
    const bool unlinked_before = node->previous == 0u;
    const bool unlinked_after = node->next == 0u;
    AssertMsg(g, unlinked_before, kListNodeLinkedMessage);
    AssertMsg(g, unlinked_after, kListNodeLinkedMessage);
    // A node still linked is reachable from its neighbours and the list head:
    // freeing it would leave the next walk reading freed memory, so it stays.
    if ((flags & 1) && unlinked_before && unlinked_after) FreeTracked(g, node.address());
    return node;
}
TITLE_FUNCTION(0x820d8040, DestroyListNode);

namespace {
using data_origin::C;
constexpr TitleDatum kPresentationListData[] = {
    DatumText("presentation: list node destroyed while linked", kListNodeLinkedMessage,
              "List node destroyed while still linked", C),
};
TITLE_DATA_TABLE(kPresentationListData);
}  // namespace

}  // namespace title
