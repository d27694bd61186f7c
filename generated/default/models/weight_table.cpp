/*
 * Keeps a counted array of weight and value pairs in guest memory. Construction allocates and
 * fills the entries, the accessors check the index before touching them, and the name search
 * treats each nonzero value as the address of a text.
 */
#include <cstring>

#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/models/model_instance.h"
#include "generated/default/models/pose_data.h"

namespace title {

namespace {

// At eight bytes an entry this many take 0xFFFFFFF8 bytes; one more would wrap a 32-bit size to 0.
constexpr uint32_t kLargestWeightCount = 0x1FFFFFFF;

// An index outside the table is reported; the caller then touches nothing.
bool WeightIndexInside(Guest& g, WeightTablePtr table, int32_t index) {
    // With a count of 4, indices 0 to 3 pass. The last test covers a table that has no entries
    // array.
    const bool inside = index >= 0 && index < int32_t(table->count) && table->entries != 0u;
    Assert(g, inside);
    return inside;
}

}  // namespace

WeightTablePtr ConstructWeightTable(Guest& g, WeightTablePtr table, int32_t count) {
    table->count = count;
    table->entries = 0u;
    if (count == 0) return table;
    // A negative or oversized count is turned into a request for 0xFFFFFFFF bytes, not a wrapped
    // size too small for the entries.
    const bool fits = count > 0 && uint32_t(count) <= kLargestWeightCount;
    const GuestPtr<WeightTableEntry> entries(
        AllocTracked(g, fits ? uint32_t(count) * sizeof(WeightTableEntry) : 0xFFFFFFFFu));
    if (!entries) {
        table->count = 0;  // an empty table rather than one without its entries
        return table;
    }
    const float start = LoadF32(pose_data::kWeightTableStart);
    for (int32_t i = 0; i < count; ++i) {
        entries[uint32_t(i)].weight = start;
        entries[uint32_t(i)].value = 0u;
    }
    table->entries = entries.address();
    return table;
}
TITLE_FUNCTION(0x8211e5a0, ConstructWeightTable);

void SetWeightTableWeight(Guest& g, WeightTablePtr table, int32_t index, float weight) {
    if (WeightIndexInside(g, table, index))
        GuestPtr<WeightTableEntry>(table->entries)[uint32_t(index)].weight = weight;
}
TITLE_FUNCTION(0x8211e418, SetWeightTableWeight);

// A refused index reads as 0, which a caller cannot tell from a stored weight of 0.
float GetWeightTableWeight(Guest& g, WeightTablePtr table, int32_t index) {
    if (!WeightIndexInside(g, table, index)) return 0.0f;
    return GuestPtr<WeightTableEntry>(table->entries)[uint32_t(index)].weight;
}
TITLE_FUNCTION(0x8211e488, GetWeightTableWeight);

void SetWeightTableValue(Guest& g, WeightTablePtr table, int32_t index, uint32_t value) {
    if (WeightIndexInside(g, table, index))
        GuestPtr<WeightTableEntry>(table->entries)[uint32_t(index)].value = value;
}
TITLE_FUNCTION(0x8211e550, SetWeightTableValue);

// The match is exact and the lowest matching index wins. Values must be 0 or addresses of
// terminated texts when this is called.
int32_t FindWeightTableEntry(Guest&, WeightTablePtr table, GuestPtr<char> name) {
    const GuestPtr<WeightTableEntry> entries(table->entries);
    if (!entries || !name) return -1;
    for (int32_t i = 0; i < int32_t(table->count); ++i) {
        const uint32_t value = entries[uint32_t(i)].value;
        // An unnamed entry has no text to compare.
        if (value != 0u && std::strcmp(GuestPtr<char>(value).get(), name.get()) == 0) return i;
    }
    return -1;
}
TITLE_FUNCTION(0x8211e4e8, FindWeightTableEntry);

// Frees the entries array but not the texts its values point to. The table's fields keep their old
// contents, so it must be constructed again before further use.
void DeleteHeldObject(Guest& g, WeightTablePtr table) { FreeTracked(g, table->entries); }
TITLE_FUNCTION(0x8211e410, DeleteHeldObject);

}  // namespace title
