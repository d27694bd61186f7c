/*
 * Keeps a material's named shader parameters in a growable array of pointers to separately
 * allocated entries, each a text or an array of floats. Adding builds the entry first and then
 * takes the first slot that holds 0, resizing the list when none is left. Copying and resizing
 * build new entries through the same constructors instead of sharing the old ones. Entries are
 * deleted through slot 0 of their class table, so that each kind frees what it owns. When an entry
 * cannot be allocated it is left out, and the rest of the list goes on without it.
 */
#include "generated/default/models/material_params.h"

#include <algorithm>
#include <cstring>

#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/models/material_data.h"
#include "generated/default/title_data.h"

namespace title {

namespace {

using namespace material_data;

// Bytes for `count` 4-byte items; a count whose size does not fit asks for
// 0xFFFFFFFF bytes, which the allocator refuses.
uint32_t ParameterWordBytes(uint32_t count) { return count > 0x3FFFFFFFu ? 0xFFFFFFFFu : count * 4u; }

// A zeroed array of `capacity` entry pointers, or 0.
uint32_t AllocParameterSlots(Guest& g, int32_t capacity) {
    const uint32_t bytes = ParameterWordBytes(uint32_t(capacity));
    const uint32_t slots = AllocTracked(g, bytes);
    // FirstEmptyParameterSlot takes 0 to mean free, so leftover bytes in a new array would pass
    // for entries. A capacity of 6 clears 24 bytes.
    if (slots) std::memset(GuestToHost(slots), 0, bytes);
    return slots;
}

uint32_t ParameterSlotAddress(MaterialParameterListPtr list, int32_t i) {
    return list->slots + 4u * uint32_t(i);
}

int32_t FirstEmptyParameterSlot(MaterialParameterListPtr list) {
    if (list->slots == 0u) return -1;
    const int32_t capacity = list->capacity;
    for (int32_t i = 0; i < capacity; ++i) {
        if (Load32(ParameterSlotAddress(list, i)) == 0) return i;
    }
    return -1;
}

// The entry's own table picks the destructor: a float array also frees its values, and flag 1
// frees the entry itself.
void DeleteParameterEntry(Guest& g, uint32_t entry) { CallVirtual<uint32_t>(g, entry, 0, 1u); }

// Stores a new entry in a free slot and counts it; an entry that finds no slot
// is deleted again.
void PlaceParameterEntry(Guest& g, MaterialParameterListPtr list, uint32_t entry) {
    const int32_t slot = FindFreeParameterSlot(g, list);
    if (slot < 0) {
        DeleteParameterEntry(g, entry);
        return;
    }
    // The slot address is worked out only now, because the search above may have resized the list
    // and replaced its array.
    Store32(ParameterSlotAddress(list, slot), entry);
    list->count = list->count + 1;
}

// A new text parameter, or 0 when it cannot be allocated.
uint32_t NewTextParameter(Guest& g, uint32_t name, uint32_t value) {
    const uint32_t entry = AllocTracked(g, sizeof(TextParameter));
    if (!entry) return 0;
    ConstructMaterialParameter(g, MaterialParameterPtr(entry), kTextParameterKind, name);
    // Only the pointer is kept, so the text has to outlive the entry.
    GuestPtr<TextParameter>(entry)->value = value;
    return entry;
}

// A new float array parameter, or 0 when it cannot be allocated.
uint32_t NewFloatArrayParameter(Guest& g, uint32_t name, int32_t count, uint32_t values) {
    const uint32_t entry = AllocTracked(g, sizeof(FloatArrayParameter));
    if (!entry) return 0;
    ConstructFloatArrayParameter(g, FloatArrayParameterPtr(entry), name, count, values);
    return entry;
}

uint32_t NameTextOf(MaterialParameterPtr entry) {
    // An empty name is passed on as 0, not as a pointer to an empty text.
    return entry->name.length == 0u ? 0u : entry->name.chars.address();
}

}  // namespace

MaterialParameterListPtr ConstructMaterialParameterList(Guest& g, MaterialParameterListPtr list,
                                                        int32_t capacity, uint32_t name) {
    list->vtable = kMaterialParameterListVtable;
    list->capacity = capacity;
    list->name = name;
    list->count = 0;
    list->slots = 0u;
    if (capacity != 0) {
        list->slots = AllocParameterSlots(g, capacity);
        // The capacity must not claim slots that do not exist; from 0, FindFreeParameterSlot tries
        // again with an array of one.
        if (list->slots == 0u) list->capacity = 0;
    }
    return list;
}
TITLE_FUNCTION(0x8216fc70, ConstructMaterialParameterList);

// Reached only through a title class table; it has nothing to do.
void MaterialParameterNoOp(Guest&) {}
TITLE_FUNCTION(0x8216fc6c, MaterialParameterNoOp);

MaterialParameterListPtr CloneMaterialParameterList(Guest& g, MaterialParameterListPtr list,
                                                    MaterialParameterListPtr source) {
    // The memory may hold anything at this point, and CopyMaterialParameterList begins by
    // destroying the list's contents. Slots of 0 make that step do nothing.
    list->vtable = kMaterialParameterListVtable;
    list->capacity = 0;
    list->count = 0;
    list->name = 0u;
    list->slots = 0u;
    CopyMaterialParameterList(g, list, source);
    return list;
}
TITLE_FUNCTION(0x82170540, CloneMaterialParameterList);

void CopyMaterialParameterList(Guest& g, MaterialParameterListPtr list, MaterialParameterListPtr source) {
    // Copying a list onto itself would destroy the entries before they are read.
    if (list.address() == source.address()) return;
    DestroyMaterialParameterList(g, list);
    // Destroying frees the array but leaves the fields as they were, so they are reset here; the
    // Add calls below then count up from 0.
    list->slots = 0u;
    list->count = 0;
    list->capacity = source->capacity;
    list->name = source->name;
    if (list->capacity != 0) {
        list->slots = AllocParameterSlots(g, list->capacity);
        if (list->slots == 0u) list->capacity = 0;
    }
    const int32_t count = source->count;
    for (int32_t i = 0; i < count; ++i) {
        Assert(g, i < source->count);
        const MaterialParameterPtr entry(Load32(ParameterSlotAddress(source, i)));
        // Gaps are skipped, and since each Add call takes the first free slot, they close up in
        // the copy. The new entries start with userA and userB at -1 instead of the source's
        // values.
        if (!entry) continue;
        if (entry->kind == kFloatArrayParameterKind) {
            const FloatArrayParameterPtr floats(entry.address());
            AddFloatArrayParameter(g, list, NameTextOf(entry), floats->count, floats->values);
        } else if (entry->kind == kTextParameterKind) {
            AddTextParameter(g, list, NameTextOf(entry), GuestPtr<TextParameter>(entry.address())->value);
        }
    }
}
TITLE_FUNCTION(0x82170428, CopyMaterialParameterList);

// The entry gets its own copy of the floats, so `values` may point into the loaded file or into
// another list's entry.
void AddFloatArrayParameter(Guest& g, MaterialParameterListPtr list, uint32_t name, int32_t count,
                            uint32_t values) {
    Assert(g, list->slots != 0u);
    Assert(g, count > 0);
    Assert(g, values != 0);
    const uint32_t entry = NewFloatArrayParameter(g, name, count, values);
    if (entry) PlaceParameterEntry(g, list, entry);
}
TITLE_FUNCTION(0x82170388, AddFloatArrayParameter);

void AddTextParameter(Guest& g, MaterialParameterListPtr list, uint32_t name, uint32_t value) {
    Assert(g, list->slots != 0u);
    Assert(g, name != 0);
    Assert(g, value != 0);
    const uint32_t entry = NewTextParameter(g, name, value);
    if (entry) PlaceParameterEntry(g, list, entry);
}
TITLE_FUNCTION(0x821702e0, AddTextParameter);

int32_t FindFreeParameterSlot(Guest& g, MaterialParameterListPtr list) {
    if (const int32_t slot = FirstEmptyParameterSlot(list); slot >= 0) return slot;
    // Doubling a list of no slots would give none: grow to one at least.
    const int32_t capacity = list->capacity;
    // A full list of 4 grows to 8. Up to 0x3FFFFFFF the doubled value still fits an int32_t
    // (0x7FFFFFFE); above that the largest capacity is requested, which ParameterWordBytes turns
    // into a size the allocator refuses.
    const int32_t grown = capacity > 0x3FFFFFFF ? int32_t(0x7FFFFFFF) : std::max(1, capacity * 2);
    ResizeMaterialParameterList(g, list, grown);
    // The count is the first empty slot after a resize; a list that could not
    // grow has none.
    return FirstEmptyParameterSlot(list);
}
TITLE_FUNCTION(0x82170270, FindFreeParameterSlot);

void ResizeMaterialParameterList(Guest& g, MaterialParameterListPtr list, int32_t capacity) {
    if (capacity == list->capacity) return;
    // Entries are rebuilt in the new array, not moved, so a resize changes their addresses. A
    // pointer to an entry must not be kept across an Add call.
    const uint32_t slots = AllocParameterSlots(g, capacity);
    // Without a new array the list stays as it was.
    if (!slots && capacity != 0) return;
    // Going from 8 slots to 4 keeps entries 0 to 3; the others are deleted with the old array.
    const int32_t kept = list->slots == 0u ? 0 : std::min<int32_t>(list->capacity, capacity);
    int32_t copied = 0;
    for (int32_t i = 0; i < kept; ++i) {
        const MaterialParameterPtr old(Load32(ParameterSlotAddress(list, i)));
        if (!old) continue;
        uint32_t entry = 0;
        const uint32_t name = old->name.chars.address();
        if (old->kind == kFloatArrayParameterKind) {
            const FloatArrayParameterPtr floats(old.address());
            entry = NewFloatArrayParameter(g, name, floats->count, floats->values);
        } else if (old->kind == kTextParameterKind) {
            entry = NewTextParameter(g, name, GuestPtr<TextParameter>(old.address())->value);
        } else {
            AssertMsgValue(g, 0, kUnknownParameterKindFormat, uint32_t(int32_t(old->kind)));
        }
        if (!entry) continue;
        const MaterialParameterPtr copy(entry);
        copy->kind = old->kind;
        // The constructors set both to -1, so the old values have to be carried over.
        copy->userA = old->userA;
        copy->userB = old->userB;
        Store32(slots + 4u * uint32_t(i), entry);
        ++copied;
    }
    // The old entries can go only now, since the copies were built from their names and values.
    DestroyMaterialParameterList(g, list);
    list->slots = slots;
    list->capacity = capacity;
    // Entries that could not be copied are gone and no longer counted.
    list->count = std::min<int32_t>(list->count, copied);
}
TITLE_FUNCTION(0x82170030, ResizeMaterialParameterList);

void DestroyMaterialParameterList(Guest& g, MaterialParameterListPtr list) {
    const uint32_t slots = list->slots;
    if (!slots) return;
    const int32_t count = list->count;
    // Only slots 0 to count - 1 are visited, so this relies on the entries being packed from the
    // front, as taking the first free slot leaves them.
    for (int32_t i = 0; i < count; ++i) {
        if (const uint32_t entry = Load32(slots + 4u * uint32_t(i))) DeleteParameterEntry(g, entry);
    }
    // The list still holds the freed address afterwards. A caller that goes on using the list has
    // to set slots and count, as copying and resizing do.
    FreeTracked(g, slots);
}
TITLE_FUNCTION(0x8216fd00, DestroyMaterialParameterList);

MaterialParameterListPtr DeleteMaterialParameterList(Guest& g, MaterialParameterListPtr list,
                                                     uint32_t flags) {
    list->vtable = kMaterialParameterListVtable;
    DestroyMaterialParameterList(g, list);
    // Bit 0 says whether the list's own memory is freed too; without it only the contents go.
    if (flags & 1) FreeTracked(g, list.address());
    return list;
}
TITLE_FUNCTION(0x8216ffd0, DeleteMaterialParameterList);

MaterialParameterPtr ConstructMaterialParameter(Guest& g, MaterialParameterPtr entry, int32_t kind,
                                                uint32_t name) {
    entry->vtable = kMaterialParameterVtable;
    entry->kind = kind;
    const GuestPtr<GameString> text(entry.address() + offsetof(MaterialParameter, name));
    InitEmptyString(g, text);
    AssignStringChars(g, text, GuestPtr<char>(name), -1);
    entry->userA = -1;
    entry->userB = -1;
    return entry;
}
TITLE_FUNCTION(0x8216fd78, ConstructMaterialParameter);

MaterialParameterPtr DeleteMaterialParameter(Guest& g, MaterialParameterPtr entry, uint32_t flags) {
    entry->vtable = kMaterialParameterVtable;
    // Text parameters are deleted here as well, since they keep the base table. Their value is not
    // freed, because the entry does not own it.
    ReleaseGameString(g, GuestPtr<GameString>(entry.address() + offsetof(MaterialParameter, name)));
    if (flags & 1) FreeTracked(g, entry.address());
    return entry;
}
TITLE_FUNCTION(0x8216fe00, DeleteMaterialParameter);

FloatArrayParameterPtr ConstructFloatArrayParameter(Guest& g, FloatArrayParameterPtr entry, uint32_t name,
                                                    int32_t count, uint32_t values) {
    ConstructMaterialParameter(g, MaterialParameterPtr(entry.address()), kFloatArrayParameterKind, name);
    // Has to follow the base constructor, which writes its own table. With the base table left in
    // place, deleting the entry would not free the floats.
    entry->base.vtable = kFloatArrayParameterVtable;
    entry->count = count;
    // A negative count turns into a large unsigned one, so the request is refused. After a refusal
    // values is 0 while count keeps its number, so values has to be tested before the floats are
    // read.
    const uint32_t copy = AllocTracked(g, ParameterWordBytes(uint32_t(count)));
    entry->values = copy;
    if (copy && values) {
        // The floats are copied as 32-bit words, with no conversion that could alter their bits.
        for (int32_t i = 0; i < count; ++i)
            Store32(copy + 4u * uint32_t(i), Load32(values + 4u * uint32_t(i)));
    }
    return entry;
}
TITLE_FUNCTION(0x8216fe70, ConstructFloatArrayParameter);

void DestroyFloatArrayParameter(Guest& g, FloatArrayParameterPtr entry) {
    entry->base.vtable = kFloatArrayParameterVtable;
    if (const uint32_t values = entry->values) {
        FreeTracked(g, values);
        // Cleared so that destroying the entry again would not free the same array twice.
        entry->values = 0u;
    }
    // The float part is gone, so from here the entry counts as its base class, whose name is
    // released last.
    entry->base.vtable = kMaterialParameterVtable;
    ReleaseGameString(g, GuestPtr<GameString>(entry.address() + offsetof(MaterialParameter, name)));
}
TITLE_FUNCTION(0x8216ff10, DestroyFloatArrayParameter);

FloatArrayParameterPtr DeleteFloatArrayParameter(Guest& g, FloatArrayParameterPtr entry, uint32_t flags) {
    DestroyFloatArrayParameter(g, entry);
    if (flags & 1) FreeTracked(g, entry.address());
    return entry;
}
TITLE_FUNCTION(0x8216ff80, DeleteFloatArrayParameter);

namespace {
using data_origin::G;
// CallVirtual on slot 0 ends up at these addresses, so they have to match the entries registered
// above for DeleteMaterialParameter, DeleteMaterialParameterList and DeleteFloatArrayParameter.
constexpr TitleDatum kMaterialParameterTables[] = {
    DatumU32("MaterialParameter vtable: delete", kMaterialParameterVtable, 0x8216fe00, G),
    DatumU32("MaterialParameterList vtable: delete", kMaterialParameterListVtable, 0x8216ffd0, G),
    DatumU32("FloatArrayParameter vtable: delete", kFloatArrayParameterVtable, 0x8216ff80, G),
};
TITLE_DATA_TABLE(kMaterialParameterTables);
}  // namespace

}  // namespace title
