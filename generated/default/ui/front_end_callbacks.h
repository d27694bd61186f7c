#pragma once
// The front end's keystroke callbacks: functions that scenes register while
// they take a user's keystrokes away from the UI framework. The list and its
// records are the title's handler list ({function, value, active} records and
// a needs-purge byte); the application object keeps four more lists of the
// same kind and drives them through SetCallbackEntry and ReleaseAppCallbacks.
//
// A removed record stays in its list, inactive, until the next full UI frame
// purges it; adding the same function before that re-activates the record in
// place with the new value.

#include <cstdint>

#include "generated/default/title_function.h"
#include "generated/default/ui/ui_input_data.h"
#include "generated/default/users/event_handler_list.h"

namespace title {

// One registered callback, called as function(keystroke record, value).
using FrontEndCallback = EventHandlerRecord;

inline GuestPtr<EventHandlerList> FrontEndCallbackList() {
    return GuestPtr<EventHandlerList>(ui_data::kFrontEndCallbackList);
}

// remove 0 adds `function` with `value` (or re-activates its record), anything
// else marks its record inactive and the list as needing a purge. A record that
// cannot be allocated is reported and nothing is appended.
void SetCallbackEntry(Guest& g, GuestPtr<EventHandlerList> list, uint32_t remove, uint32_t function,
                      uint32_t value);
void AddFrontEndCallback(Guest& g, uint32_t function, uint32_t value);
void RemoveFrontEndCallback(Guest& g, uint32_t function);
// Frees every record of the list and every node: at the title's shutdown and
// exit.
void ReleaseAppCallbacks(Guest& g, GuestPtr<EventHandlerList> list);

}  // namespace title
