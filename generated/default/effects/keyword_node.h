#pragma once
// The base class of the nodes built from the title's keyword definition files:
// a class table and the parent that created the node. A file's event handlers
// drive any tree of these through the same five virtual slots.

#include <cstddef>
#include <cstdint>

#include "generated/default/title_function.h"

namespace title {

struct KeywordNode {
    be<uint32_t> vtable;
    be<uint32_t> parent;  // 0 for a node made at the top level of a file
};
static_assert(sizeof(KeywordNode) == 8);

using KeywordNodePtr = GuestPtr<KeywordNode>;

inline constexpr uint32_t kKeywordNodeVtable = 0x82047648;

// Virtual slots of every keyword node class.
inline constexpr uint32_t kKeywordNodeDeleteSlot = 0;
inline constexpr uint32_t kKeywordNodeCreateChildSlot = 1;
inline constexpr uint32_t kKeywordNodeSetAttributeSlot = 2;
inline constexpr uint32_t kKeywordNodeSetTextSlot = 3;
inline constexpr uint32_t kKeywordNodeEndElementSlot = 4;

// The base part of every deleting destructor: the class becomes the base again
// and the storage is freed when bit 0 of the flags is set. Gives the node.
uint32_t DestroyDefinitionNode(Guest& g, KeywordNodePtr node, uint32_t flags);
// The base CreateChild: a child element is reported and refused (null).
uint32_t RejectChildElement(Guest& g, KeywordNodePtr node, GuestPtr<char> name);
// The base EndElement: gives the parent.
uint32_t EndDefinitionElement(Guest& g, KeywordNodePtr node);

}  // namespace title
