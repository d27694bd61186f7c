#pragma once
// The online code's list of pointers (peers, session members, statistics
// writes, achievement requests): the title's general doubly linked list, which
// owns its nodes but never the objects they point to. It has no lock of its
// own; every owner guards it with its own.

#include <cstdint>

#include "generated/default/app/request_list.h"
#include "generated/default/title_function.h"

namespace title {

using PointerQueue = RequestList;
using PointerQueueNode = RequestListNode;

// Appends `value` at the tail and gives the new node. When no node can be
// allocated the queue is left as it was, the failure is reported and 0 is given.
uint32_t PushPointerQueue(Guest& g, GuestPtr<PointerQueue> queue, uint32_t value);
// Remove the head or the tail node and give its value; popping an empty queue
// is reported and gives 0.
uint32_t PopPointerQueue(Guest& g, GuestPtr<PointerQueue> queue);
uint32_t PopBackPointerQueue(Guest& g, GuestPtr<PointerQueue> queue);
// Removes one node of the queue wherever it stands.
void ErasePointerQueueNode(Guest& g, GuestPtr<PointerQueue> queue, uint32_t node);
// 1 when the head or the tail is null (a zero-filled queue is empty).
uint32_t IsPointerQueueEmpty(GuestPtr<PointerQueue> queue);
// Frees the nodes from the tail on; the stored values are left alone.
void ClearPointerQueue(Guest& g, GuestPtr<PointerQueue> queue);
// Frees the nodes from the head on and leaves the head null; only for a queue
// that is discarded right after.
void FreePointerQueueNodes(Guest& g, GuestPtr<PointerQueue> queue);

// The node at `position` counted from the head, or 0 past the end.
uint32_t PointerQueueNodeAt(GuestPtr<PointerQueue> queue, uint32_t position);

}  // namespace title
