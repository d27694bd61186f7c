// The named table over the cue definition tree.

#include "generated/default/users/named_table.h"

#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/users/cue_definition_data.h"
#include "generated/default/users/definition_node.h"

namespace title {

using namespace cue_data;

// The table starts with a root of its own and empty ranges, so each lookup by name gives -1 until
// the ranges are filled.
void InitNamedTable(Guest& g, NamedTablePtr table) {
    table->root = NewDefinitionRoot(g);
    table->resource_group_count = 0;
    table->resource_groups = 0;
    table->cue_group_count = 0;
    table->cue_groups = 0;
    table->float_sets = 0;
    table->float_set_count = 0;
    table->float_set_list = 0;
    table->instances = 0;
    table->scale = LoadF32(kFloatZero);
}
TITLE_FUNCTION_SYNTHETIC(InitNamedTable);

void DestructNamedTable(Guest& g, NamedTablePtr table) {
    // Virtual entry 0 is called with flag 1, the deleting form, so the root is destroyed and not
    // used afterwards.
    if (table->root != 0) CallVirtual<uint32_t>(g, table->root, 0, 1u);
}
TITLE_FUNCTION_SYNTHETIC(DestructNamedTable);

namespace {

// The index of the first node of the range whose name (+24) equals the text.
int32_t FindInRange(int32_t count, uint32_t first_slot, GuestPtr<char> name) {
    // An unfilled range is a normal case and simply finds nothing.
    if (count <= 0 || first_slot == 0) return -1;
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t node = Load32(first_slot + 4 * uint32_t(i));
        // Empty entries are passed over but still counted, so the result is a true array position.
        // With equal names the lowest index wins.
        if (node != 0 && GuestTextEquals(Load32(node + 24), name.address())) return i;
    }
    return -1;
}

// Does no range check; the group must already be known to lie in 0 to count - 1. Group 3 is read
// at cue_groups + 12.
uint32_t CueGroupAt(NamedTablePtr table, int32_t group) {
    return Load32(table->cue_groups + 4 * uint32_t(group));
}

}  // namespace

int32_t FindChildByName(Guest&, NamedTablePtr table, GuestPtr<char> name) {
    return FindInRange(table->resource_group_count, table->resource_groups, name);
}
TITLE_FUNCTION_SYNTHETIC(FindChildByName);

// The result is the group index that FindEntryChildByName and AddNamedTableEntry take.
int32_t FindEntryByName(Guest&, NamedTablePtr table, GuestPtr<char> name) {
    return FindInRange(table->cue_group_count, table->cue_groups, name);
}
TITLE_FUNCTION_SYNTHETIC(FindEntryByName);

int32_t FindCueInGroup(Guest&, uint32_t group, GuestPtr<char> name) {
    GuestPtr<CueGroupNode> g(group);
    return FindInRange(g->cue_count, g->cues, name);
}
TITLE_FUNCTION_SYNTHETIC(FindCueInGroup);

int32_t FindEntryChildByName(Guest& g, NamedTablePtr table, int32_t group, GuestPtr<char> name) {
    const bool in_range = group >= 0 && group < table->cue_group_count;
    const bool has_cues = in_range && GuestPtr<CueGroupNode>(CueGroupAt(table, group))->cue_count > 0;
    // A group without cues is reported too, though it is still searched and gives -1. The -1 in
    // the message stands for the cue, as no index is known here.
    if (!(in_range && has_cues)) AssertMsg(g, 0, kBadCueIndexMessage, group, -1);
    if (!in_range) return -1;
    return FindCueInGroup(g, CueGroupAt(table, group), name);
}
TITLE_FUNCTION_SYNTHETIC(FindEntryChildByName);

void AddNamedTableEntry(Guest& g, NamedTablePtr table, int32_t group, int32_t cue, uint32_t argument) {
    bool valid = group >= 0 && group < table->cue_group_count;
    // The group is checked first because its node is read to check the cue.
    if (valid) {
        GuestPtr<CueGroupNode> node(CueGroupAt(table, group));
        valid = cue >= 0 && cue < node->cue_count;
    }
    if (!valid) {
        AssertMsg(g, 0, kBadCueIndexMessage, group, cue);
        return;
    }
    GuestPtr<CueInstance> instance(AllocTracked(g, sizeof(CueInstance)));
    // Without memory the cue is not started and the list stays as it was.
    if (!instance) return;
    GuestPtr<CueGroupNode> node(CueGroupAt(table, group));
    const float zero = LoadF32(kFloatZero);
    instance->prev = 0;
    instance->next = table->instances;
    // Holds the address of the tree's node, not a copy, so the tree must outlive the instance.
    instance->cue = Load32(node->cues + 4 * uint32_t(cue));
    instance->variation = -1;
    instance->group_level = 0;
    instance->item_count = 0;
    instance->items = 0;
    instance->positioned = 0;
    instance->vector[0] = zero;
    instance->vector[1] = zero;
    instance->vector[2] = zero;
    instance->vector[3] = LoadF32(kFloatOne);
    instance->mode = -1;
    instance->value = 0;
    instance->stream_group = argument;
    // Links in at the head: adding B to a list starting with A sets B's next to A, A's prev to B
    // and the head to B. An empty list has no old head to update.
    if (table->instances != 0) GuestPtr<CueInstance>(table->instances)->prev = instance.address();
    table->instances = instance.address();
}
TITLE_FUNCTION_SYNTHETIC(AddNamedTableEntry);

}  // namespace title
