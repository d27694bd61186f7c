#include "generated/default/presentation/counted_list.h"

#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/title_data.h"

namespace title {

using namespace presentation_data;

void InsertCountedListNode(Guest&, GuestPtr<CountedList> list, uint32_t key, GuestPtr<ListNode> node) {
    node->key = key;
    const uint32_t head = list->head;
    if (head) {
        GuestPtr<ListNode> first(head);
        node->previous = first->previous;
        node->next = head;
        if (first->previous != 0u) GuestPtr<ListNode>(first->previous)->next = node.address();
        first->previous = node.address();
        list->head = node.address();
    } else {
        node->previous = list->tail;
        node->next = 0u;
        if (list->tail != 0u) GuestPtr<ListNode>(list->tail)->next = node.address();
        if (list->count == 0u) list->head = node.address();
        list->tail = node.address();
    }
    list->count += 1;
}
TITLE_FUNCTION(0x820d7c90, InsertCountedListNode);

void DestroyListNode(Guest& g, GuestPtr<ListNode> node, uint32_t flags) {
    if (!node) return;
    AssertMsg(g, node->previous == 0u && node->next == 0u, kListNodeLinkedMessage);
    if (flags & 1) FreeTracked(g, node.address());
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
