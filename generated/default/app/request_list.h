#pragma once
// The title's doubly linked list of 32-bit values, with nodes allocated one by
// one. It neither frees nor copies its values and has no lock. A zero-filled
// record is an empty list.

#include <cstddef>
#include <cstdint>

#include "generated/default/title_function.h"

namespace title {

struct RequestListNode {
    be<uint32_t> value;
    be<uint32_t> prev;  // 0 for the head
    be<uint32_t> next;  // 0 for the tail
};
static_assert(sizeof(RequestListNode) == 12);

struct RequestList {
    GuestPtr<RequestListNode> head;
    GuestPtr<RequestListNode> tail;
};
static_assert(sizeof(RequestList) == 8);

// Appends a node; when no node can be allocated the list is unchanged.
void ListPushBack(Guest& g, GuestPtr<RequestList> list, uint32_t value);
// Returns the node the position holds and moves the position to its successor;
// a position already past the end is reported and gives 0.
uint32_t ListIteratorNext(Guest& g, GuestPtr<be<uint32_t>> position);

}  // namespace title
