#pragma once
// Two small base classes: NamedObject (a bounded name and one flag byte) and
// BackLink (a pointer to the owning object that is written to and read back
// from the scene graph's text serializer).

#include <cstddef>
#include <cstdint>

#include "generated/default/title_function.h"

namespace title {

constexpr uint32_t kFixedNameCapacity = 256;  // bytes, terminator included

struct FixedName {
    char text[kFixedNameCapacity];
    be<uint32_t> length;
};
static_assert(sizeof(FixedName) == 260);

struct NamedObject {
    be<uint32_t> vtable;
    FixedName name;
    uint8_t flag;
    uint8_t reserved[3];
};
static_assert(sizeof(NamedObject) == 268);
static_assert(offsetof(NamedObject, flag) == 264);

struct BackLink {
    be<uint32_t> vtable;
    be<uint32_t> owner;
};
static_assert(sizeof(BackLink) == 8);

GuestPtr<NamedObject> ConstructNamedObject(Guest& g, GuestPtr<NamedObject> object, GuestPtr<char> name,
                                           uint32_t flag);
void DestructNamedObject(Guest& g, GuestPtr<NamedObject> object);
GuestPtr<NamedObject> DeleteNamedObject(Guest& g, GuestPtr<NamedObject> object, uint32_t flags);

void ConstructBackLink(Guest& g, GuestPtr<BackLink> link, uint32_t owner);
void DestructBackLink(Guest& g, GuestPtr<BackLink> link);
GuestPtr<BackLink> DeleteBackLink(Guest& g, GuestPtr<BackLink> link, uint32_t flags);
uint32_t WriteBackLink(Guest& g, GuestPtr<BackLink> link, uint32_t serializer);
uint32_t ReadBackLink(Guest& g, GuestPtr<BackLink> link, uint32_t serializer);

}  // namespace title
