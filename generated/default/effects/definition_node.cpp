/*
 * Supplies the default behaviour of definition nodes and the calls that drive a tree of them while
 * a file is read. The Forward functions take reader events and pass them to the node held in a
 * cursor word; an element start moves the cursor to the new child, and an element end moves it
 * back to the parent. Dispatch goes through the node's virtual table, whose base version is filled
 * at the end with the functions defined first.
 */
#include "generated/default/effects/definition_node.h"

#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/title_data.h"

namespace title::effects {

// The table pointer is reset before the storage can be freed. With bit 0 set, the returned pointer
// is only an address and must not be read through.
DefinitionNodePtr DestroyDefinitionNode(Guest& g, DefinitionNodePtr node, uint32_t flags) {
    node->vtable = kDefinitionNodeVtable;
    if (flags & 1) FreeTracked(g, node.address());
    return node;
}
TITLE_FUNCTION_SYNTHETIC(DestroyDefinitionNode);

DefinitionNodePtr RejectChildElement(Guest& g, DefinitionNodePtr, GuestPtr<char>) {
    Assert(g, 0);
    return DefinitionNodePtr();
}
TITLE_FUNCTION_SYNTHETIC(RejectChildElement);

void IgnoreDefinitionAttribute(Guest&, DefinitionNodePtr, GuestPtr<char>, GuestPtr<char>) {}
TITLE_FUNCTION_SYNTHETIC(IgnoreDefinitionAttribute);

void IgnoreDefinitionText(Guest&, DefinitionNodePtr, GuestPtr<char>) {}
TITLE_FUNCTION_SYNTHETIC(IgnoreDefinitionText);

DefinitionNodePtr EndDefinitionElement(Guest&, DefinitionNodePtr node) { return node->parent; }
TITLE_FUNCTION_SYNTHETIC(EndDefinitionElement);

DefinitionNodePtr CreateChild(Guest& g, DefinitionNodePtr node, GuestPtr<char> name) {
    return CallVirtual<DefinitionNodePtr>(g, node.address(), kDefinitionCreateChildSlot, name);
}

void SetAttribute(Guest& g, DefinitionNodePtr node, GuestPtr<char> name, GuestPtr<char> value) {
    CallVirtual(g, node.address(), kDefinitionSetAttributeSlot, name, value);
}

void SetText(Guest& g, DefinitionNodePtr node, GuestPtr<char> text) {
    CallVirtual(g, node.address(), kDefinitionSetTextSlot, text);
}

DefinitionNodePtr EndElement(Guest& g, DefinitionNodePtr node) {
    return CallVirtual<DefinitionNodePtr>(g, node.address(), kDefinitionEndElementSlot);
}

// The null test has to come first, since the call reads the virtual table from the node. Flag 1
// asks the destructor to free the storage too.
void DeleteDefinitionNode(Guest& g, DefinitionNodePtr node) {
    if (node) CallVirtual<DefinitionNodePtr>(g, node.address(), kDefinitionDeleteSlot, 1u);
}

bool ForwardElementStart(Guest& g, uint32_t cursor, GuestPtr<char> name) {
    const DefinitionNodePtr node(Load32(cursor));
    if (!node) return false;
    // A rejected child is stored as 0, yet the result is still true: the event was consumed, and
    // the caller must not apply its top-level rule to it.
    Store32(cursor, CreateChild(g, node, name).address());
    return true;
}

void ForwardAttribute(Guest& g, uint32_t cursor, GuestPtr<char> name, GuestPtr<char> value) {
    if (const DefinitionNodePtr node{Load32(cursor)}) SetAttribute(g, node, name, value);
}

void ForwardText(Guest& g, uint32_t cursor, GuestPtr<char> text) {
    if (const DefinitionNodePtr node{Load32(cursor)}) SetText(g, node, text);
}

void ForwardElementEnd(Guest& g, uint32_t cursor) {
    // Ending a node without a parent stores 0, which returns the file to its top level; a further
    // end event then changes nothing.
    if (const DefinitionNodePtr node{Load32(cursor)}) Store32(cursor, EndElement(g, node).address());
}

namespace {

using data_origin::C;

// After the registrations above: the table holds their entries.
const TitleDatum kDefinitionNodeData[] = {
    DatumU32("DefinitionNode vtable: delete", kDefinitionNodeVtable + 4 * kDefinitionDeleteSlot,
             GuestAddressOf<&DestroyDefinitionNode>(), C),
    DatumU32("DefinitionNode vtable: create child", kDefinitionNodeVtable + 4 * kDefinitionCreateChildSlot,
             GuestAddressOf<&RejectChildElement>(), C),
    DatumU32("DefinitionNode vtable: set attribute", kDefinitionNodeVtable + 4 * kDefinitionSetAttributeSlot,
             GuestAddressOf<&IgnoreDefinitionAttribute>(), C),
    DatumU32("DefinitionNode vtable: set text", kDefinitionNodeVtable + 4 * kDefinitionSetTextSlot,
             GuestAddressOf<&IgnoreDefinitionText>(), C),
    DatumU32("DefinitionNode vtable: end element", kDefinitionNodeVtable + 4 * kDefinitionEndElementSlot,
             GuestAddressOf<&EndDefinitionElement>(), C),
};
// Entries are placed by slot number, 4 bytes each: set text, slot 3, lies at 0x82047648 + 12 =
// 0x82047654. A renumbered slot therefore moves both the entry and the calls made through it.
TITLE_DATA_TABLE(kDefinitionNodeData);

}  // namespace

}  // namespace title::effects
