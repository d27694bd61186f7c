#pragma once
// A registry of callbacks for one kind of notification, embedded in its owner:
// registrations in order of first registration, each with an active byte, and
// a dirty byte set by every removal. Owners walk and call the list themselves.

#include <cstddef>
#include <cstdint>

#include "generated/default/app/request_list.h"
#include "generated/default/title_function.h"

namespace title {

struct EventHandlerRecord {
    be<uint32_t> callback;  // guest code address; the key
    be<uint32_t> context;   // the callback's second argument
    uint8_t active;
    uint8_t reserved[3];
};
static_assert(sizeof(EventHandlerRecord) == 12);
static_assert(offsetof(EventHandlerRecord, active) == 8);

struct EventHandlerList {
    RequestList handlers;  // values: EventHandlerRecord addresses
    uint8_t dirty;
    uint8_t reserved[3];
};
static_assert(sizeof(EventHandlerList) == 12);
static_assert(offsetof(EventHandlerList, dirty) == 8);

// remove: 0 adds (or re-activates with the new context), anything else marks
// the registration inactive. Records are never unlinked or freed here.
void UpdateEventHandlerList(Guest& g, GuestPtr<EventHandlerList> list, uint32_t remove, uint32_t callback,
                            uint32_t context);

}  // namespace title
