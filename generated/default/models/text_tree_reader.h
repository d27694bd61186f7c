#pragma once
// The node tree behind a reading text serializer: the XML reader's events
// build one SerializedNode per element, kept in a list in the order of their
// start tags, and the reader then hands out their attributes one at a time.
// Elements are never looked up by name and the child links are never read.

#include <cstddef>
#include <cstdint>

#include "generated/default/render/game_string.h"
#include "generated/default/title_function.h"

namespace title {

constexpr uint32_t kSerializedChildCapacity = 32;
constexpr uint32_t kSerializedAttributeCapacity = 16;
constexpr uint32_t kSerializedNodeCapacity = 4096;

struct SerializedAttribute {
    GameString name;
    GameString value;
};
static_assert(sizeof(SerializedAttribute) == 24);

struct SerializedNode {
    GameString name;
    be<int32_t> child_count;
    be<int32_t> attribute_count;
    be<uint32_t> parent;  // 0 for the root
    be<uint32_t> children[kSerializedChildCapacity];
    be<uint32_t> attributes[kSerializedAttributeCapacity];
};
static_assert(sizeof(SerializedNode) == 216);
static_assert(offsetof(SerializedNode, children) == 24);
static_assert(offsetof(SerializedNode, attributes) == 152);

struct TextTreeReader {
    be<uint32_t> root;     // the first element, 0 when the file had none
    be<uint32_t> current;  // parsing: the innermost open element; reading: the node handed out
    // Parsing: how many dropped elements (beyond the node list, or not
    // allocated) are still open; their contents are dropped with them. 0 once
    // parsing is over.
    be<uint32_t> dropped_depth;
    be<int32_t> cursor;  // next attribute of the current node
    be<int32_t> node_count;
    be<uint32_t> nodes[kSerializedNodeCapacity];  // in the order of their start tags
    be<int32_t> node_index;                       // of the current node while reading
};
static_assert(sizeof(TextTreeReader) == 16408);
static_assert(offsetof(TextTreeReader, nodes) == 20);
static_assert(offsetof(TextTreeReader, node_index) == 16404);

// A handler of the XML reader's events; the text handler has no reader field.
struct SerializedEventHandler {
    be<uint32_t> vtable;
    be<uint32_t> reader;
};
static_assert(sizeof(SerializedEventHandler) == 8);

using TreeReaderPtr = GuestPtr<TextTreeReader>;
using NodePtr = GuestPtr<SerializedNode>;
using HandlerPtr = GuestPtr<SerializedEventHandler>;

// Loads and parses the file; a file that cannot be loaded leaves the reader empty.
TreeReaderPtr ConstructTextTreeReader(Guest& g, TreeReaderPtr reader, GuestPtr<GameString> path);
void DestroyTextTreeReader(Guest& g, TreeReaderPtr reader);
// The next attribute in document order, or 0 (no attribute left, or the next
// element has none).
GuestPtr<SerializedAttribute> NextSerializedAttribute(Guest& g, TreeReaderPtr reader);
GuestPtr<SerializedAttribute> GetSerializedNodeValue(Guest& g, NodePtr node, int32_t index);
void AddSerializedChild(Guest& g, NodePtr parent, NodePtr child);
void DestroySerializedNode(Guest& g, NodePtr node);

void OnSerializedElementStart(Guest& g, HandlerPtr handler, GuestPtr<char> name);
void OnSerializedAttribute(Guest& g, HandlerPtr handler, GuestPtr<char> name, GuestPtr<char> value);
void OnSerializedElementEnd(Guest& g, HandlerPtr handler);

// Makes `s` a copy of `other` (the empty string for an empty one).
GuestPtr<GameString> InitStringCopy(Guest& g, GuestPtr<GameString> s, GuestPtr<GameString> other);

}  // namespace title
