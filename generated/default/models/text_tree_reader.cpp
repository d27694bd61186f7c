/*
 * Parses a file into a flat list of nodes and then hands out their attributes one by one.
 * ConstructTextTreeReader loads the text and runs the XML reader with four handlers, whose start,
 * attribute and end events fill the reader they point to. During the parse `current` follows the
 * innermost open element; afterwards it is set back to the root, and NextSerializedAttribute moves
 * it along the list. The list owns the nodes, and the nodes own their attributes, until
 * DestroyTextTreeReader frees them.
 */
#include "generated/default/models/text_tree_reader.h"

#include <cstring>

#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/core/file_load.h"
#include "generated/default/core/xml_reader.h"
#include "generated/default/models/models_data.h"
#include "generated/default/title_data.h"

namespace title {

using namespace models_data;

namespace {

// An event brings only the handler it was sent to, so the handler's back pointer is the way to the
// reader being filled.
TreeReaderPtr ReaderOf(HandlerPtr handler) { return TreeReaderPtr(uint32_t(handler->reader)); }

// A new handler with the reader at +4 (the text handler has no such field).
uint32_t NewHandler(Guest& g, uint32_t vtable, TreeReaderPtr reader, bool with_reader) {
    const uint32_t handler = AllocTracked(g, with_reader ? sizeof(SerializedEventHandler) : 4);
    if (!handler) return 0;  // its events are not reported
    Store32(handler, vtable);
    // The text handler is allocated with four bytes, just enough for its table, so this store must
    // be skipped for it.
    if (with_reader) Store32(handler + 4, reader.address());
    return handler;
}

// Both strings lie inside the attribute's own memory, so they are released before that memory is
// freed.
void FreeAttribute(Guest& g, GuestPtr<SerializedAttribute> attribute) {
    ReleaseGameString(g, attribute.At(&SerializedAttribute::value));
    ReleaseGameString(g, attribute.At(&SerializedAttribute::name));
    FreeTracked(g, attribute.address());
}

}  // namespace

// `s` may be raw memory, as it is for the fields of a node or attribute just allocated. It is
// therefore made a valid empty string before anything is assigned to it.
GuestPtr<GameString> InitStringCopy(Guest& g, GuestPtr<GameString> s, GuestPtr<GameString> other) {
    Assert(g, Load8(kEmptyStringSentinel) == 0);
    SetGameStringEmpty(s);
    const uint32_t length = other->length;
    AssignStringChars(g, s, length ? other->chars : GuestPtr<char>(), -1);
    return s;
}
TITLE_FUNCTION(0x82163168, InitStringCopy);

// The fields are cleared before the load, so a failed load returns a reader with no nodes: reads
// give nothing and the destructor has nothing to free. The node array is not cleared; only entries
// below node_count are meaningful.
TreeReaderPtr ConstructTextTreeReader(Guest& g, TreeReaderPtr reader, GuestPtr<GameString> path) {
    reader->root = 0;
    reader->current = 0;
    reader->dropped_depth = 0;
    reader->cursor = 0;
    reader->node_count = 0;
    reader->node_index = 0;

    // Two words filled by LoadFile: the size first, the address of the loaded text after it.
    StackBuffer out(g, 8);
    auto size = out.As<be<uint32_t>>();
    auto data = out.As<be<uint32_t>>() + 1;
    const GuestPtr<char> path_text = path && uint32_t(path->length) ? path->chars : GuestPtr<char>();
    // The XML reader reads up to a NUL: the text is loaded with its terminator.
    if (LoadFile(g, path_text, size, data, 1, nullptr, nullptr, 1, 0) != kLoadOk) return reader;

    StackBuffer handlers(g, sizeof(XmlReader));
    auto set = handlers.As<XmlReader>();
    // Each handler's table has its delete function first and its event function second. The
    // handlers are needed only during the parse and are deleted below.
    set->start = NewHandler(g, kElementStartHandlerVtable, reader, true);
    set->attribute = NewHandler(g, kAttributeHandlerVtable, reader, true);
    set->text = NewHandler(g, kTextHandlerVtable, reader, false);
    set->end = NewHandler(g, kElementEndHandlerVtable, reader, true);
    set->position = 0;
    XmlReadFile(g, set, GuestPtr<char>(uint32_t(*data)), *size, path_text);

    reader->node_index = 0;
    // Reading starts at the root. The parse may have ended deeper in the tree if the document was
    // cut short, so `current` cannot be left as it is.
    reader->current = uint32_t(reader->root);
    reader->dropped_depth = 0;  // a document cut short leaves dropped elements open
    FreeTracked(g, *data);
    for (uint32_t handler :
         {set->start.address(), set->attribute.address(), set->text.address(), set->end.address()}) {
        // Slot 0 with flag 1 reaches DeleteSerializedEventHandler, which frees the handler. A
        // handler that could not be allocated is 0 and is skipped.
        if (handler) CallVirtual(g, handler, 0, 1u);
    }
    return reader;
}
TITLE_FUNCTION(0x82163418, ConstructTextTreeReader);

// Goes through the flat list and not the child links, because a child beyond the link capacity is
// found only in the list. The reader's own memory is left to the caller.
void DestroyTextTreeReader(Guest& g, TreeReaderPtr reader) {
    const int32_t count = reader->node_count;
    for (int32_t i = 0; i < count; ++i) {
        NodePtr node{uint32_t(reader->nodes[i])};
        if (!node) continue;
        DestroySerializedNode(g, node);
        FreeTracked(g, node.address());
    }
}
TITLE_FUNCTION(0x82163610, DestroyTextTreeReader);

void DestroySerializedNode(Guest& g, NodePtr node) {
    // Visits all slots and not just the first attribute_count; unused ones are 0 from the node's
    // creation and are passed over.
    for (auto& slot : node->attributes) {
        GuestPtr<SerializedAttribute> attribute{uint32_t(slot)};
        if (!attribute) continue;
        FreeAttribute(g, attribute);
        slot = 0;
    }
    ReleaseGameString(g, node.At(&SerializedNode::name));
}
TITLE_FUNCTION(0x82163588, DestroySerializedNode);

// The index is compared as unsigned, so -1 turns into 4294967295 and is refused like any index of
// 16 or more. A slot in range but not filled gives null.
GuestPtr<SerializedAttribute> GetSerializedNodeValue(Guest& g, NodePtr node, int32_t index) {
    AssertMsg(g, uint32_t(index) < kSerializedAttributeCapacity, kAttributeIndexFormat, index);
    if (uint32_t(index) >= kSerializedAttributeCapacity) return nullptr;
    return GuestPtr<SerializedAttribute>(uint32_t(node->attributes[index]));
}
TITLE_FUNCTION(0x82163028, GetSerializedNodeValue);

// Example with elements A (two attributes), B (none) and C (one): the calls return A's first, A's
// second, null for B, C's first, then null with `current` set to 0. An element without attributes
// thus costs one absent read, except the root: the first call passes over it and returns the next
// element's first attribute.
GuestPtr<SerializedAttribute> NextSerializedAttribute(Guest& g, TreeReaderPtr reader) {
    NodePtr node(uint32_t(reader->current));
    if (!node) return nullptr;
    const int32_t i = reader->cursor;
    AssertMsg(g, uint32_t(i) < kSerializedAttributeCapacity, kAttributeIndexFormat, i);
    GuestPtr<SerializedAttribute> result;
    if (i >= 0 && i < int32_t(node->attribute_count)) {
        result = GuestPtr<SerializedAttribute>(uint32_t(node->attributes[i]));
    } else {
        const int32_t next = int32_t(reader->node_index) + 1;
        AssertMsg(g, uint32_t(next) < kSerializedNodeCapacity, kNodeIndexFormat, next);
        reader->cursor = 0;
        if (next < int32_t(reader->node_count)) {
            reader->node_index = next;
            node = NodePtr(uint32_t(reader->nodes[next]));
            reader->current = node.address();
            // Slot 0 is 0 when the new element has no attributes, which gives the caller an absent
            // value instead of a skip to a later element.
            result = GetSerializedNodeValue(g, node, 0);
        } else {
            // Exhausted: with no current node every later read is absent too.
            reader->current = 0;
        }
    }
    // After a step to a new node the cursor goes from 0 to 1, since that node's first slot has
    // just been used.
    reader->cursor = int32_t(reader->cursor) + 1;
    return result;
}
TITLE_FUNCTION(0x82163088, NextSerializedAttribute);

void AddSerializedChild(Guest& g, NodePtr parent, NodePtr child) {
    const int32_t count = parent->child_count;
    AssertMsg(g, uint32_t(count) + 1 < kSerializedChildCapacity, kTooManyChildrenFormat, count + 1);
    // The parent is set even if the child gets no link below, because OnSerializedElementEnd
    // climbs back through it.
    child->parent = parent.address();
    // Past the last slot the child keeps its place in the node list, which is
    // all that reading uses; only the link is dropped.
    if (uint32_t(count) >= kSerializedChildCapacity) return;
    parent->children[count] = child.address();
    parent->child_count = count + 1;
}
TITLE_FUNCTION(0x82162fb0, AddSerializedChild);

// Adds a node for the element and makes it current, so the attributes and child elements that
// follow attach to it.
void OnSerializedElementStart(Guest& g, HandlerPtr handler, GuestPtr<char> name) {
    TreeReaderPtr reader = ReaderOf(handler);
    // Inside a dropped element only the nesting is counted. If a dropped element holds one child,
    // the depth goes 1, 2, 1, 0, and `current` is still the element around them when normal
    // handling resumes.
    if (uint32_t(reader->dropped_depth) > 0) {
        reader->dropped_depth = uint32_t(reader->dropped_depth) + 1;
        return;
    }
    const int32_t count = reader->node_count;
    if (uint32_t(count) >= kSerializedNodeCapacity) {
        Assert(g, 0);  // the list is full: the element and its contents are dropped
        reader->dropped_depth = 1;
        return;
    }
    NodePtr node(AllocTracked(g, sizeof(SerializedNode)));
    if (!node) {
        reader->dropped_depth = 1;  // reported by the allocator
        return;
    }
    {
        ScopedGameString temporary(g, name.address());
        InitStringCopy(g, node.At(&SerializedNode::name), temporary.ptr());
    }
    node->child_count = 0;
    node->attribute_count = 0;
    node->parent = 0;
    // Unused slots must be 0: reading returns them as absent attributes, and DestroySerializedNode
    // treats any other value as an attribute to free.
    std::memset(node->children, 0, sizeof(node->children));
    std::memset(node->attributes, 0, sizeof(node->attributes));
    // The end of the root leaves `current` on the root, so a further top-level element becomes its
    // child.
    if (reader->root) {
        AddSerializedChild(g, NodePtr(uint32_t(reader->current)), node);
    } else {
        reader->root = node.address();
    }
    reader->current = node.address();
    Assert(g, uint32_t(count) + 1 < kSerializedNodeCapacity);
    // From here the list owns the node. Its position is also the order in which its attributes are
    // read later.
    reader->nodes[count] = node.address();
    reader->node_count = count + 1;
}
TITLE_FUNCTION(0x821631e0, OnSerializedElementStart);

// Attributes are kept in the order they arrive and names are not compared, so a repeated name
// takes a slot of its own. An attribute of a dropped element is ignored, or it would be added to
// the element around it.
void OnSerializedAttribute(Guest& g, HandlerPtr handler, GuestPtr<char> name, GuestPtr<char> value) {
    TreeReaderPtr reader = ReaderOf(handler);
    NodePtr node(uint32_t(reader->current));
    if (uint32_t(reader->dropped_depth) > 0 || !node) return;
    const int32_t count = node->attribute_count;
    if (uint32_t(count) >= kSerializedAttributeCapacity) {
        AssertMsg(g, 0, kAttributeIndexFormat, count);  // no slot left: dropped
        return;
    }
    GuestPtr<SerializedAttribute> attribute(AllocTracked(g, sizeof(SerializedAttribute)));
    if (!attribute) return;  // reported by the allocator
    {
        ScopedGameString temporary(g, name.address());
        InitStringCopy(g, attribute.At(&SerializedAttribute::name), temporary.ptr());
    }
    {
        ScopedGameString temporary(g, value.address());
        InitStringCopy(g, attribute.At(&SerializedAttribute::value), temporary.ptr());
    }
    // The attribute is entered only once both strings are set, and the count grows last.
    node->attributes[count] = attribute.address();
    node->attribute_count = count + 1;
}
TITLE_FUNCTION(0x82163308, OnSerializedAttribute);

void OnSerializedElementEnd(Guest&, HandlerPtr handler) {
    TreeReaderPtr reader = ReaderOf(handler);
    if (uint32_t(reader->dropped_depth) > 0) {
        reader->dropped_depth = uint32_t(reader->dropped_depth) - 1;
        return;
    }
    NodePtr node(uint32_t(reader->current));
    // The root stays current when it ends. Its parent is 0, and moving there would leave a later
    // start event with a root but no node to attach to.
    if (node && node.address() != uint32_t(reader->root)) reader->current = uint32_t(node->parent);
}
TITLE_FUNCTION(0x821633f8, OnSerializedElementEnd);

namespace {

// The handlers own nothing besides themselves.
uint32_t DeleteSerializedEventHandler(Guest& g, uint32_t handler, uint32_t flags) {
    // Only bit 0 asks for the memory; the reader that the handler points to is not touched.
    if (flags & 1) FreeTracked(g, handler);
    return handler;
}
TITLE_FUNCTION_SYNTHETIC(DeleteSerializedEventHandler);

// Text between tags is not kept.
void IgnoreSerializedText(Guest&, uint32_t, uint32_t) {}
TITLE_FUNCTION_SYNTHETIC(IgnoreSerializedText);

// Fills two words for each handler table: delete at offset 0, which the constructor calls for
// cleanup, and the event function at offset 4. The delete function is shared by all four.
const TitleDatum kTreeReaderHandlerData[] = {
    DatumU32("serialized element start handler vtable: delete", kElementStartHandlerVtable,
             GuestAddressOf<&DeleteSerializedEventHandler>(), DataOrigin::Chosen),
    DatumU32("serialized element start handler vtable: handle", kElementStartHandlerVtable + 4,
             GuestAddressOf<&OnSerializedElementStart>(), DataOrigin::Chosen),
    DatumU32("serialized attribute handler vtable: delete", kAttributeHandlerVtable,
             GuestAddressOf<&DeleteSerializedEventHandler>(), DataOrigin::Chosen),
    DatumU32("serialized attribute handler vtable: handle", kAttributeHandlerVtable + 4,
             GuestAddressOf<&OnSerializedAttribute>(), DataOrigin::Chosen),
    DatumU32("serialized element end handler vtable: delete", kElementEndHandlerVtable,
             GuestAddressOf<&DeleteSerializedEventHandler>(), DataOrigin::Chosen),
    DatumU32("serialized element end handler vtable: handle", kElementEndHandlerVtable + 4,
             GuestAddressOf<&OnSerializedElementEnd>(), DataOrigin::Chosen),
    DatumU32("serialized text handler vtable: delete", kTextHandlerVtable,
             GuestAddressOf<&DeleteSerializedEventHandler>(), DataOrigin::Chosen),
    DatumU32("serialized text handler vtable: handle", kTextHandlerVtable + 4,
             GuestAddressOf<&IgnoreSerializedText>(), DataOrigin::Chosen),
};
TITLE_DATA_TABLE(kTreeReaderHandlerData);

}  // namespace

}  // namespace title
