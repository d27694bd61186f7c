#pragma once
// The bounded pointer array and the node-tree table: a singleton, made on first
// use, that owns up to 16 node trees and 16 slot objects.

#include <cstddef>
#include <cstdint>

#include "generated/default/title_function.h"

namespace title {

struct PtrArray {
    be<uint32_t> data;   // 32-bit entries
    be<uint32_t> count;  // entries
};
static_assert(sizeof(PtrArray) == 8);

constexpr uint32_t kNodeTreeSlots = 16;

struct NodeTreeTable {
    be<uint32_t> tree_count;
    be<uint32_t> slot_object_count;
    be<uint32_t> current_tree;
    be<uint32_t> alternate_tree;
    PtrArray trees;
    PtrArray slot_objects;  // destroyed through their deleting destructor
    uint8_t flag;
    uint8_t reserved[3];
};
static_assert(sizeof(NodeTreeTable) == 36);
static_assert(offsetof(NodeTreeTable, trees) == 16);
static_assert(offsetof(NodeTreeTable, slot_objects) == 24);
static_assert(offsetof(NodeTreeTable, flag) == 32);

// The guest address of entry `index` (reported when it is out of range or the
// array has no data; the address is returned all the same).
uint32_t PtrArrayGet(Guest& g, GuestPtr<PtrArray> array, uint32_t index);

// The singleton, created on first use; 0 only when it could not be allocated.
GuestPtr<NodeTreeTable> GetNodeTreeTable(Guest& g);
// A new tree in the first free place, or 0 when the table is full (or memory ran out).
uint32_t CreateNodeTree(Guest& g, GuestPtr<NodeTreeTable> table);
void ClearNodeTreeTable(Guest& g, GuestPtr<NodeTreeTable> table);
void DestroyNodeTreeTable(Guest& g);
// Deletes the name-slot table through its deleting destructor when one lives.
void DeleteNameSlotTable(Guest& g);

}  // namespace title
