/*
 * Fills a table of key and text pairs from an XML document and looks values up by key.
 * LoadTextTable reads the file and ParseTextTable runs the XML reader over it with handlers that
 * the reader calls back. The handlers share no object of their own; they work together through the
 * table's globals, where the element handler sets the current index and the text handler stores to
 * that entry. Lookups scan the entries in the order they were added, up to the stored count.
 */
#include "generated/default/core/text_table.h"

#include <cstring>

#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/core/file_load.h"
#include "generated/default/core/math_data.h"
#include "generated/default/core/xml_reader.h"
#include "generated/default/match/release_objects.h"
#include "generated/default/title_data.h"

namespace title {

namespace {

GuestPtr<GuestPtr<TextTableEntry>> Entries() { return GuestPtr<GuestPtr<TextTableEntry>>(kTextTableEntries); }
int32_t Count() { return int32_t(Load32(kTextTableCount)); }

// Index of the entry whose key is `name`, or -1.
int32_t FindEntry(const char* name) {
    for (int32_t i = 0; i < Count(); ++i) {
        if (std::strcmp(Entries()[uint32_t(i)]->key, name) == 0) return i;
    }
    return -1;
}

}  // namespace

GuestPtr<TextTableEntry> ConstructTextTableEntry(Guest& g, GuestPtr<TextTableEntry> entry,
                                                 GuestPtr<char> key) {
    // The key bytes and the length are cleared first, so a null or empty key leaves a valid entry
    // with an empty key.
    std::memset(entry->key, 0, sizeof(entry->key));
    entry->key_length = 0;
    SetGameStringEmpty(entry.At(&TextTableEntry::value));
    if (key && key[0] != '\0') {
        uint32_t n = uint32_t(std::strlen(key.get()));
        // The array holds 64 bytes with the NUL, so a key of 70 characters is reported and cut to
        // 63, with the NUL at index 63.
        if (n >= kTextTableKeySize) {
            AssertMsgValue(g, 0, data::kTextTableLongKeyMessage, key.address());
            n = kTextTableKeySize - 1;
        }
        std::memcpy(entry->key, key.get(), n);
        entry->key[n] = '\0';
        entry->key_length = int32_t(n);
    }
    return entry;
}

// The reader's handlers. Element text goes to the entry at the current index;
// -1 there means no entry takes it.

void OnTextTableElement(Guest& g, GuestPtr<XmlHandler>, GuestPtr<char> name) {
    // The root is known by its name, not by its nesting, and it leaves the current index as it
    // was.
    if (std::strcmp(name.get(), reinterpret_cast<const char*>(GuestToHost(data::kTextTableRootKeyword))) ==
        0) {
        return;  // the root makes no entry
    }
    // A key already present is selected again, so its text goes to the old entry and no second one
    // is made.
    const int32_t existing = FindEntry(name.get());
    if (existing >= 0) {
        Store32(kTextTableCurrent, uint32_t(existing));
        return;
    }
    const int32_t count = Count();
    // Valid indexes run from 0 to 255: a count of 255 still has room, 256 has none.
    const bool room = count >= 0 && count < kTextTableCapacity;
    AssertMsg(g, room, data::kTextTableFullMessage, name.address());
    // No room gives a null entry without allocating, so the check below covers a full table and a
    // failed allocation alike.
    GuestPtr<TextTableEntry> entry(room ? AllocTracked(g, sizeof(TextTableEntry)) : 0);
    if (!entry) {
        // A full table keeps its 256 entries; this key and its text are dropped.
        Store32(kTextTableCurrent, uint32_t(-1));
        return;
    }
    ConstructTextTableEntry(g, entry, name);
    // The old count is the new entry's index: with 3 entries the new one goes to index 3 and the
    // count becomes 4. The count is raised last, after the slot is filled, because the scans read
    // every slot below it.
    Store32(kTextTableCurrent, uint32_t(count));
    Entries()[uint32_t(count)] = entry.address();
    Store32(kTextTableCount, uint32_t(count + 1));
}
TITLE_FUNCTION_SYNTHETIC(OnTextTableElement);

// An attribute is reported and its value ignored; the table does not change.
void OnTextTableAttribute(Guest& g, GuestPtr<XmlHandler>, GuestPtr<char> name, GuestPtr<char>) {
    AssertMsg(g, 0, data::kTextTableAttributeMessage, name.address());
}
TITLE_FUNCTION_SYNTHETIC(OnTextTableAttribute);

void OnTextTableText(Guest& g, GuestPtr<XmlHandler>, GuestPtr<char> text) {
    const int32_t current = int32_t(Load32(kTextTableCurrent));
    // Text before the first entry exists, or for a dropped key, is not stored.
    if (current < 0 || current >= Count()) return;
    auto entry = Entries()[uint32_t(current)];
    AssignStringChars(g, entry.At(&TextTableEntry::value), text, -1);
}
TITLE_FUNCTION_SYNTHETIC(OnTextTableText);

namespace {
// The three handlers differ in their handle slot at +4 and share one delete function.
const TitleDatum kTextTableHandlerData[] = {
    DatumU32("text table element handler vtable: delete", data::kTextTableElementVtable,
             GuestAddressOf<&XmlHandlerDelete>(), DataOrigin::Chosen),
    DatumU32("text table element handler vtable: handle", data::kTextTableElementVtable + 4,
             GuestAddressOf<&OnTextTableElement>(), DataOrigin::Chosen),
    DatumU32("text table attribute handler vtable: delete", data::kTextTableAttributeVtable,
             GuestAddressOf<&XmlHandlerDelete>(), DataOrigin::Chosen),
    DatumU32("text table attribute handler vtable: handle", data::kTextTableAttributeVtable + 4,
             GuestAddressOf<&OnTextTableAttribute>(), DataOrigin::Chosen),
    DatumU32("text table text handler vtable: delete", data::kTextTableTextVtable,
             GuestAddressOf<&XmlHandlerDelete>(), DataOrigin::Chosen),
    DatumU32("text table text handler vtable: handle", data::kTextTableTextVtable + 4,
             GuestAddressOf<&OnTextTableText>(), DataOrigin::Chosen),
};
TITLE_DATA_TABLE(kTextTableHandlerData);

}  // namespace

// The text stays the caller's and is not freed here. Entries from earlier calls are kept, since
// the count is not reset.
void ParseTextTable(Guest& g, GuestPtr<char> text, uint32_t size, GuestPtr<char> path) {
    Store32(kTextTableCurrent, 0);
    StackBuffer frame(g, sizeof(XmlReader));
    auto reader = frame.As<XmlReader>();
    reader->start = NewXmlHandler(g, data::kTextTableElementVtable);
    reader->attribute = NewXmlHandler(g, data::kTextTableAttributeVtable);
    reader->text = NewXmlHandler(g, data::kTextTableTextVtable);
    // An element's end needs no work from the table; the next element start moves the current
    // index.
    reader->end = NewXmlIgnoreHandler(g);
    reader->position = 0u;
    if (path)
        XmlReadFile(g, reader, text, size, path);
    else
        XmlReadNext(g, reader, text, size);
    // The reader itself lies in the stack buffer, but its handlers were created separately and
    // have to be released. The call takes the reader's address as a row of words, so the four
    // handler pointers must stay at its front.
    ReleaseFourObjects(g, GuestPtr<be<uint32_t>>(reader.address()));
}

void LoadTextTable(Guest& g, GuestPtr<char> path, uint32_t report) {
    // Two guest words: the size at +0 and the address of the loaded data at +4.
    StackBuffer out(g, 8);
    auto size = out.As<be<uint32_t>>();
    auto data = size + 1;
    // When loading fails, nothing is parsed and the table stays as it was.
    if (LoadFile(g, path, size, data, 1, nullptr, nullptr, report, 0) != kLoadOk) return;
    ParseTextTable(g, GuestPtr<char>(uint32_t(*data)), *size, path);
    // The loaded document is needed until the parse returns, so it is freed after that and not
    // before.
    FreeTracked(g, *data);
}
TITLE_FUNCTION_SYNTHETIC(LoadTextTable);

// The key must not be null, because strcmp reads it. The result is the address of the entry's own
// characters, not a copy, so the caller must not free it. A present key with an empty value gives
// 0, the same as a missing key.
uint32_t FindTextTableString(Guest&, GuestPtr<char> key) {
    for (int32_t i = 0; i < Count(); ++i) {
        auto entry = Entries()[uint32_t(i)];
        if (std::strcmp(key.get(), entry->key) == 0) {
            return entry->value.length != 0u ? entry->value.chars.address() : 0;
        }
    }
    return 0;
}
TITLE_FUNCTION(0x8211bc48, FindTextTableString);

}  // namespace title
