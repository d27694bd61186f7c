/*
 * Manages a single guest-memory table, found through the word at kNodeTreeTablePointer, and the
 * two pointer arrays it owns. The table is made on demand, trees are put into the first free
 * entry, clearing destroys the contents but keeps the arrays, and destroying clears first and then
 * releases the storage. A zero entry marks a free place, so clearing stores 0 into each entry it
 * visits. Array access yields the address of an entry, which the callers then load from or store
 * to.
 */
#include "generated/default/core/node_tree_table.h"

#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/core/services_data.h"
#include "generated/default/models/node_tree.h"
#include "generated/default/users/name_slot_table.h"

namespace title {

using namespace services_data;

uint32_t PtrArrayGet(Guest& g, GuestPtr<PtrArray> array, uint32_t index) {
    AssertMsg(g, index < uint32_t(array->count), kPtrArrayIndexMessage, index, uint32_t(array->count));
    AssertMsg(g, array->data != 0u, kPtrArrayNullMessage);
    // Entries are 4 bytes wide, so index 3 lies 12 bytes after data.
    return uint32_t(array->data) + 4 * index;
}
TITLE_FUNCTION(0x820ee058, PtrArrayGet);

namespace {

// A 16-entry array of null entries; false (and nothing written) when the block
// could not be allocated.
bool InitArray(Guest& g, GuestPtr<PtrArray> array) {
    uint32_t block = AllocTracked(g, 4 * kNodeTreeSlots);
    array->data = block;
    // The count must be set before the loop below, because PtrArrayGet checks each index against
    // it.
    array->count = block ? kNodeTreeSlots : 0;
    if (!block) return false;
    for (uint32_t i = 0; i < kNodeTreeSlots; ++i) Store32(PtrArrayGet(g, array, i), 0);
    return true;
}

// Offsets 16 and 24 are those of trees and slot_objects, which the static_asserts in the header
// hold in place. A layout change has to update both.
GuestPtr<PtrArray> Trees(GuestPtr<NodeTreeTable> t) { return GuestPtr<PtrArray>(t.address() + 16); }
GuestPtr<PtrArray> SlotObjects(GuestPtr<NodeTreeTable> t) { return GuestPtr<PtrArray>(t.address() + 24); }

}  // namespace

GuestPtr<NodeTreeTable> GetNodeTreeTable(Guest& g) {
    uint32_t existing = Load32(kNodeTreeTablePointer);
    if (existing) return GuestPtr<NodeTreeTable>(existing);
    GuestPtr<NodeTreeTable> table(AllocTracked(g, sizeof(NodeTreeTable)));
    if (table) {
        table->tree_count = 0;
        table->slot_object_count = 0;
        table->current_tree = 0;
        table->alternate_tree = 0;
        // A missing array keeps a count of 0, so no entry of it is ever written.
        InitArray(g, Trees(table));
        InitArray(g, SlotObjects(table));
        table->flag = 0;
    }
    // A failed allocation stores 0 here, so the next call tries again.
    Store32(kNodeTreeTablePointer, table.address());
    return table;
}
TITLE_FUNCTION(0x820ee160, GetNodeTreeTable);

uint32_t CreateNodeTree(Guest& g, GuestPtr<NodeTreeTable> table) {
    GuestPtr<PtrArray> trees = Trees(table);
    uint32_t place = 0;
    // The count keeps the scan off an array that was never allocated, and kNodeTreeSlots caps it
    // at 16 entries.
    for (uint32_t i = 0; i < uint32_t(trees->count) && i < kNodeTreeSlots; ++i) {
        uint32_t address = PtrArrayGet(g, trees, i);
        if (Load32(address) == 0) {
            place = address;
            break;
        }
    }
    // The place is looked up before any memory is taken, so a full table returns without an
    // allocation to undo.
    if (!place) return 0;
    uint32_t memory = AllocTracked(g, kNodeTreeSize);
    if (!memory) return 0;
    uint32_t tree = ConstructNodeTree(g, memory).address();
    Store32(place, tree);
    table->tree_count = uint32_t(table->tree_count) + 1;
    // The first tree becomes the current one; later trees leave that choice alone.
    if (table->current_tree == 0u) {
        AssertMsg(g, tree != 0, kNullTreeMessage);
        table->current_tree = tree;
    }
    return tree;
}
TITLE_FUNCTION(0x820ee1b8, CreateNodeTree);

void ClearNodeTreeTable(Guest& g, GuestPtr<NodeTreeTable> table) {
    GuestPtr<PtrArray> trees = Trees(table);
    for (uint32_t i = 0; i < uint32_t(trees->count) && i < kNodeTreeSlots; ++i) {
        uint32_t place = PtrArrayGet(g, trees, i);
        if (uint32_t tree = Load32(place)) {
            // A tree needs two steps, its destructor and then the release of its block. The slot
            // objects below take one virtual call, since their deleting destructor gets 1 as the
            // request to free.
            DestroyNodeTree(g, tree);
            FreeTracked(g, tree);
        }
        Store32(place, 0);
    }
    table->tree_count = 0;
    // The current tree was among those just freed, so its address must not survive. A zero also
    // lets the next CreateNodeTree set a new current tree.
    table->current_tree = 0;
    GuestPtr<PtrArray> objects = SlotObjects(table);
    for (uint32_t i = 0; i < uint32_t(objects->count) && i < kNodeTreeSlots; ++i) {
        uint32_t place = PtrArrayGet(g, objects, i);
        if (uint32_t object = Load32(place)) CallVirtual(g, object, 0, uint32_t(1));
        Store32(place, 0);
    }
    table->slot_object_count = 0;
}
TITLE_FUNCTION(0x820ee2d0, ClearNodeTreeTable);

// The order matters: the contents go while the arrays still exist, and the table goes last because
// both array addresses are read from it.
void DestroyNodeTreeTable(Guest& g) {
    GuestPtr<NodeTreeTable> table(Load32(kNodeTreeTablePointer));
    if (!table) return;
    ClearNodeTreeTable(g, table);
    Store32(kNodeTreeTablePointer, 0);
    FreeTracked(g, table->slot_objects.data);
    FreeTracked(g, table->trees.data);
    FreeTracked(g, table.address());
}
TITLE_FUNCTION_SYNTHETIC(DestroyNodeTreeTable);

void DeleteNameSlotTable(Guest& g) {
    // With no table there is no object to make the virtual call on.
    if (GetNameSlotTable(g) == 0) return;
    // The table's destructor clears the word GetNameSlotTable reads.
    CallVirtual(g, GetNameSlotTable(g), kNameSlotDelete, uint32_t(1));
}
KEL_ENTRY_INIT static const EntryRegistrar kDeleteNameSlotTableEntry{
    0, &TranslatedEntry<static_cast<void (*)(Guest&)>(&DeleteNameSlotTable)>, "DeleteNameSlotTable",
    &EntryAddress<static_cast<void (*)(Guest&)>(&DeleteNameSlotTable)>::value};

}  // namespace title
