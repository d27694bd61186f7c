/*
 * Builds, destroys and serializes two small guest objects whose first word is a vtable address.
 * The data table at the end fills those vtables with the delete, write and read functions, so
 * virtual calls on an object arrive back here. Each delete function runs the destructor and then
 * frees the memory only if the caller asks for it. The back link is written and read through
 * virtual calls on a serializer passed as a guest address, and the reader takes the name/value
 * pair and the owner in the order in which they were written.
 */
#include "generated/default/core/named_object.h"

#include <cstring>

#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/core/services_data.h"
#include "generated/default/models/text_serializer.h"
#include "generated/default/render/game_string.h"
#include "generated/default/title_data.h"

namespace title {

using namespace services_data;

// A null or empty name leaves an empty text with length 0. Only the low byte of flag is kept, so
// 0x101 is stored as 1.
GuestPtr<NamedObject> ConstructNamedObject(Guest& g, GuestPtr<NamedObject> object, GuestPtr<char> name,
                                           uint32_t flag) {
    object->vtable = kNamedObjectVtable;
    object->name.text[0] = '\0';
    object->name.length = 0;
    if (name && name[0] != '\0') {
        // The bounded scan reads at most 256 bytes even if the name has no terminator. A length of
        // 255 still fits; a result of 256 means the name is too long, and it is cut to 255 so that
        // the last byte can hold the terminator.
        uint32_t length = uint32_t(strnlen(name.get(), kFixedNameCapacity));
        if (length >= kFixedNameCapacity) {
            AssertMsgValue(g, 0, kNameTooLongMessage, name.address());
            length = kFixedNameCapacity - 1;
        }
        std::memcpy(object->name.text, name.get(), length);
        object->name.text[length] = '\0';
        object->name.length = length;
    }
    object->flag = uint8_t(flag);
    return object;
}
TITLE_FUNCTION_SYNTHETIC(ConstructNamedObject);

void DestructNamedObject(Guest&, GuestPtr<NamedObject> object) { object->vtable = kNamedObjectVtable; }
TITLE_FUNCTION_SYNTHETIC(DestructNamedObject);

// Bit 0 of flags asks for the memory to be freed. The address is returned either way, so after a
// freeing call it must not be dereferenced.
GuestPtr<NamedObject> DeleteNamedObject(Guest& g, GuestPtr<NamedObject> object, uint32_t flags) {
    DestructNamedObject(g, object);
    if (flags & 1) FreeTracked(g, object.address());
    return object;
}
TITLE_FUNCTION_SYNTHETIC(DeleteNamedObject);

// The owner is kept as a plain guest address. The destructor leaves it alone, so the link does not
// own the object.
void ConstructBackLink(Guest&, GuestPtr<BackLink> link, uint32_t owner) {
    link->vtable = kBackLinkVtable;
    link->owner = owner;
}
TITLE_FUNCTION(0x8215e368, ConstructBackLink);

void DestructBackLink(Guest&, GuestPtr<BackLink> link) { link->vtable = kBackLinkVtable; }
TITLE_FUNCTION(0x8215e380, DestructBackLink);

GuestPtr<BackLink> DeleteBackLink(Guest& g, GuestPtr<BackLink> link, uint32_t flags) {
    DestructBackLink(g, link);
    if (flags & 1) FreeTracked(g, link.address());
    return link;
}
TITLE_FUNCTION_SYNTHETIC(DeleteBackLink);

namespace {
void CheckEmptyText(Guest& g) { AssertMsg(g, Load8(kEmptyStringSentinel) == 0, kEmptyTextMessage); }
}  // namespace

uint32_t WriteBackLink(Guest& g, GuestPtr<BackLink> link, uint32_t serializer) {
    CheckEmptyText(g);
    {
        // Each block ends the life of its temporary string right after the virtual call that
        // receives its address.
        ScopedGameString s(g, kLinkText);
        CallVirtual(g, serializer, kSerializerBeginSection, s.address());
    }
    {
        ScopedGameString a(g, kLinkText);
        ScopedGameString b(g, kLinkText);
        CallVirtual(g, serializer, kSerializerWriteNameValue, a.address(), b.address());
    }
    // The owner goes out as a 32-bit number, its guest address, and not as the contents of the
    // object.
    CallVirtual(g, serializer, kSerializerWriteValue, kOwnerText, uint32_t(link->owner));
    {
        ScopedGameString s(g, kLinkText);
        CallVirtual(g, serializer, kSerializerEndSection, s.address());
    }
    return 1;
}
TITLE_FUNCTION_SYNTHETIC(WriteBackLink);

uint32_t ReadBackLink(Guest& g, GuestPtr<BackLink> link, uint32_t serializer) {
    CheckEmptyText(g);
    ScopedGameString s(g, 0);
    // The one string takes both the name and the value read; the value stays.
    CallVirtual(g, serializer, kSerializerReadNameValue, s.address(), s.address());
    link->owner = CallVirtual<uint32_t>(g, serializer, kSerializerReadValue);
    return 1;
}
TITLE_FUNCTION_SYNTHETIC(ReadBackLink);

namespace {
// Slots are 4 bytes apart: delete at 0, then for BackLink write at 4 and read at 8. Virtual
// callers select by these offsets, so the order must not change.
const TitleDatum kNamedObjectData[] = {
    DatumU32("NamedObject vtable: delete", kNamedObjectVtable, GuestAddressOf<&DeleteNamedObject>(),
             DataOrigin::Chosen),
    DatumU32("BackLink vtable: delete", kBackLinkVtable, GuestAddressOf<&DeleteBackLink>(),
             DataOrigin::Chosen),
    DatumU32("BackLink vtable: write", kBackLinkVtable + 4, GuestAddressOf<&WriteBackLink>(),
             DataOrigin::Chosen),
    DatumU32("BackLink vtable: read", kBackLinkVtable + 8, GuestAddressOf<&ReadBackLink>(),
             DataOrigin::Chosen),
};
TITLE_DATA_TABLE(kNamedObjectData);
}  // namespace

}  // namespace title
