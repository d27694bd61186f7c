/*
 * Publishes one listener as the current one and passes notifications to its handlers. Construction
 * empties the handler list before storing the listener's address in the global; destruction clears
 * that global first and then tears down the list.
 */
#include "generated/default/gfx/system_listener.h"

#include "generated/default/core/system_services.h"
#include "generated/default/title_data.h"

namespace title {

using namespace gfx_data;

void ConstructSystemListenerBase(Guest&, GuestPtr<SystemListenerBase> listener) {
    listener->vtable = kSystemListenerBaseVtable;
    listener->handlers.handlers.head = 0;
    listener->handlers.handlers.tail = 0;
    listener->handlers.dirty = 0;
    Store32(kCurrentSystemListener, listener.address());
}
TITLE_FUNCTION_SYNTHETIC(ConstructSystemListenerBase);

void DestroySystemListenerBase(Guest& g, GuestPtr<SystemListenerBase> listener) {
    listener->vtable = kSystemListenerBaseVtable;
    // Cleared whichever listener is destroyed, so one constructed later loses its registration
    // too.
    Store32(kCurrentSystemListener, 0);
    DestroyOwnedList(g, GuestPtr<RequestList>(listener.address() + 4));
}
TITLE_FUNCTION_SYNTHETIC(DestroySystemListenerBase);

void DispatchNotificationToHandlers(Guest& g, GuestPtr<SystemListenerBase> listener, uint32_t id,
                                    uint32_t parameter) {
    for (uint32_t node = listener->handlers.handlers.head; node;
         node = GuestPtr<RequestListNode>(node)->next) {
        // Null entries and inactive ones are skipped. The node's link is read only after the
        // callback returns, so a callback must not free the node it was called from.
        GuestPtr<EventHandlerRecord> entry(GuestPtr<RequestListNode>(node)->value);
        if (entry && entry->active) CallGuest(g, entry->callback, id, parameter, uint32_t(entry->context));
    }
}
TITLE_FUNCTION_SYNTHETIC(DispatchNotificationToHandlers);

namespace {
const TitleDatum kListenerData[] = {
    DatumU32("gfx: widescreen", kWidescreen, 0, DataOrigin::Chosen),
};
TITLE_DATA_TABLE(kListenerData);
}  // namespace

}  // namespace title
