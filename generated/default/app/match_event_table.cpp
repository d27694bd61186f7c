// The reader of the match event file. Elements reach the tree through the
// current node's class table: the root makes events, an event makes actions,
// an action refuses children; each element's end hands the cursor back to
// its parent.

#include "generated/default/app/match_event_table.h"

#include <cstring>

#include "generated/default/app/match_event_data.h"
#include "generated/default/app/match_event_sink.h"
#include "generated/default/app/title_audio.h"
#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/core/file_load.h"
#include "generated/default/core/math_matrix.h"
#include "generated/default/core/number_parse.h"
#include "generated/default/match/release_objects.h"
#include "generated/default/sdk/crt/crt_string.h"
#include "generated/default/title_data.h"
#include "generated/default/users/named_table.h"
#include "runtime/logging/damaged_file.h"
#include "runtime/logging/logging.h"

namespace title {

using namespace match_event_data;

namespace {

// The child list that the root and the event share (+8, +12, +16).
struct ChildList {
    // Entries 0 to count - 1 are in use; count stays at or below capacity.
    be<int32_t> count;
    be<int32_t> capacity;
    be<uint32_t> children;
};
// ListOf reaches both node types through one fixed offset, so a layout change in either must stop
// the build here.
static_assert(offsetof(EventTableNode, count) == 8 && offsetof(EventDefNode, count) == 8);
static_assert(offsetof(EventTableNode, children) == 16 && offsetof(EventDefNode, children) == 16);

// The node must be a root or an event; an action has no such list.
GuestPtr<ChildList> ListOf(uint32_t node) { return GuestPtr<ChildList>(node + 8); }

bool SameText(GuestPtr<char> text, uint32_t fixed) {
    return text && std::strcmp(text.get(), GuestPtr<char>(fixed).get()) == 0;
}

// The cursor is a global because the start, attribute and end handlers share it. It is 0 outside
// the root element.
uint32_t Current() { return Load32(kEventTableCurrentNode); }
void SetCurrent(uint32_t node) { Store32(kEventTableCurrentNode, node); }

// Goes through the node's own class table, so deleting an event also deletes its actions, and
// deleting the root deletes the whole tree.
void DeleteNode(Guest& g, uint32_t node) {
    if (node) CallVirtual(g, node, effects::kDefinitionDeleteSlot, 1u);
}

// Compares addresses, not names, so two children with equal names are still told apart.
bool IsStoredChild(uint32_t parent, uint32_t node) {
    const GuestPtr<ChildList> list = ListOf(parent);
    for (int32_t i = 0; i < list->count; ++i)
        if (Load32(list->children + 4 * uint32_t(i)) == node) return true;
    return false;
}

// A capacity key: a fresh array of n null entries. Children already stored
// move into it as far as they fit and the rest are deleted, so the count never
// exceeds the array; an array that cannot be allocated leaves room for none.
void SetChildCapacity(Guest& g, uint32_t node, GuestPtr<char> value) {
    const GuestPtr<ChildList> list = ListOf(node);
    const int32_t n = crt::Atol(value.address());
    // From 0x40000000 on, n * 4 no longer fits 32 bits: 0x40000000 * 4 would wrap to 0 and yield
    // an array far too small for its capacity. Such counts ask for 0xFFFFFFFF bytes instead. A
    // negative n, read as unsigned, takes the same path.
    const uint32_t bytes = uint32_t(n) >= 0x40000000u ? 0xFFFFFFFFu : uint32_t(n) * 4;
    const uint32_t array = AllocTracked(g, bytes);
    const int32_t capacity = array ? n : 0;
    if (array) std::memset(GuestToHost(array), 0, bytes);
    const int32_t count = list->count;
    const uint32_t old = list->children;
    int32_t kept = 0;
    // With five children stored and a new capacity of 3, the first three move over in order, the
    // last two are deleted and count becomes 3.
    for (int32_t i = 0; i < count && old; ++i) {
        const uint32_t child = Load32(old + 4 * uint32_t(i));
        if (kept < capacity) {
            Store32(array + 4 * uint32_t(kept++), child);
        } else {
            DeleteNode(g, child);
        }
    }
    // The old array can go only now, as the loop read the child addresses out of it.
    FreeTracked(g, old);
    list->count = kept;
    list->capacity = capacity;
    list->children = array;
}

// A text key: a copy of the value replaces (and frees) the earlier one.
void SetOwnedText(Guest& g, be<uint32_t>& field, GuestPtr<char> value) {
    // Copied before the old text is freed, so the value may even be that old text.
    const uint32_t copy = DuplicateString(g, value);
    FreeTracked(g, field);
    field = copy;
}

float ParseFloat(GuestPtr<char> value) { return float(crt::Atof(value.address())); }

// Makes a child of `parent`: stored while the parent's array has room; a
// child past the capacity is reported and kept unlinked, so the reader can
// still hand it its attributes and end, and is freed at its end.
template <class Node>
GuestPtr<Node> NewChild(Guest& g, uint32_t parent, GuestPtr<char> name, uint32_t element, uint32_t format,
                        uint32_t vtable) {
    Assert(g, SameText(name, element));
    const GuestPtr<ChildList> list = ListOf(parent);
    // A new node has capacity 0 and no array, so its capacity key must be handled before its first
    // child element; otherwise that child counts as past the capacity.
    const bool room = list->count < list->capacity && list->children != 0u;
    AssertMsg(g, room, format, int32_t(list->capacity));
    GuestPtr<Node> node(AllocTracked(g, sizeof(Node)));
    if (!node) return node;
    // The zero fill gives null texts and an empty list, which the destructors can handle even if
    // the element brings no attributes.
    std::memset(static_cast<void*>(node.get()), 0, sizeof(Node));
    node->base.vtable = vtable;
    // Set for an unlinked child too: the end of its element needs the parent to hand the cursor
    // back.
    node->base.parent = parent;
    if (room) {
        // The next free entry is at index count: with two children stored, the third goes to
        // children + 8.
        Store32(list->children + 4 * uint32_t(int32_t(list->count)), node.address());
        list->count = list->count + 1;
    }
    return node;
}

// Deletes the children before the array that holds their addresses. Capacity is left as it was,
// but NewChild also tests the array address, so nothing can be stored in the emptied list.
void DeleteChildren(Guest& g, uint32_t node) {
    const GuestPtr<ChildList> list = ListOf(node);
    for (int32_t i = 0; i < list->count && list->children != 0u; ++i)
        DeleteNode(g, Load32(list->children + 4 * uint32_t(i)));
    FreeTracked(g, list->children);
    list->children = 0;
    list->count = 0;
}

}  // namespace

uint32_t OnEventElementStart(Guest& g, GuestPtr<XmlHandler> handler, GuestPtr<char> name) {
    // The root element is made here directly because no node exists yet that could create it.
    // Every other element goes to the create-child slot of the current node, so the nesting in the
    // file decides which class is made.
    if (SameText(name, kRootElement)) {
        GuestPtr<EventTableNode> root(AllocTracked(g, sizeof(EventTableNode)));
        if (root) {
            std::memset(static_cast<void*>(root.get()), 0, sizeof(EventTableNode));
            root->base.vtable = kEventTableNodeVtable;
        }
        // A second root replaces the first, which nothing else holds.
        DeleteNode(g, Load32(kEventTableRoot));
        // If the allocation failed, both the root and the cursor become 0, and the elements inside
        // are passed over.
        Store32(kEventTableRoot, root.address());
        SetCurrent(root.address());
        return handler.address();
    }
    const uint32_t current = Current();
    Assert(g, current != 0);
    // The new child becomes the cursor, so the attributes that follow reach it and not its parent.
    // A child that could not be allocated leaves the cursor at 0; later elements, attributes and
    // ends then do nothing until another root starts.
    if (current)
        SetCurrent(CallVirtual<uint32_t>(g, current, effects::kDefinitionCreateChildSlot, name.address()));
    return handler.address();
}
TITLE_FUNCTION(0x820d2308, OnEventElementStart);

uint32_t OnEventAttribute(Guest& g, GuestPtr<XmlHandler> handler, GuestPtr<char> key, GuestPtr<char> value) {
    const uint32_t current = Current();
    Assert(g, current != 0);
    // The class table picks the setter, so one key text can mean different things on the root, an
    // event and an action.
    if (current)
        CallVirtual(g, current, effects::kDefinitionSetAttributeSlot, key.address(), value.address());
    return handler.address();
}
TITLE_FUNCTION(0x820d23e8, OnEventAttribute);

uint32_t OnEventElementEnd(Guest& g, GuestPtr<XmlHandler> handler) {
    const uint32_t current = Current();
    Assert(g, current != 0);
    if (!current) return handler.address();
    // The parent is asked for while the node still exists; the delete below has to come after
    // this.
    const uint32_t parent = CallVirtual<uint32_t>(g, current, effects::kDefinitionEndElementSlot);
    SetCurrent(parent);
    // A child that found no room is in no list, so nobody else would free it. A node without a
    // parent is not deleted here: the finished root stays in the global for LoadMatchEventTable to
    // collect.
    if (parent && !IsStoredChild(parent, current)) DeleteNode(g, current);
    return handler.address();
}
TITLE_FUNCTION(0x820d2440, OnEventElementEnd);

uint32_t CreateEventDefNode(Guest& g, EventTableNodePtr parent, GuestPtr<char> name) {
    const auto node = NewChild<EventDefNode>(g, parent.address(), name, kEventElement, kTooManyEventsFormat,
                                             kEventDefNodeVtable);
    if (node) {
        // These replace the zero fill where 0 would be wrong: a cue of 0 would pass the
        // dispatcher's test against -1 and start a cue for an event that names none.
        node->hold = LoadF32(kFloor);
        node->cue = -1;
        node->cue_group = -1;
    }
    return node.address();
}
TITLE_FUNCTION(0x820d20b8, CreateEventDefNode);

uint32_t CreateEventActionNode(Guest& g, EventDefNodePtr parent, GuestPtr<char> name) {
    const auto node = NewChild<EventActionNode>(g, parent.address(), name, kActionElement,
                                                kTooManyActionsFormat, kEventActionNodeVtable);
    if (node) {
        // The values an action keeps when the file leaves out its keys: the fourth component
        // differs from the other three. Kind, flag and both texts stay 0 from the zero fill.
        const float floor = LoadF32(kFloor);
        node->values[0] = floor;
        node->values[1] = floor;
        node->values[2] = floor;
        node->values[3] = LoadF32(kFloatOne);
        node->value40 = floor;
        node->value44 = floor;
    }
    return node.address();
}
TITLE_FUNCTION(0x820d1d58, CreateEventActionNode);

// The root knows a single key, its capacity; anything else is reported and changes nothing.
void SetEventTableAttribute(Guest& g, EventTableNodePtr node, GuestPtr<char> key, GuestPtr<char> value) {
    if (SameText(key, kTableCapacityKey)) {
        SetChildCapacity(g, node.address(), value);
    } else {
        AssertMsgValue(g, 0, kUnknownKeyFormat, key.address());
    }
}
TITLE_FUNCTION(0x820d21b8, SetEventTableAttribute);

void SetEventDefAttribute(Guest& g, EventDefNodePtr node, GuestPtr<char> key, GuestPtr<char> value) {
    if (SameText(key, kNameKey)) {
        SetOwnedText(g, node->name, value);
    } else if (SameText(key, kHoldKey)) {
        node->hold = ParseFloat(value);
    } else if (SameText(key, kEventCapacityKey)) {
        SetChildCapacity(g, node.address(), value);
    } else if (SameText(key, kCueKey)) {
        // The cue name is turned into numbers while the file loads, so the sound cue table has to
        // exist by then. Dispatching later uses the stored group and cue without looking at the
        // name again.
        const uint32_t table = CallGuest<uint32_t>(g, GuestAddressOf<&GetSoundCueTable>());
        // Without a cue table no cue can be named: the event keeps none.
        if (!table) {
            node->cue_group = -1;
            node->cue = -1;
            return;
        }
        // The group name is fixed; only the cue inside that group comes from the file.
        const int32_t group = CallGuest<int32_t>(g, GuestAddressOf<&FindEntryByName>(), table, kCueGroupName);
        node->cue_group = group;
        node->cue =
            CallGuest<int32_t>(g, GuestAddressOf<&FindEntryChildByName>(), table, group, value.address());
    } else {
        AssertMsgValue(g, 0, kUnknownKeyFormat, key.address());
    }
}
TITLE_FUNCTION(0x820d1e68, SetEventDefAttribute);

void SetEventActionAttribute(Guest& g, EventActionNodePtr node, GuestPtr<char> key, GuestPtr<char> value) {
    if (SameText(key, kNameKey)) {
        SetOwnedText(g, node->name, value);
    } else if (SameText(key, kKindKey)) {
        // The text is matched against the known kind names and only the number is stored. An
        // unknown name is reported and leaves the kind as it was, which is 0 for a fresh action.
        for (const KindName& kind : kKindNames) {
            if (SameText(value, kind.name)) {
                node->kind = kind.kind;
                return;
            }
        }
        AssertMsgValue(g, 0, kUnknownActionValueFormat, value.address());
    } else if (SameText(key, kClipKey)) {
        // The clip is kept as text and turned into a resource at dispatch, since its final name
        // can depend on the index chosen there.
        SetOwnedText(g, node->clip, value);
    } else if (SameText(key, kFlagKey)) {
        node->flag = uint8_t(ParseBool(g, value));
    } else if (SameText(key, kValuesKey)) {
        // The parser writes straight into the node, so it is given the guest address of the field.
        ParseVector4(g, FloatPtr(node.address() + offsetof(EventActionNode, values)), value);
    } else if (SameText(key, kValue40Key)) {
        node->value40 = ParseFloat(value);
    } else if (SameText(key, kValue44Key)) {
        node->value44 = ParseFloat(value);
    } else {
        AssertMsgValue(g, 0, kUnknownActionValueFormat, value.address());
    }
}
TITLE_FUNCTION(0x820d1870, SetEventActionAttribute);

// The children are deleted while the node still has its own class table; then the base class's
// table is put in, so the shared destroy step that follows sees a plain definition node.
void DestructEventTableNode(Guest& g, EventTableNodePtr node) {
    DeleteChildren(g, node.address());
    node->base.vtable = effects::kDefinitionNodeVtable;
}

// The name is this node's own copy from SetOwnedText, so it is freed here along with the actions.
void DestructEventDefNode(Guest& g, EventDefNodePtr node) {
    FreeTracked(g, node->name);
    node->name = 0;
    DeleteChildren(g, node.address());
    node->base.vtable = effects::kDefinitionNodeVtable;
}

void DestructEventActionNode(Guest& g, EventActionNodePtr node) {
    FreeTracked(g, node->name);
    FreeTracked(g, node->clip);
    node->name = 0;
    node->clip = 0;
    node->base.vtable = effects::kDefinitionNodeVtable;
}

// The delete entry of the root's class table: it first releases what this class owns, then lets
// the base class finish according to flags. DeleteNode passes 1. The event and action versions
// below work the same way.
uint32_t DeleteEventTableNode(Guest& g, EventTableNodePtr node, uint32_t flags) {
    DestructEventTableNode(g, node);
    return effects::DestroyDefinitionNode(g, effects::DefinitionNodePtr(node.address()), flags).address();
}
TITLE_FUNCTION(0x820d27d0, DeleteEventTableNode);

uint32_t DeleteEventDefNode(Guest& g, EventDefNodePtr node, uint32_t flags) {
    DestructEventDefNode(g, node);
    return effects::DestroyDefinitionNode(g, effects::DefinitionNodePtr(node.address()), flags).address();
}
TITLE_FUNCTION(0x820d2780, DeleteEventDefNode);

uint32_t DeleteEventActionNode(Guest& g, EventActionNodePtr node, uint32_t flags) {
    DestructEventActionNode(g, node);
    return effects::DestroyDefinitionNode(g, effects::DefinitionNodePtr(node.address()), flags).address();
}
TITLE_FUNCTION(0x820d2730, DeleteEventActionNode);

// Slot 3 (element text) of the three node classes: the tree keeps no text.
void EmptyEventMethod(Guest&) {}
TITLE_FUNCTION(0x820d2ad4, EmptyEventMethod);

namespace {

// The action node takes no children: the base class's refusal, typed for its table.
uint32_t RejectActionChild(Guest& g, effects::DefinitionNodePtr node, GuestPtr<char> name) {
    return effects::RejectChildElement(g, node, name).address();
}
TITLE_FUNCTION_SYNTHETIC(RejectActionChild);

}  // namespace

// Loads the file, runs the reader over it and hands the finished tree to the sink. The sink must
// hold no table beforehand, as event_table is overwritten without a delete. If loading fails, the
// sink gets 0 and later lookups find no event.
void LoadMatchEventTable(Guest& g, GuestPtr<MatchEventSink> sink, GuestPtr<GameString> name) {
    const GuestPtr<char> path = name->length != 0u ? name->chars : GuestPtr<char>();
    // Eight bytes for two results: the size at +0 and the address of the loaded data at +4.
    StackBuffer out(g, 8);
    const auto size = out.As<be<uint32_t>>();
    const auto data = GuestPtr<be<uint32_t>>(out.address() + 4);
    // The reader works in place on a terminated text.
    const int32_t loaded = LoadFile(g, path, size, data, 1, GuestPtr<TitleHeap>(), GuestPtr<uint8_t>(), 1, 0);
    Assert(g, loaded == kLoadOk);
    if (loaded != kLoadOk)
        tern::NameDamagedFile("title", path ? path.get() : "",
                              "cannot load the match event file (result " + std::to_string(loaded) +
                                  "); the match shows no events");
    SetCurrent(0);
    // OnEventElementStart deletes whatever root it finds here, so the global must not hold a
    // leftover address.
    Store32(kEventTableRoot, 0);

    StackBuffer reader_memory(g, sizeof(XmlReader));
    const auto reader = reader_memory.As<XmlReader>();
    // Each handler differs only in its class table, and that table leads to the matching function
    // above. Text has no handler because the tree keeps none.
    reader->end = NewXmlHandler(g, kEndHandlerVtable);
    reader->attribute = NewXmlHandler(g, kAttributeHandlerVtable);
    reader->start = NewXmlHandler(g, kStartHandlerVtable);
    reader->text = GuestPtr<XmlHandler>();
    reader->position = GuestPtr<char>();
    if (loaded == kLoadOk && *data != 0u) {
        XmlReadFile(g, reader, GuestPtr<char>(uint32_t(*data)), *size, path);
        // The file's memory can go right after parsing because the nodes hold their own copies of
        // names and clips, and numbers are already converted.
        FreeTracked(g, *data);
    }

    SetCurrent(0);
    sink->event_table = Load32(kEventTableRoot);
    // Ownership passes to the sink. If the address stayed in the global, the next load's root
    // element could delete a table the sink still uses.
    Store32(kEventTableRoot, 0);
    ReleaseFourObjects(g, GuestPtr<be<uint32_t>>(reader.address()));
}

namespace {

using data_origin::C;

// Writes one class table of five 4-byte entries, at +0 to +16. Their order must match the slot
// numbers used in the virtual calls: slot 2, set attribute, is at +8. Text and end element are the
// same for all three classes, so only the other three entries are parameters.
#define KEL_EVENT_NODE_TABLE(Name, vtable, destroy, create_child, set_attribute)                   \
    DatumU32(Name " vtable: delete", (vtable), GuestAddressOf<destroy>(), C),                      \
        DatumU32(Name " vtable: create child", (vtable) + 4, GuestAddressOf<create_child>(), C),   \
        DatumU32(Name " vtable: set attribute", (vtable) + 8, GuestAddressOf<set_attribute>(), C), \
        DatumU32(Name " vtable: text", (vtable) + 12, GuestAddressOf<&EmptyEventMethod>(), C),     \
        DatumU32(Name " vtable: end element", (vtable) + 16,                                       \
                 GuestAddressOf<&effects::EndDefinitionElement>(), C)

// This table connects the reader to the tree: three node classes with five entries each and three
// handlers with two, delete at +0 and handle at +4. The addresses must be the ones that NewChild,
// OnEventElementStart and LoadMatchEventTable put into their objects.
const TitleDatum kEventTableClasses[] = {
    KEL_EVENT_NODE_TABLE("event table node", kEventTableNodeVtable, &DeleteEventTableNode,
                         &CreateEventDefNode, &SetEventTableAttribute),
    KEL_EVENT_NODE_TABLE("event definition node", kEventDefNodeVtable, &DeleteEventDefNode,
                         &CreateEventActionNode, &SetEventDefAttribute),
    KEL_EVENT_NODE_TABLE("event action node", kEventActionNodeVtable, &DeleteEventActionNode,
                         &RejectActionChild, &SetEventActionAttribute),
    DatumU32("event start handler vtable: delete", kStartHandlerVtable, GuestAddressOf<&XmlHandlerDelete>(),
             C),
    DatumU32("event start handler vtable: handle", kStartHandlerVtable + 4,
             GuestAddressOf<&OnEventElementStart>(), C),
    DatumU32("event attribute handler vtable: delete", kAttributeHandlerVtable,
             GuestAddressOf<&XmlHandlerDelete>(), C),
    DatumU32("event attribute handler vtable: handle", kAttributeHandlerVtable + 4,
             GuestAddressOf<&OnEventAttribute>(), C),
    DatumU32("event end handler vtable: delete", kEndHandlerVtable, GuestAddressOf<&XmlHandlerDelete>(), C),
    DatumU32("event end handler vtable: handle", kEndHandlerVtable + 4, GuestAddressOf<&OnEventElementEnd>(),
             C),
};
TITLE_DATA_TABLE(kEventTableClasses);
#undef KEL_EVENT_NODE_TABLE

}  // namespace

}  // namespace title
