#pragma once
// A resource list: a file naming resources to register in the resource
// registry ahead of their use, one element per resource or per numbered
// series of resources, the element's name giving the registry kind. Each
// entry is registered as soon as its element ends.

#include <cstdint>

#include "generated/default/core/xml_reader.h"
#include "generated/default/title_function.h"

namespace title {

constexpr uint32_t kResourceListPathSize = 256;  // 255 characters and the terminator
// A series never registers more names than the registry holds.
constexpr int32_t kResourceListSeriesLimit = 2048;

// Receives one element at a time; storage of the caller.
struct ResourceListEntry {
    be<int32_t> kind;  // 1, 2, 4 or 7; -1 when the element names nothing
    char path[kResourceListPathSize];
    uint8_t keepLoaded;
    uint8_t altKind;  // kind 4 only: nonzero registers kind 5
    uint8_t reserved[2];
};
static_assert(sizeof(ResourceListEntry) == 264);
using ResourceListEntryPtr = GuestPtr<ResourceListEntry>;

// The handlers: {vtable, target entry}.
struct ResourceListHandler {
    XmlHandler base;
    ResourceListEntryPtr target;
};
static_assert(sizeof(ResourceListHandler) == 8);
using ResourceListHandlerPtr = GuestPtr<ResourceListHandler>;

void LoadResourceList(Guest& g, ResourceListEntryPtr entry, GuestPtr<char> path);
void OnResourceListElement(Guest& g, ResourceListHandlerPtr handler, GuestPtr<char> name);
void OnResourceListAttribute(Guest& g, ResourceListHandlerPtr handler, GuestPtr<char> name,
                             GuestPtr<char> value);
void OnResourceListEnd(Guest& g, ResourceListHandlerPtr handler);
void RegisterResourceListEntry(Guest& g, ResourceListEntryPtr entry);

}  // namespace title
