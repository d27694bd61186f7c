#pragma once
// The definition tree: nodes made from keyword lines, each owning its children
// in a growable array, its keyword copy and the texts its properties set. A
// node's class decides, through its virtual table in guest memory, how it takes
// a property (slot 1) and how it resolves after loading (slot 2); slot 0 is the
// deleting destructor.

#include <cstdint>

#include "generated/default/title_function.h"

namespace title {

struct DefinitionNode {
    be<uint32_t> vtable;
    be<uint32_t> owner;    // parent, 0 for a root
    be<uint32_t> keyword;  // own copy of the creating line, 0 for a root
    be<int32_t> capacity;  // slots of the child array
    be<int32_t> child_count;
    be<uint32_t> children;  // capacity node addresses
};
static_assert(sizeof(DefinitionNode) == 24);
static_assert(offsetof(DefinitionNode, children) == 20);

// The classes whose only extra field is a text (name or value).
struct TextNode {
    DefinitionNode base;
    be<uint32_t> text;
};
static_assert(sizeof(TextNode) == 28);

struct ResourceGroupNode {
    DefinitionNode base;
    be<uint32_t> name;
    be<uint32_t> refs;  // first slot of the ResourceRefNode children
    be<int32_t> ref_count;
};
static_assert(sizeof(ResourceGroupNode) == 36);

struct CueGroupNode {
    DefinitionNode base;
    be<uint32_t> name;
    be<uint32_t> levels;  // first slot of the GroupLevelNode children
    be<int32_t> level_count;
    be<uint32_t> cues;  // owned array of CueNode addresses
    be<int32_t> cue_count;
};
static_assert(sizeof(CueGroupNode) == 44);
static_assert(offsetof(CueGroupNode, cues) == 36);

struct FloatSetNode {
    DefinitionNode base;
    be<uint32_t> name;
    be<float> values[4];
};
static_assert(sizeof(FloatSetNode) == 44);

struct NamedLevelNode {
    DefinitionNode base;
    be<uint32_t> name;
    be<float> level;
};
static_assert(sizeof(NamedLevelNode) == 32);

struct ResourceRefNode {
    DefinitionNode base;
    be<uint32_t> name;
    be<uint32_t> resource_name;
    be<uint32_t> resource;  // bound SoundResource, 0 when unbound
    uint8_t not_loaded;     // 1 when the bound resource had no sound yet
    uint8_t pad[3];
};
static_assert(sizeof(ResourceRefNode) == 40);
static_assert(offsetof(ResourceRefNode, not_loaded) == 36);

struct VariationModeNode {
    DefinitionNode base;
    be<int32_t> selection_mode;  // 0..4
    be<int32_t> repeat_mode;     // 1 or 3
    be<int32_t> value;
};
static_assert(sizeof(VariationModeNode) == 36);

struct GroupLevelNode {
    DefinitionNode base;
    be<uint32_t> name;
    be<float> level;
    be<int32_t> value;
    be<int32_t> mode;
};
static_assert(sizeof(GroupLevelNode) == 40);

struct LevelNode {
    DefinitionNode base;
    be<float> level;
};
static_assert(sizeof(LevelNode) == 28);

// IntValueNode (a delay) and IntItemNode (a loop value).
struct IntValueNode {
    DefinitionNode base;
    be<int32_t> value;
};
static_assert(sizeof(IntValueNode) == 28);

struct IdPairNode {
    DefinitionNode base;
    be<int32_t> group;
    be<int32_t> index;
    be<uint32_t> ref;  // cached ResourceRefNode
};
static_assert(sizeof(IdPairNode) == 36);

struct IntPairNode {
    DefinitionNode base;
    be<int32_t> first;
    be<int32_t> second;
};
static_assert(sizeof(IntPairNode) == 32);

struct CueNode {
    DefinitionNode base;
    be<uint32_t> name;
    be<uint32_t> mode_node;  // its VariationModeNode
    be<int32_t> variation_count;
    be<uint32_t> variations;  // first slot of the CueVariationNode children
    uint8_t sorted_last;
    uint8_t pad[3];
};
static_assert(sizeof(CueNode) == 44);
static_assert(offsetof(CueNode, sorted_last) == 40);

struct CueVariationNode {
    DefinitionNode base;
    be<int32_t> level_index;  // index of the group's GroupLevelNode
    be<uint32_t> group;       // the CueGroupNode of its cue
    be<float> low;
    be<float> high;
};
static_assert(sizeof(CueVariationNode) == 40);

using NodePtr = GuestPtr<DefinitionNode>;

uint32_t CreateDefinitionNode(Guest& g, uint32_t parent, GuestPtr<char> line);
void AddChildNode(Guest& g, uint32_t parent, uint32_t child);
void ResolveChildNodes(Guest& g, uint32_t node);
uint32_t FindFirstChildNode(Guest& g, uint32_t node, GuestPtr<char> keyword);
int32_t CountChildNodes(Guest& g, uint32_t node, GuestPtr<char> keyword);
void DestructDefinitionNode(Guest& g, uint32_t node);
void TrimCopy(Guest& g, GuestPtr<char> destination, int32_t size, GuestPtr<char> source);

// The node of the first child with the keyword, or 0 (the slot's content).
uint32_t FirstChildOfKind(Guest& g, uint32_t node, uint32_t keyword);
// A new root node (no keyword, no owner), or 0.
uint32_t NewDefinitionRoot(Guest& g);

// Host-side text helpers over guest texts (null reads as no text).
bool GuestTextEquals(uint32_t a, uint32_t b);

// Operations of the resolve steps that other code calls directly.
uint32_t PartitionCues(Guest& g, uint32_t group);
void ChooseVariation(Guest& g, uint32_t mode_node, int32_t count, GuestPtr<be<int32_t>> index,
                     GuestPtr<uint8_t> flag);
void BindResourceGroup(Guest& g, uint32_t group, uint32_t bind);
struct NamedTable;
uint32_t FindNamedLevelNode(Guest& g, GuestPtr<NamedTable> table, GuestPtr<char> name);

// The resource registry's lookup of a sound resource by path.
inline constexpr uint32_t kFindResourceKind4Entry = 0x8210e148;

}  // namespace title
