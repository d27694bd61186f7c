/*
 * Reads an XML list of resources and registers each one with the resource registry. The three
 * handlers share a single entry owned by the caller: a start tag resets it and sets its kind,
 * attributes fill in the path and flags, and the end tag registers it. A kind of -1 means there is
 * nothing to register. A path with a pair of markers around a number stands for a numbered series
 * and is expanded into one registration per number.
 */
#include "generated/default/effects/resource_list.h"

#include <cstddef>
#include <cstring>
#include <string>

#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/core/file_load.h"
#include "generated/default/core/number_parse.h"
#include "generated/default/core/system_services.h"
#include "generated/default/effects/layout_data.h"
#include "generated/default/effects/layout_node.h"
#include "generated/default/match/release_objects.h"
#include "generated/default/sdk/crt/crt_format.h"
#include "generated/default/sdk/crt/crt_string.h"
#include "generated/default/title_data.h"
#include "generated/default/ui/front_end_lock.h"
#include "generated/default/users/resource_registry.h"
#include "runtime/memory/guest_text.h"

namespace title {

using namespace effects_data;

namespace {

// One byte of the path field is kept for the terminator.
constexpr uint32_t kResourceNameLimit = kResourceListPathSize - 1;
constexpr uint32_t kSeriesNumberSize = 32;

uint32_t PathAddress(ResourceListEntryPtr entry) {
    return entry.address() + uint32_t(offsetof(ResourceListEntry, path));
}

// Returns null when the allocation fails. The base member has to stay at the start of the struct,
// because the reader gets this same address as a plain XmlHandler.
GuestPtr<XmlHandler> NewResourceListHandler(Guest& g, uint32_t vtable, ResourceListEntryPtr entry) {
    const ResourceListHandlerPtr handler(AllocTracked(g, sizeof(ResourceListHandler)));
    if (handler) {
        handler->base.vtable = vtable;
        handler->target = entry;
    }
    return GuestPtr<XmlHandler>(handler.address());
}

// Kinds other than these four register nothing. Kind 4 alone passes on altKind, as an extra
// argument ahead of the last two.
void RegisterResourceName(Guest& g, ResourceListEntryPtr entry, GuestPtr<char> name) {
    const uint32_t keep = entry->keepLoaded;
    switch (int32_t(entry->kind)) {
        case 1:
            CallGuest(g, GuestAddressOf<&AddResourceKind1>(), name.address(), keep, 0u, 4u);
            break;
        case 2:
            CallGuest<uint32_t>(g, GuestAddressOf<&AddResourceKind2>(), name.address(), keep, 0u, 5u);
            break;
        case 4:
            CallGuest(g, GuestAddressOf<&AddResourceKind4>(), name.address(), keep, uint32_t(entry->altKind),
                      0u, 6u);
            break;
        case 7:
            CallGuest(g, GuestAddressOf<&AddResourceKind7>(), name.address(), keep, 0u, 5u);
            break;
        default:
            break;
    }
}

// Registers the names prefix + number + suffix for first..last. The number
// alone goes through the title's format, so nothing of the file's path is
// ever read as a format.
void RegisterSeries(Guest& g, ResourceListEntryPtr entry, const std::string& prefix,
                    const std::string& suffix, int64_t first, int64_t last) {
    // The count includes both ends, so with a limit of 100 a series from 1 to 250 is cut to 1 to
    // 100. The 64-bit arithmetic keeps the sum from overflowing. A last number below the first
    // registers nothing.
    if (last - first + 1 > kResourceListSeriesLimit) {
        AssertMsg(g, 0, kResourceListSeriesTooLongFormat, PathAddress(entry), kResourceListSeriesLimit);
        last = first + kResourceListSeriesLimit - 1;
    }
    StackBuffer number(g, kSeriesNumberSize);
    StackBuffer name(g, kResourceListPathSize);
    for (int64_t i = first; i <= last; ++i) {
        crt::Snprintf(g, number.address(), kSeriesNumberSize, LayoutKeyword(kResourceListNumberFormat),
                      int32_t(i));
        const std::string digits = tern::memory::ReadGuestString(number.address(), kSeriesNumberSize - 1);
        const std::string joined = prefix + digits + suffix;
        // Checked before the name is written to the guest buffer, which has the same size as the
        // path field.
        if (joined.size() > kResourceNameLimit) {
            // Cut short it would name another resource; later numbers are no shorter.
            AssertMsg(g, 0, kResourceListNameTooLongFormat, PathAddress(entry));
            return;
        }
        tern::memory::WriteGuestString(name.address(), joined, kResourceListPathSize);
        RegisterResourceName(g, entry, name.As<char>());
    }
}

}  // namespace

// Starts each element from a fresh state, so nothing carries over from the one before: no path,
// keepLoaded on, and a kind of -1 until the tag is recognised. The root and unknown tags keep -1,
// so their end tags register nothing.
void OnResourceListElement(Guest& g, ResourceListHandlerPtr handler, GuestPtr<char> name) {
    const ResourceListEntryPtr entry = handler->target;
    entry->path[0] = 0;
    entry->keepLoaded = 1;
    entry->kind = -1;
    if (IsLayoutKeyword(name, kResourceListKeywordRoot)) return;
    if (IsLayoutKeyword(name, kResourceListKeywordModel)) {
        entry->kind = 7;
    } else if (IsLayoutKeyword(name, kLayoutKeywordImage)) {
        entry->kind = 1;
    } else if (IsLayoutKeyword(name, kLayoutKeywordFont)) {
        entry->kind = 2;
    } else if (IsLayoutKeyword(name, kResourceListKeywordKind4)) {
        entry->kind = 4;
        // Reset here alone, because no other kind reads it.
        entry->altKind = 0;
    } else {
        Assert(g, 0);
    }
}
TITLE_FUNCTION_SYNTHETIC(OnResourceListElement);

void OnResourceListAttribute(Guest& g, ResourceListHandlerPtr handler, GuestPtr<char> name,
                             GuestPtr<char> value) {
    const ResourceListEntryPtr entry = handler->target;
    if (IsLayoutKeyword(name, kLayoutKeywordPath)) {
        // A missing value counts as an empty path.
        const size_t length = value ? std::strlen(value.get()) : 0;
        if (length > kResourceNameLimit) {
            // Cut short it would name another resource: the element registers nothing.
            AssertMsg(g, 0, kResourceListNameTooLongFormat, value.address());
            entry->path[0] = 0;
            // Attributes do not set the kind again, so the element stays dropped whatever follows.
            entry->kind = -1;
            return;
        }
        tern::memory::WriteGuestString(PathAddress(entry), std::string_view(value.get(), length),
                                       kResourceListPathSize);
    } else if (IsLayoutKeyword(name, kLayoutKeywordKeep)) {
        // Overrides the default of 1 set at the start tag. Attribute names not handled here are
        // ignored.
        entry->keepLoaded = uint8_t(ParseBool(g, value));
    } else if (IsLayoutKeyword(name, kResourceListKeywordAltKind)) {
        entry->altKind = uint8_t(ParseBool(g, value));
    }
}
TITLE_FUNCTION_SYNTHETIC(OnResourceListAttribute);

void OnResourceListEnd(Guest& g, ResourceListHandlerPtr handler) {
    RegisterResourceListEntry(g, handler->target);
}
TITLE_FUNCTION_SYNTHETIC(OnResourceListEnd);

void RegisterResourceListEntry(Guest& g, ResourceListEntryPtr entry) {
    // Once quitting is requested, the rest of the list is still read but registers nothing.
    if (CallGuest<uint8_t>(g, GuestAddressOf<&IsQuitRequested>()) != 0) return;
    if (int32_t(entry->kind) == -1) return;
    // The length is bounded by the field size, so the copy stays inside the field even without a
    // terminator.
    const std::string path(entry->path, strnlen(entry->path, kResourceListPathSize));
    // Only the first character of the keyword serves as the marker; an empty keyword turns series
    // off and paths are registered as written.
    const char marker = *GuestPtr<char>(LayoutKeyword(kResourceListSeriesMarker)).get();
    const size_t p = marker != 0 ? path.find(marker) : std::string::npos;
    if (p == std::string::npos) {
        RegisterResourceName(g, entry, GuestPtr<char>(PathAddress(entry)));
    } else {
        const size_t q = path.find(marker, p + 1);
        if (q == std::string::npos) {
            // A single marker is reported and the element registers nothing, not even the path as
            // it stands.
            AssertMsg(g, 0, kResourceListSeriesFormat, PathAddress(entry));
        } else {
            const uint32_t number = PathAddress(entry) + uint32_t(p) + 1;
            // A leading zero makes the series start at 0 instead of 1 and is then skipped. Writing
            // * for the marker, "img*12*.dds" runs from 1 to 12 and "img*03*.dds" from 0 to 3,
            // while "img*0*.dds" yields the single number 0. The conversion stops at the second
            // marker, so the digits need not be cut out first.
            const bool from_zero = path[p + 1] == '0';
            const int64_t first = from_zero ? 0 : 1;
            const int64_t last = crt::Atol(from_zero ? number + 1 : number);
            RegisterSeries(g, entry, path.substr(0, p), path.substr(q + 1), first, last);
        }
    }
    // Marks the entry as used up. The enclosing root shares it, so without this the root's end tag
    // would register the last child a second time.
    entry->kind = -1;
}
TITLE_FUNCTION_SYNTHETIC(RegisterResourceListEntry);

// On a failed load it reports and returns with the entry untouched. The entry has to outlive the
// call to XmlReadFile, as all three handlers point at it.
void LoadResourceList(Guest& g, ResourceListEntryPtr entry, GuestPtr<char> path) {
    StackBuffer out(g, 8);
    const auto size = out.As<be<uint32_t>>();
    const auto data = GuestPtr<be<uint32_t>>(out.address() + 4);
    const int32_t loaded = LoadFile(g, path, size, data, 1, GuestPtr<TitleHeap>(), GuestPtr<uint8_t>(), 1, 0);
    Assert(g, loaded == kLoadOk ? 1 : 0);
    if (loaded != kLoadOk) return;
    // Set before reading, so an end tag that comes before any recognised element registers
    // nothing.
    entry->kind = -1;

    StackBuffer reader_memory(g, sizeof(XmlReader));
    const auto reader = reader_memory.As<XmlReader>();
    // A handler whose allocation failed (reported there) stays null, and the
    // reader drops its events.
    const GuestPtr<XmlHandler> end = NewResourceListHandler(g, kResourceListEndHandlerVtable, entry);
    const GuestPtr<XmlHandler> attribute =
        NewResourceListHandler(g, kResourceListAttributeHandlerVtable, entry);
    const GuestPtr<XmlHandler> element = NewResourceListHandler(g, kResourceListElementHandlerVtable, entry);
    reader->start = element;
    reader->attribute = attribute;
    reader->text = GuestPtr<XmlHandler>();
    reader->end = end;
    reader->position = GuestPtr<char>();
    {
        // The inner block ends the marker as soon as reading is done, before the text and the
        // handlers are released.
        ScopedFrameworkLoadMarker marker(g);
        XmlReadFile(g, reader, GuestPtr<char>(uint32_t(*data)), *size, path);
    }
    FreeTracked(g, *data);
    ReleaseFourObjects(g, GuestPtr<be<uint32_t>>(reader.address()));
}
TITLE_FUNCTION_SYNTHETIC(LoadResourceList);

// One delete function serves all three handler kinds. It passes on just the handler; the entry it
// points at belongs to the caller and is not touched.
void DestroyResourceListHandler(Guest& g, GuestPtr<XmlHandler> handler, uint32_t flags) {
    XmlHandlerDelete(g, handler, flags);
}
TITLE_FUNCTION_SYNTHETIC(DestroyResourceListHandler);

namespace {

using data_origin::C;

// After the registrations above: the virtual tables hold their entries.
const TitleDatum kResourceListVtableData[] = {
    DatumU32("resource-list element handler vtable: delete", kResourceListElementHandlerVtable,
             GuestAddressOf<&DestroyResourceListHandler>(), C),
    DatumU32("resource-list element handler vtable: handle", kResourceListElementHandlerVtable + 4,
             GuestAddressOf<&OnResourceListElement>(), C),
    DatumU32("resource-list attribute handler vtable: delete", kResourceListAttributeHandlerVtable,
             GuestAddressOf<&DestroyResourceListHandler>(), C),
    DatumU32("resource-list attribute handler vtable: handle", kResourceListAttributeHandlerVtable + 4,
             GuestAddressOf<&OnResourceListAttribute>(), C),
    DatumU32("resource-list end handler vtable: delete", kResourceListEndHandlerVtable,
             GuestAddressOf<&DestroyResourceListHandler>(), C),
    DatumU32("resource-list end handler vtable: handle", kResourceListEndHandlerVtable + 4,
             GuestAddressOf<&OnResourceListEnd>(), C),
};
// In each of the three tables the first word is the delete entry and the word at +4 the event
// entry. The event entry alone differs between them, and it decides which callback a handler runs.
TITLE_DATA_TABLE(kResourceListVtableData);

}  // namespace

}  // namespace title
