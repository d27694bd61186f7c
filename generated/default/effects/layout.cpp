/*
 * Builds a layout from an XML file: image references, font references and screens, each list
 * bounded by a fixed capacity. LoadLayoutFile reads the file through event handlers that work on
 * one global cursor, the node now open. An element start is offered to that node first, and if it
 * is not taken there the layout makes a top-level entry; attributes and element ends go to the
 * cursor alone. Since the cursor is a single word in guest memory, two loads must not overlap.
 * Deleting a resource reference releases its resource unless it was marked to stay loaded.
 */
#include "generated/default/effects/layout.h"

#include <cstring>

#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/core/file_load.h"
#include "generated/default/core/number_parse.h"
#include "generated/default/effects/layout_data.h"
#include "generated/default/match/release_objects.h"
#include "generated/default/title_data.h"
#include "generated/default/ui/front_end_lock.h"
#include "generated/default/users/resource_registry.h"

namespace title {

using namespace effects_data;
using effects::DefinitionNodePtr;

namespace {

// Appends a new reference of `kind` to an array of `capacity`; a full array
// refuses the element after a report, so the count never passes the capacity.
LayoutResourceRefPtr AppendLayoutResourceRef(Guest& g, be<int32_t>& count, LayoutResourceRefPtr* refs,
                                             int32_t capacity, int32_t kind, uint32_t keyword) {
    const int32_t i = count;
    if (i < 0 || i >= capacity) {
        AssertMsg(g, 0, kLayoutFullFormat, LayoutKeyword(keyword), capacity);
        return LayoutResourceRefPtr();
    }
    const LayoutResourceRefPtr ref(AllocTracked(g, sizeof(LayoutResourceRef)));
    if (ref) {
        ref->node.vtable = kLayoutResourceRefVtable;
        ref->node.parent = DefinitionNodePtr();
        // With no resource set, a reference that never receives a path has nothing to release when
        // it is deleted.
        ref->resource = 0;
        ref->keepLoaded = 0;
        ref->kind = kind;
    }
    // A failed allocation is stored and counted as null, so code that walks the array can meet
    // null entries.
    refs[i] = ref;
    count = i + 1;
    return ref;
}

// The loop is bounded by the capacity as well as the count, so a count that is too large cannot
// lead outside the array.
template <class T>
void DestroyLayoutEntries(Guest& g, int32_t count, const GuestPtr<T>* entries, int32_t capacity) {
    for (int32_t i = 0; i < count && i < capacity; ++i) {
        effects::DeleteDefinitionNode(g, DefinitionNodePtr(entries[i].address()));
    }
}

}  // namespace

// Null between loads, because LoadLayoutFile clears the cursor before it starts and again after
// reading.
DefinitionNodePtr CurrentLayoutNode() { return DefinitionNodePtr(Load32(kCurrentLayoutNode)); }

LayoutResourceRefPtr AddLayoutImageRef(Guest& g, LayoutPtr layout) {
    // The kind stored here, 1 for an image and 2 for a font, later selects the resource functions
    // in SetResourceRefAttribute.
    return AppendLayoutResourceRef(g, layout->imageRefCount, layout->imageRefs, kMaxLayoutImageRefs, 1,
                                   kLayoutKeywordImage);
}
TITLE_FUNCTION_SYNTHETIC(AddLayoutImageRef);

LayoutResourceRefPtr AddLayoutFontRef(Guest& g, LayoutPtr layout) {
    return AppendLayoutResourceRef(g, layout->fontRefCount, layout->fontRefs, kMaxLayoutFontRefs, 2,
                                   kLayoutKeywordFont);
}
TITLE_FUNCTION_SYNTHETIC(AddLayoutFontRef);

// Keeps the same rules as the resource references: a full array reports and gives null, while a
// failed allocation still takes a slot. The null parent makes the screen a top-level node.
LayoutNodePtr AddLayoutScreen(Guest& g, LayoutPtr layout) {
    const int32_t i = layout->screenCount;
    if (i < 0 || i >= kMaxLayoutScreens) {
        AssertMsg(g, 0, kLayoutFullFormat, LayoutKeyword(kLayoutKeywordScreen), kMaxLayoutScreens);
        return LayoutNodePtr();
    }
    LayoutNodePtr screen(AllocTracked(g, sizeof(LayoutNode)));
    if (screen) ConstructLayoutNode(g, screen, DefinitionNodePtr());
    layout->screens[i] = screen;
    layout->screenCount = i + 1;
    return screen;
}
TITLE_FUNCTION_SYNTHETIC(AddLayoutScreen);

// For a path, the add comes before the find so that the lookup can see what was just added, and
// the reference keeps the result for its release. A kind other than 1 or 2, or an unknown
// attribute name, raises an assertion and leaves the reference as it was.
void SetResourceRefAttribute(Guest& g, LayoutResourceRefPtr ref, GuestPtr<char> name, GuestPtr<char> value) {
    if (IsLayoutKeyword(name, kLayoutKeywordPath)) {
        const int32_t kind = ref->kind;
        if (kind == 2) {
            CallGuest<uint32_t>(g, GuestAddressOf<&AddResourceKind2>(), value.address(), 1u, 0u, 5u);
            ref->resource = CallGuest<uint32_t>(g, GuestAddressOf<&FindResourceKind2>(), value.address());
        } else if (kind == 1) {
            CallGuest(g, GuestAddressOf<&AddResourceKind1>(), value.address(), 1u, 0u, 4u);
            ref->resource = CallGuest<uint32_t>(g, GuestAddressOf<&FindResourceKind1>(), value.address());
        } else {
            Assert(g, 0);
        }
    } else if (IsLayoutKeyword(name, kLayoutKeywordKeep)) {
        ref->keepLoaded = uint8_t(ParseBool(g, value));
    } else {
        Assert(g, 0);
    }
}
TITLE_FUNCTION_SYNTHETIC(SetResourceRefAttribute);

void DestroyResourceRefBody(Guest& g, LayoutResourceRefPtr ref) {
    // The keep flag is tested at deletion and not while the path is handled, so the two attributes
    // may come in either order in the file.
    if (ref->keepLoaded == 0 && ref->resource != 0) {
        CallGuest(g, GuestAddressOf<&ReleaseResourceObject>(), uint32_t(ref->resource));
    }
}
TITLE_FUNCTION_SYNTHETIC(DestroyResourceRefBody);

LayoutResourceRefPtr DestroyResourceRef(Guest& g, LayoutResourceRefPtr ref, uint32_t flags) {
    // The body must run first, because it reads fields in storage that the base part may free.
    // After that the returned pointer may be no more than an address.
    DestroyResourceRefBody(g, ref);
    effects::DestroyDefinitionNode(g, DefinitionNodePtr(ref.address()), flags);
    return ref;
}
TITLE_FUNCTION_SYNTHETIC(DestroyResourceRef);

// When the open node does not take the element, the layout makes the entry and the cursor moves to
// it. For an image inside a root of another name, the root leaves the cursor null, the image start
// then reaches the image branch, and the attributes that follow go to the new reference. An entry
// that was refused or could not be allocated leaves the cursor null too.
void OnLayoutElement(Guest& g, GuestPtr<LayoutElementHandler> handler, GuestPtr<char> name) {
    if (effects::ForwardElementStart(g, kCurrentLayoutNode, name)) return;
    const LayoutPtr layout = handler->target;
    uint32_t node = 0;
    if (IsLayoutKeyword(name, kLayoutKeywordImage)) {
        node = AddLayoutImageRef(g, layout).address();
    } else if (IsLayoutKeyword(name, kLayoutKeywordFont)) {
        node = AddLayoutFontRef(g, layout).address();
    } else if (IsLayoutKeyword(name, kLayoutKeywordScreen)) {
        node = AddLayoutScreen(g, layout).address();
    }
    // Any other name (the root among them) leaves the cursor null: its
    // children read as top-level elements.
    Store32(kCurrentLayoutNode, node);
}
TITLE_FUNCTION_SYNTHETIC(OnLayoutElement);

void OnLayoutAttribute(Guest& g, GuestPtr<XmlHandler>, GuestPtr<char> name, GuestPtr<char> value) {
    effects::ForwardAttribute(g, kCurrentLayoutNode, name, value);
}
TITLE_FUNCTION_SYNTHETIC(OnLayoutAttribute);

void OnLayoutEnd(Guest& g, GuestPtr<XmlHandler>) { effects::ForwardElementEnd(g, kCurrentLayoutNode); }
TITLE_FUNCTION_SYNTHETIC(OnLayoutEnd);

LayoutPtr LoadLayoutFile(Guest& g, LayoutPtr layout, GuestPtr<char> path) {
    // Zeroed first, so that the layout is empty and valid even when the load fails. Nothing is
    // deleted here: a layout that already holds entries must go through DestroyLayoutContents
    // beforehand, or they are lost.
    layout->imageRefCount = 0;
    layout->fontRefCount = 0;
    layout->screenCount = 0;
    Store32(kCurrentLayoutNode, 0);

    // Holds two outputs: the size in the first word and the address of the loaded data in the
    // second.
    StackBuffer out(g, 8);
    const auto size = out.As<be<uint32_t>>();
    const auto data = GuestPtr<be<uint32_t>>(out.address() + 4);
    const int32_t loaded = LoadFile(g, path, size, data, 1, GuestPtr<TitleHeap>(), GuestPtr<uint8_t>(), 1, 0);
    Assert(g, loaded == kLoadOk ? 1 : 0);
    if (loaded != kLoadOk) return layout;

    StackBuffer reader_memory(g, sizeof(XmlReader));
    const auto reader = reader_memory.As<XmlReader>();
    // A handler whose allocation failed (reported there) stays null, and the
    // reader drops its events.
    const GuestPtr<XmlHandler> end = NewXmlHandler(g, kLayoutEndHandlerVtable);
    const GuestPtr<XmlHandler> text = NewXmlIgnoreHandler(g);
    const GuestPtr<XmlHandler> attribute = NewXmlHandler(g, kLayoutAttributeHandlerVtable);
    const GuestPtr<LayoutElementHandler> element(AllocTracked(g, sizeof(LayoutElementHandler)));
    if (element) {
        element->base.vtable = kLayoutElementHandlerVtable;
        element->target = layout;
    }
    // Only the element handler carries the layout, since the attribute and end handlers need just
    // the cursor. Passing it by address relies on its base part lying at the start of the
    // structure.
    reader->start = GuestPtr<XmlHandler>(element.address());
    reader->attribute = attribute;
    reader->text = text;
    reader->end = end;
    reader->position = GuestPtr<char>();
    {
        ScopedFrameworkLoadMarker marker(g);
        XmlReadFile(g, reader, GuestPtr<char>(uint32_t(*data)), *size, path);
    }
    // The reader works on this buffer and calls the handlers, so both may go only once the read
    // has returned.
    FreeTracked(g, *data);
    ReleaseFourObjects(g, GuestPtr<be<uint32_t>>(reader.address()));
    // A node left open by a file cut short receives no more events.
    Store32(kCurrentLayoutNode, 0);
    return layout;
}
TITLE_FUNCTION_SYNTHETIC(LoadLayoutFile);

// The counts and pointers stay as they were, so this must run only once for a loaded layout, and
// the arrays must not be used afterwards.
void DestroyLayoutContents(Guest& g, LayoutPtr layout) {
    DestroyLayoutEntries(g, layout->imageRefCount, layout->imageRefs, kMaxLayoutImageRefs);
    DestroyLayoutEntries(g, layout->fontRefCount, layout->fontRefs, kMaxLayoutFontRefs);
    DestroyLayoutEntries(g, layout->screenCount, layout->screens, kMaxLayoutScreens);
}
TITLE_FUNCTION_SYNTHETIC(DestroyLayoutContents);

// Serves the three handler classes whose tables are filled below. It does nothing to the layout an
// element handler targets, which LoadLayoutFile still returns after the handlers are gone.
void DestroyLayoutHandler(Guest& g, GuestPtr<XmlHandler> handler, uint32_t flags) {
    XmlHandlerDelete(g, handler, flags);
}
TITLE_FUNCTION_SYNTHETIC(DestroyLayoutHandler);

namespace {

// The base operations as entries of this file, so that the virtual tables
// below can hold them.
DefinitionNodePtr ResourceRefRejectChild(Guest& g, DefinitionNodePtr node, GuestPtr<char> name) {
    return effects::RejectChildElement(g, node, name);
}
TITLE_FUNCTION_SYNTHETIC(ResourceRefRejectChild);

void ResourceRefIgnoreText(Guest& g, DefinitionNodePtr node, GuestPtr<char> text) {
    effects::IgnoreDefinitionText(g, node, text);
}
TITLE_FUNCTION_SYNTHETIC(ResourceRefIgnoreText);

DefinitionNodePtr ResourceRefEnd(Guest& g, DefinitionNodePtr node) {
    return effects::EndDefinitionElement(g, node);
}
TITLE_FUNCTION_SYNTHETIC(ResourceRefEnd);

using data_origin::C;

// After the registrations above: the virtual tables hold their entries.
const TitleDatum kLayoutVtableData[] = {
    DatumU32("LayoutResourceRef vtable: delete",
             kLayoutResourceRefVtable + 4 * effects::kDefinitionDeleteSlot,
             GuestAddressOf<&DestroyResourceRef>(), C),
    DatumU32("LayoutResourceRef vtable: create child",
             kLayoutResourceRefVtable + 4 * effects::kDefinitionCreateChildSlot,
             GuestAddressOf<&ResourceRefRejectChild>(), C),
    DatumU32("LayoutResourceRef vtable: set attribute",
             kLayoutResourceRefVtable + 4 * effects::kDefinitionSetAttributeSlot,
             GuestAddressOf<&SetResourceRefAttribute>(), C),
    DatumU32("LayoutResourceRef vtable: set text",
             kLayoutResourceRefVtable + 4 * effects::kDefinitionSetTextSlot,
             GuestAddressOf<&ResourceRefIgnoreText>(), C),
    DatumU32("LayoutResourceRef vtable: end element",
             kLayoutResourceRefVtable + 4 * effects::kDefinitionEndElementSlot,
             GuestAddressOf<&ResourceRefEnd>(), C),
    DatumU32("layout element handler vtable: delete", kLayoutElementHandlerVtable,
             GuestAddressOf<&DestroyLayoutHandler>(), C),
    DatumU32("layout element handler vtable: handle", kLayoutElementHandlerVtable + 4,
             GuestAddressOf<&OnLayoutElement>(), C),
    DatumU32("layout attribute handler vtable: delete", kLayoutAttributeHandlerVtable,
             GuestAddressOf<&DestroyLayoutHandler>(), C),
    DatumU32("layout attribute handler vtable: handle", kLayoutAttributeHandlerVtable + 4,
             GuestAddressOf<&OnLayoutAttribute>(), C),
    DatumU32("layout end handler vtable: delete", kLayoutEndHandlerVtable,
             GuestAddressOf<&DestroyLayoutHandler>(), C),
    DatumU32("layout end handler vtable: handle", kLayoutEndHandlerVtable + 4, GuestAddressOf<&OnLayoutEnd>(),
             C),
};
// The reference table has five entries, each at 4 times its slot number. Each handler table has
// two, delete at 0 and handle at 4.
TITLE_DATA_TABLE(kLayoutVtableData);

}  // namespace

}  // namespace title
