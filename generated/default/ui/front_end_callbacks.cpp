#include "generated/default/ui/front_end_callbacks.h"

#include "generated/default/core/system_services.h"

namespace title {

// The same update as every handler list of the title: the record is found by
// its function, a missing record on removal and an active one on addition are
// reported, and a failed allocation appends nothing.
void SetCallbackEntry(Guest& g, GuestPtr<EventHandlerList> list, uint32_t remove, uint32_t function,
                      uint32_t value) {
    UpdateEventHandlerList(g, list, remove, function, value);
}
TITLE_FUNCTION(0x82204380, SetCallbackEntry);

void AddFrontEndCallback(Guest& g, uint32_t function, uint32_t value) {
    SetCallbackEntry(g, FrontEndCallbackList(), 0, function, value);
}
TITLE_FUNCTION_SYNTHETIC(AddFrontEndCallback);

void RemoveFrontEndCallback(Guest& g, uint32_t function) {
    SetCallbackEntry(g, FrontEndCallbackList(), 1, function, 0);
}
TITLE_FUNCTION_SYNTHETIC(RemoveFrontEndCallback);

void ReleaseAppCallbacks(Guest& g, GuestPtr<EventHandlerList> list) {
    DestroyOwnedList(g, list.At(&EventHandlerList::handlers));
}
TITLE_FUNCTION(0x822042f8, ReleaseAppCallbacks);

}  // namespace title
