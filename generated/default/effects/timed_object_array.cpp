/*
 * Turns the timed-object file into a fixed table of owned definitions and looks them up by name or
 * index. Reader events pass through four small handlers to the node held in the cursor; an element
 * start that is not taken there may open a new definition, which then becomes the cursor. After
 * reading, the length of each stored definition is computed. The table and its cursor are one
 * shared global object, so two parses cannot overlap.
 */
#include "generated/default/effects/timed_object_array.h"

#include <cstring>

#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/core/file_load.h"
#include "generated/default/effects/timed_object_data.h"
#include "generated/default/match/release_objects.h"
#include "generated/default/title_data.h"

namespace title {

using namespace effects_data;
using effects::DefinitionNodePtr;

namespace {

// The forwarding helpers get the address of the cursor rather than the node in it. With 620
// four-byte entries ahead of it, the cursor lies 2480 bytes into the table.
constexpr uint32_t kCursorWord = kTimedObjectArray + offsetof(TimedObjectArray, cursor);

}  // namespace

GuestPtr<TimedObjectArray> TheTimedObjectArray() { return GuestPtr<TimedObjectArray>(kTimedObjectArray); }

// A count of zero, or one beyond the table's capacity, gives null instead of a read outside the
// entries.
TimedObjectDefinitionPtr LastTimedObjectDefinition() {
    const auto table = TheTimedObjectArray();
    const int32_t count = table->count;
    return count > 0 && count <= kMaxTimedObjectDefinitions ? table->definitions[count - 1]
                                                            : TimedObjectDefinitionPtr();
}

void BeginTimedObjectElement(Guest& g, GuestPtr<char> name) {
    // A true result means the event has been dealt with; the rest handles top-level elements.
    if (effects::ForwardElementStart(g, kCursorWord, name)) return;
    // Any other top-level element is ignored: its children read as top-level elements.
    if (std::strcmp(name.get(), GuestPtr<char>(TimedObjectKeyword(kKeywordDefinition)).get()) != 0) return;
    const auto table = TheTimedObjectArray();
    const int32_t count = table->count;
    // With 620 definitions stored, a further one is reported and dropped, leaving the count and
    // the cursor as they were.
    if (count >= kMaxTimedObjectDefinitions) {
        DebugPrintfPrefixed(g, kTimedObjectTableFullFormat, kMaxTimedObjectDefinitions);
        return;
    }
    const TimedObjectDefinitionPtr d(AllocTracked(g, sizeof(TimedObjectDefinition)));
    if (!d) return;  // reported by the allocator; the element is ignored
    ConstructTimedObjectDefinition(g, d, DefinitionNodePtr());
    table->definitions[count] = d;
    table->count = count + 1;
    // Routes the events that follow to the new definition; without this its attributes and tracks
    // would not reach it.
    table->cursor = DefinitionNodePtr(d.address());
}
TITLE_FUNCTION_SYNTHETIC(BeginTimedObjectElement);

void EndTimedObjectElement(Guest& g) { effects::ForwardElementEnd(g, kCursorWord); }
TITLE_FUNCTION_SYNTHETIC(EndTimedObjectElement);

void DestroyTimedObjectHandler(Guest& g, GuestPtr<XmlHandler> handler, uint32_t flags) {
    XmlHandlerDelete(g, handler, flags);
}
TITLE_FUNCTION_SYNTHETIC(DestroyTimedObjectHandler);

void OnTimedObjectElement(Guest& g, GuestPtr<XmlHandler>, GuestPtr<char> name) {
    BeginTimedObjectElement(g, name);
}
TITLE_FUNCTION_SYNTHETIC(OnTimedObjectElement);

void OnTimedObjectAttribute(Guest& g, GuestPtr<XmlHandler>, GuestPtr<char> name, GuestPtr<char> value) {
    effects::ForwardAttribute(g, kCursorWord, name, value);
}
TITLE_FUNCTION_SYNTHETIC(OnTimedObjectAttribute);

void OnTimedObjectText(Guest& g, GuestPtr<XmlHandler>, GuestPtr<char> text) {
    effects::ForwardText(g, kCursorWord, text);
}
TITLE_FUNCTION_SYNTHETIC(OnTimedObjectText);

void OnTimedObjectEnd(Guest& g, GuestPtr<XmlHandler>) { EndTimedObjectElement(g); }
TITLE_FUNCTION_SYNTHETIC(OnTimedObjectEnd);

void ParseTimedObjectArray(Guest& g, GuestPtr<char> path) {
    const auto table = TheTimedObjectArray();
    // The old pointers are dropped, not freed, so a filled table has to go through
    // DestroyTimedObjectArray before it is parsed again.
    table->count = 0;
    for (auto& d : table->definitions) d = TimedObjectDefinitionPtr();

    // Two adjacent guest words receive the load's results: the size at offset 0 and the data
    // address at offset 4.
    StackBuffer out(g, 8);
    const auto size = out.As<be<uint32_t>>();
    const auto data = GuestPtr<be<uint32_t>>(out.address() + 4);
    // The reader works on a terminated text: with the terminator, reading
    // stops at the end of the data even when the first element never closes.
    if (LoadFile(g, path, size, data, 1, GuestPtr<TitleHeap>(), GuestPtr<uint8_t>(), 1, 0) == kLoadOk) {
        table->cursor = DefinitionNodePtr();
        StackBuffer reader_memory(g, sizeof(XmlReader));
        const auto reader = reader_memory.As<XmlReader>();
        // A handler whose allocation failed (reported there) stays null, and the
        // reader drops its events.
        const GuestPtr<XmlHandler> end = NewXmlHandler(g, kTimedObjectEndHandlerVtable);
        const GuestPtr<XmlHandler> text = NewXmlHandler(g, kTimedObjectTextHandlerVtable);
        const GuestPtr<XmlHandler> attribute = NewXmlHandler(g, kTimedObjectAttributeHandlerVtable);
        const GuestPtr<XmlHandler> element = NewXmlHandler(g, kTimedObjectElementHandlerVtable);
        // The handlers have to be in place before XmlReadFile runs, since the reader delivers its
        // events through them.
        reader->start = element;
        reader->attribute = attribute;
        reader->text = text;
        reader->end = end;
        reader->position = GuestPtr<char>();
        XmlReadFile(g, reader, GuestPtr<char>(uint32_t(*data)), *size, path);
        // The text is freed once reading has finished, as the reader was given this buffer itself.
        FreeTracked(g, *data);
        ReleaseFourObjects(g, GuestPtr<be<uint32_t>>(reader.address()));
        // A definition left open by a file cut short receives no more events.
        table->cursor = DefinitionNodePtr();
    }
    // This part also runs after a failed load; the count is then still 0 and the loop does
    // nothing.
    const int32_t count = table->count;
    for (int32_t i = 0; i < count; ++i) ComputeLength(g, table->definitions[i]);
}
TITLE_FUNCTION_SYNTHETIC(ParseTimedObjectArray);

// A linear search comparing exact bytes, so case matters and the earlier of two equal names wins.
// The -1 for an unknown or null name can go straight to CreateTimedObject, which answers it with
// null.
int32_t FindTimedObjectDefinition(Guest&, GuestPtr<char> name) {
    if (!name) return -1;
    const auto table = TheTimedObjectArray();
    const int32_t count = table->count;
    for (int32_t i = 0; i < count; ++i) {
        const TimedObjectDefinitionPtr d = table->definitions[i];
        if (d && std::strcmp(d->name.chars.get(), name.get()) == 0) return i;
    }
    return -1;
}
TITLE_FUNCTION_SYNTHETIC(FindTimedObjectDefinition);

TimedObjectDefinitionPtr GetTimedObjectDefinition(Guest& g, int32_t index) {
    const auto table = TheTimedObjectArray();
    // Only entries in use are read: an index kept from another table, or a
    // stale one, would otherwise read past the table.
    if (index < 0 || index >= int32_t(table->count)) {
        AssertMsg(g, 0, kTimedObjectIndexMessage, index);
        return TimedObjectDefinitionPtr();
    }
    const TimedObjectDefinitionPtr d = table->definitions[index];
    // A null entry within the used range is reported too, and null is still returned, so callers
    // need to test the result.
    AssertMsg(g, d ? 1 : 0, kTimedObjectEntryMissingMessage, index);
    return d;
}
TITLE_FUNCTION_SYNTHETIC(GetTimedObjectDefinition);

// Live timed objects point to definitions without owning them, and DeleteTimedObject still reads
// the definition, so those objects must be gone before this runs. A second call finds a count of 0
// and does nothing.
void DestroyTimedObjectArray(Guest& g) {
    const auto table = TheTimedObjectArray();
    const int32_t count = table->count;
    for (int32_t i = 0; i < count; ++i) {
        if (const TimedObjectDefinitionPtr d = table->definitions[i]) {
            effects::DeleteDefinitionNode(g, DefinitionNodePtr(d.address()));
            table->definitions[i] = TimedObjectDefinitionPtr();
        }
    }
    table->count = 0;
}
TITLE_FUNCTION_SYNTHETIC(DestroyTimedObjectArray);

namespace {

using data_origin::C;

// After the handlers' registrations: the virtual tables hold their entries.
const TitleDatum kTimedObjectHandlerData[] = {
    DatumU32("timed-object end handler vtable: delete", kTimedObjectEndHandlerVtable,
             GuestAddressOf<&DestroyTimedObjectHandler>(), C),
    DatumU32("timed-object end handler vtable: handle", kTimedObjectEndHandlerVtable + 4,
             GuestAddressOf<&OnTimedObjectEnd>(), C),
    DatumU32("timed-object text handler vtable: delete", kTimedObjectTextHandlerVtable,
             GuestAddressOf<&DestroyTimedObjectHandler>(), C),
    DatumU32("timed-object text handler vtable: handle", kTimedObjectTextHandlerVtable + 4,
             GuestAddressOf<&OnTimedObjectText>(), C),
    DatumU32("timed-object attribute handler vtable: delete", kTimedObjectAttributeHandlerVtable,
             GuestAddressOf<&DestroyTimedObjectHandler>(), C),
    DatumU32("timed-object attribute handler vtable: handle", kTimedObjectAttributeHandlerVtable + 4,
             GuestAddressOf<&OnTimedObjectAttribute>(), C),
    DatumU32("timed-object element handler vtable: delete", kTimedObjectElementHandlerVtable,
             GuestAddressOf<&DestroyTimedObjectHandler>(), C),
    DatumU32("timed-object element handler vtable: handle", kTimedObjectElementHandlerVtable + 4,
             GuestAddressOf<&OnTimedObjectElement>(), C),
};
// Each of the four classes takes two words: the shared delete at offset 0 and its own handler at
// offset 4. The handlers differ in their arguments (a name, a name and a value, a text, or nothing
// more), so an entry must stay with the vtable of its own event.
TITLE_DATA_TABLE(kTimedObjectHandlerData);

}  // namespace

}  // namespace title
