#pragma once
// The index over the loaded cue definition tree: its root, the ranges of its
// resource groups, cue groups and float sets, the selection value, and the list
// of started cues (CueInstance) that the cue player advances.

#include <cstdint>

#include "generated/default/title_function.h"

namespace title {

struct NamedTable {
    be<uint32_t> root;
    be<int32_t> resource_group_count;
    be<uint32_t> resource_groups;  // slot of the first ResourceGroupNode in the root's array
    be<int32_t> cue_group_count;
    be<uint32_t> cue_groups;  // slot of the first CueGroupNode
    be<uint32_t> float_sets;  // slot of the first FloatSetNode of the float-set list
    be<int32_t> float_set_count;
    be<float> scale;  // selection value
    be<uint32_t> float_set_list;
    be<uint32_t> reserved;
    be<uint32_t> instances;  // CueInstance list, most recent first
};
static_assert(sizeof(NamedTable) == 44);
static_assert(offsetof(NamedTable, instances) == 40);

struct CueItem;

struct CueInstance {
    be<uint32_t> prev;
    be<uint32_t> next;
    be<uint32_t> cue;          // CueNode; 0 once no further variation follows
    be<int32_t> variation;     // -1 before the first choice
    be<uint32_t> group_level;  // GroupLevelNode of the current variation
    be<int32_t> item_count;
    be<uint32_t> items;  // CueItem array
    uint8_t positioned;
    uint8_t pad[3];
    be<float> vector[4];
    be<int32_t> mode;
    be<uint32_t> value;
    be<uint32_t> stream_group;  // the argument the cue was started with
};
static_assert(sizeof(CueInstance) == 60);
static_assert(offsetof(CueInstance, vector) == 32);
static_assert(offsetof(CueInstance, stream_group) == 56);

struct CueItem {
    uint8_t fired;
    uint8_t pad[3];
    be<uint32_t> level_node;
    be<int32_t> elapsed;  // milliseconds of this play, -1 before the first update
    be<int32_t> mode;
    be<uint32_t> stream_group;
};
static_assert(sizeof(CueItem) == 20);

using NamedTablePtr = GuestPtr<NamedTable>;

void InitNamedTable(Guest& g, NamedTablePtr table);
void DestructNamedTable(Guest& g, NamedTablePtr table);
int32_t FindChildByName(Guest& g, NamedTablePtr table, GuestPtr<char> name);
int32_t FindEntryByName(Guest& g, NamedTablePtr table, GuestPtr<char> name);
int32_t FindEntryChildByName(Guest& g, NamedTablePtr table, int32_t group, GuestPtr<char> name);
int32_t FindCueInGroup(Guest& g, uint32_t group, GuestPtr<char> name);
void AddNamedTableEntry(Guest& g, NamedTablePtr table, int32_t group, int32_t cue, uint32_t argument);

}  // namespace title
