#pragma once
// The base class of the objects built from the title's definition files (the
// timed-object definitions and their tracks, the loading-screen layout). One
// object per element: the element's parent object creates it, the element's
// attributes fill it and the element's end closes it, all through the virtual
// interface below, so one small set of reader handlers builds trees of any
// shape. Not the keyword-line tree of the sound cues (users/definition_node.h).

#include <cstdint>

#include "generated/default/title_function.h"

namespace title::effects {

// Virtual slots; classes with further operations append them after these.
constexpr uint32_t kDefinitionDeleteSlot = 0;        // (node, flags) -> node; bit 0 frees the storage
constexpr uint32_t kDefinitionCreateChildSlot = 1;   // (node, element name) -> child or null
constexpr uint32_t kDefinitionSetAttributeSlot = 2;  // (node, name, value)
constexpr uint32_t kDefinitionSetTextSlot = 3;       // (node, text)
constexpr uint32_t kDefinitionEndElementSlot = 4;    // (node) -> parent
constexpr uint32_t kDefinitionSlotCount = 5;

// The base class's virtual table, in the image.
constexpr uint32_t kDefinitionNodeVtable = 0x82047648;

struct DefinitionNode {
    be<uint32_t> vtable;
    GuestPtr<DefinitionNode> parent;  // not owned; null for a node made at a file's top level
};
static_assert(sizeof(DefinitionNode) == 8);

using DefinitionNodePtr = GuestPtr<DefinitionNode>;

// The base part of every deleting destructor: the node becomes a plain
// DefinitionNode again and is freed when bit 0 of `flags` is set.
DefinitionNodePtr DestroyDefinitionNode(Guest& g, DefinitionNodePtr node, uint32_t flags);
// The base CreateChild: reports an assertion and rejects the element.
DefinitionNodePtr RejectChildElement(Guest& g, DefinitionNodePtr node, GuestPtr<char> name);
// The base SetAttribute and SetText: the base class keeps nothing.
void IgnoreDefinitionAttribute(Guest& g, DefinitionNodePtr node, GuestPtr<char> name, GuestPtr<char> value);
void IgnoreDefinitionText(Guest& g, DefinitionNodePtr node, GuestPtr<char> text);
// The base EndElement: the parent.
DefinitionNodePtr EndDefinitionElement(Guest& g, DefinitionNodePtr node);

// Calls through a node's virtual table.
DefinitionNodePtr CreateChild(Guest& g, DefinitionNodePtr node, GuestPtr<char> name);
void SetAttribute(Guest& g, DefinitionNodePtr node, GuestPtr<char> name, GuestPtr<char> value);
void SetText(Guest& g, DefinitionNodePtr node, GuestPtr<char> text);
DefinitionNodePtr EndElement(Guest& g, DefinitionNodePtr node);
// Destroys and frees the node (null is ignored).
void DeleteDefinitionNode(Guest& g, DefinitionNodePtr node);

// The reader events of a file, forwarded to the node in the cursor word at
// `cursor` (a global of the file's kind). A rejected child clears the cursor,
// so the rest of that element's enclosing elements read as top-level events.
//
// Element start: true when the cursor took it (it became the cursor's child);
// false when the cursor is null and the file's own top-level rule decides.
bool ForwardElementStart(Guest& g, uint32_t cursor, GuestPtr<char> name);
void ForwardAttribute(Guest& g, uint32_t cursor, GuestPtr<char> name, GuestPtr<char> value);
void ForwardText(Guest& g, uint32_t cursor, GuestPtr<char> text);
void ForwardElementEnd(Guest& g, uint32_t cursor);

}  // namespace title::effects
