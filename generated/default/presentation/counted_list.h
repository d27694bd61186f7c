#pragma once
// The intrusive list that render layers and presentation controllers keep:
// nodes {key, previous, next, owner} linked into a counted list head.

#include <cstddef>
#include <cstdint>

#include "generated/default/title_function.h"

namespace title {

struct ListNode {
    be<uint32_t> key;
    be<uint32_t> previous;  // ListNode
    be<uint32_t> next;      // ListNode
    be<uint32_t> owner;     // the object the node belongs to
};
static_assert(sizeof(ListNode) == 16);

struct CountedList {
    uint8_t sorted;  // 0: inserts never search
    uint8_t reserved[3];
    be<uint32_t> count;
    be<uint32_t> head;  // ListNode, 0 when empty
    be<uint32_t> tail;  // ListNode, 0 when empty
};
static_assert(sizeof(CountedList) == 16);
static_assert(offsetof(CountedList, head) == 8);

namespace presentation_data {
inline constexpr uint32_t kListNodeLinkedMessage = 0x840d8000;
}  // namespace presentation_data

// Stores `key` in the node and links it in front of the head (after the tail
// when only a tail is set; as head and tail of an empty list); the count grows.
void InsertCountedListNode(Guest& g, GuestPtr<CountedList> list, uint32_t key, GuestPtr<ListNode> node);
// Reports each link still set; frees the node when flag bit 0 is set and the
// node is unlinked (a linked node stays allocated). Gives the node.
GuestPtr<ListNode> DestroyListNode(Guest& g, GuestPtr<ListNode> node, uint32_t flags);

}  // namespace title
