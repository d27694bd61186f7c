#pragma once
// A registry of callbacks for one kind of notification: registrations
// {callback, context, active} in order of first registration, and a dirty byte
// set by every removal. A removed registration keeps its place and is reused
// when the same callback is added again. The list does not dispatch: its owner
// walks it.

#include <cstdint>

#include "generated/default/app/request_list.h"
#include "generated/default/title_function.h"

namespace title {

struct EventHandlerList {
    RequestList handlers;  // values: EventHandlerRecord addresses
    uint8_t dirty;
    uint8_t unused[3];
};
static_assert(sizeof(EventHandlerList) == 12);
static_assert(offsetof(EventHandlerList, dirty) == 8);

struct EventHandlerRecord {
    be<uint32_t> callback;  // guest code address; the key of the record
    be<uint32_t> context;
    uint8_t active;
    uint8_t unused[3];
};
static_assert(sizeof(EventHandlerRecord) == 12);
static_assert(offsetof(EventHandlerRecord, active) == 8);

namespace event_handler_data {
inline constexpr uint32_t kRemoveUnknownMessage = 0x8200dd9c;
inline constexpr uint32_t kAddActiveMessage = 0x8200ddc0;
}  // namespace event_handler_data

// remove: 0 adds (or re-enables, with the new context), anything else marks
// the callback's registration inactive.
void UpdateEventHandlerList(Guest& g, GuestPtr<EventHandlerList> list, uint32_t remove, uint32_t callback,
                            uint32_t context);

}  // namespace title
