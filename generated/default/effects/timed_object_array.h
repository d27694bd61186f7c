#pragma once
// The table of every timed-object definition: filled once at title start-up
// from the timed-object file (after the particle definitions, whose names the
// tracks look up), read while the title runs, emptied at title shutdown.

#include <cstdint>

#include "generated/default/core/xml_reader.h"
#include "generated/default/effects/timed_object_definition.h"
#include "generated/default/title_function.h"

namespace title {

constexpr int32_t kMaxTimedObjectDefinitions = 620;

struct TimedObjectArray {
    TimedObjectDefinitionPtr definitions[kMaxTimedObjectDefinitions];  // owned; 0..count-1 in file order
    effects::DefinitionNodePtr cursor;  // the node receiving the reader's events; null outside a parse
    be<int32_t> count;
};
static_assert(sizeof(TimedObjectArray) == 4 * kMaxTimedObjectDefinitions + 8);

GuestPtr<TimedObjectArray> TheTimedObjectArray();
// The definition created last (the one being parsed), or null.
TimedObjectDefinitionPtr LastTimedObjectDefinition();

// Empties the table (destroying nothing), parses the file at `path` and
// finishes every definition.
void ParseTimedObjectArray(Guest& g, GuestPtr<char> path);
// Index of the first definition named `name`, or -1.
int32_t FindTimedObjectDefinition(Guest& g, GuestPtr<char> name);
// Definition `index`; an index outside the table or an empty entry is
// reported and gives null.
TimedObjectDefinitionPtr GetTimedObjectDefinition(Guest& g, int32_t index);
// Destroys every definition and empties the table.
void DestroyTimedObjectArray(Guest& g);

// The reader events of the file.
void BeginTimedObjectElement(Guest& g, GuestPtr<char> name);
void EndTimedObjectElement(Guest& g);

// The four handler classes: the shared deleting destructor and each one's Handle.
void DestroyTimedObjectHandler(Guest& g, GuestPtr<XmlHandler> handler, uint32_t flags);
void OnTimedObjectElement(Guest& g, GuestPtr<XmlHandler> handler, GuestPtr<char> name);
void OnTimedObjectAttribute(Guest& g, GuestPtr<XmlHandler> handler, GuestPtr<char> name,
                            GuestPtr<char> value);
void OnTimedObjectText(Guest& g, GuestPtr<XmlHandler> handler, GuestPtr<char> text);
void OnTimedObjectEnd(Guest& g, GuestPtr<XmlHandler> handler);

}  // namespace title
