#pragma once
// The title's general container: a doubly linked list of 32-bit values with
// nodes allocated one by one. The list neither frees nor copies its values,
// and has no lock: its owner guards it.

#include <cstdint>

#include "generated/default/title_function.h"

namespace title {

struct RequestList {
    be<uint32_t> head;  // first node, 0 when empty
    be<uint32_t> tail;  // last node, 0 when empty
};
static_assert(sizeof(RequestList) == 8);

struct RequestListNode {
    be<uint32_t> value;
    be<uint32_t> prev;
    be<uint32_t> next;
};
static_assert(sizeof(RequestListNode) == 12);
static_assert(offsetof(RequestListNode, next) == 8);

namespace request_list_data {
inline constexpr uint32_t kStepPastEndMessage = 0x8200d8b0;
inline constexpr uint32_t kPopEmptyMessage = 0x8200d8cc;
}  // namespace request_list_data

// Appends a node holding `value` and gives the node; a failed node allocation
// (reported by the allocator) leaves the list unchanged and gives 0.
uint32_t ListPushBack(Guest& g, GuestPtr<RequestList> list, uint32_t value);
// The value of the removed head or tail. The list must not be empty (reported, 0).
uint32_t ListPopFront(Guest& g, GuestPtr<RequestList> list);
uint32_t ListPopBack(Guest& g, GuestPtr<RequestList> list);
// Removes the node that `position` holds (a node of `list`) and writes into
// `out` where a walk goes on: the new head when it was the head, the new tail
// when it was the tail, else its successor. The position word is left as it
// is and the value is not freed. A position past the end (0) is reported,
// removes nothing and writes 0. Gives `out`.
GuestPtr<be<uint32_t>> ListErase(Guest& g, GuestPtr<be<uint32_t>> out, GuestPtr<RequestList> list,
                                 GuestPtr<be<uint32_t>> position);
// Removes every node; the values are dropped, not freed.
void ClearRequestList(Guest& g, GuestPtr<RequestList> list);
// The node the position word holds, the word moved on to the next node. A
// position already past the end is reported and gives 0.
uint32_t ListIteratorNext(Guest& g, GuestPtr<be<uint32_t>> position);
// Frees the nodes from the head on; the tail word and the values are left alone.
void ListFreeNodes(Guest& g, GuestPtr<RequestList> list);
// For a list of handler records (EventHandlerRecord): frees every inactive
// record with its node; the active ones keep their order. The owner clears its
// needs-purge byte.
void PurgeInactiveHandlers(Guest& g, GuestPtr<RequestList> list);

}  // namespace title
