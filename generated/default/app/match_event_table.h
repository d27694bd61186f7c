#pragma once
// The match event table: the tree read from the title's event file. The root
// holds the events in file order; each event has its name, hold time and cue,
// and the actions that present it, also in file order.

#include <cstddef>
#include <cstdint>

#include "generated/default/core/xml_reader.h"
#include "generated/default/effects/definition_node.h"
#include "generated/default/render/game_string.h"
#include "generated/default/title_function.h"

namespace title {

struct MatchEventSink;

// The root and the event share the layout of their child list (+8 count,
// +12 capacity, +16 array), which the reader relies on to tell a stored child
// from one that did not fit.
struct EventTableNode {
    effects::DefinitionNode base;
    be<int32_t> count;
    be<int32_t> capacity;
    be<uint32_t> children;  // EventDefNode pointers
};
static_assert(sizeof(EventTableNode) == 20);

struct EventDefNode {
    effects::DefinitionNode base;
    be<int32_t> count;
    be<int32_t> capacity;
    be<uint32_t> children;  // EventActionNode pointers
    be<float> hold;         // seconds
    be<uint32_t> name;      // owned text
    be<int32_t> cue;        // entry in the cue group, -1 for none
    be<int32_t> cue_group;  // -1 for none
};
static_assert(sizeof(EventDefNode) == 36);
static_assert(offsetof(EventDefNode, hold) == 20);
static_assert(offsetof(EventDefNode, cue_group) == 32);

struct EventActionNode {
    effects::DefinitionNode base;
    be<uint32_t> name;  // owned text
    be<int32_t> kind;   // 1 to 8
    be<uint32_t> clip;  // owned text: the clip's resource name
    uint8_t flag;
    uint8_t pad21[3];
    be<float> values[4];
    be<float> value40;
    be<float> value44;
};
static_assert(sizeof(EventActionNode) == 48);
static_assert(offsetof(EventActionNode, values) == 24);
static_assert(offsetof(EventActionNode, value40) == 40);

using EventTableNodePtr = GuestPtr<EventTableNode>;
using EventDefNodePtr = GuestPtr<EventDefNode>;
using EventActionNodePtr = GuestPtr<EventActionNode>;

// Reads the named file into a new tree and stores its root at sink +44 (0
// when the file is missing or holds no root).
void LoadMatchEventTable(Guest& g, GuestPtr<MatchEventSink> sink, GuestPtr<GameString> name);

// The element handlers; each gives the handler.
uint32_t OnEventElementStart(Guest& g, GuestPtr<XmlHandler> handler, GuestPtr<char> name);
uint32_t OnEventAttribute(Guest& g, GuestPtr<XmlHandler> handler, GuestPtr<char> key, GuestPtr<char> value);
uint32_t OnEventElementEnd(Guest& g, GuestPtr<XmlHandler> handler);

// Node classes: create child (slot 1), set attribute (slot 2), deleting destructor (slot 0).
uint32_t CreateEventDefNode(Guest& g, EventTableNodePtr parent, GuestPtr<char> name);
uint32_t CreateEventActionNode(Guest& g, EventDefNodePtr parent, GuestPtr<char> name);
void SetEventTableAttribute(Guest& g, EventTableNodePtr node, GuestPtr<char> key, GuestPtr<char> value);
void SetEventDefAttribute(Guest& g, EventDefNodePtr node, GuestPtr<char> key, GuestPtr<char> value);
void SetEventActionAttribute(Guest& g, EventActionNodePtr node, GuestPtr<char> key, GuestPtr<char> value);
void DestructEventTableNode(Guest& g, EventTableNodePtr node);
void DestructEventDefNode(Guest& g, EventDefNodePtr node);
void DestructEventActionNode(Guest& g, EventActionNodePtr node);
uint32_t DeleteEventTableNode(Guest& g, EventTableNodePtr node, uint32_t flags);
uint32_t DeleteEventDefNode(Guest& g, EventDefNodePtr node, uint32_t flags);
uint32_t DeleteEventActionNode(Guest& g, EventActionNodePtr node, uint32_t flags);

}  // namespace title
