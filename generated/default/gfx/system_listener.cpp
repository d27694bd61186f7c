#include "generated/default/gfx/system_listener.h"

#include "generated/default/core/system_services.h"
#include "generated/default/title_data.h"

namespace title {

using namespace gfx_data;

void QueryVideoMode(Guest&, uint32_t services) {
    // The runtime presents a 1280 x 720 widescreen back buffer at 60 Hz.
    Store32(services, 1280);
    Store32(services + 4, 720);
    Store32(kFrameRate, 60);
    Store8(kWidescreen, 1);
}
TITLE_FUNCTION_SYNTHETIC(QueryVideoMode);

uint8_t CreatePlatformDevice(Guest&, uint32_t services) {
    if (Load32(services) == 0 || Load32(services + 4) == 0) return 0;
    Store32(kPlatformDevice, 1);
    return 1;
}
TITLE_FUNCTION_SYNTHETIC(CreatePlatformDevice);

void ReleasePlatformDevice(Guest&, uint32_t) { Store32(kPlatformDevice, 0); }
TITLE_FUNCTION_SYNTHETIC(ReleasePlatformDevice);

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
    Store32(kCurrentSystemListener, 0);
    DestroyOwnedList(g, GuestPtr<RequestList>(listener.address() + 4));
}
TITLE_FUNCTION_SYNTHETIC(DestroySystemListenerBase);

void DispatchNotificationToHandlers(Guest& g, GuestPtr<SystemListenerBase> listener, uint32_t id,
                                    uint32_t parameter) {
    for (uint32_t node = listener->handlers.handlers.head; node;
         node = GuestPtr<RequestListNode>(node)->next) {
        GuestPtr<EventHandlerRecord> entry(GuestPtr<RequestListNode>(node)->value);
        if (entry && entry->active) CallGuest(g, entry->callback, id, parameter, uint32_t(entry->context));
    }
}
TITLE_FUNCTION_SYNTHETIC(DispatchNotificationToHandlers);

namespace {
const TitleDatum kListenerData[] = {
    DatumU32("gfx: frame rate", kFrameRate, 0, DataOrigin::Chosen),
    DatumU32("gfx: widescreen", kWidescreen, 0, DataOrigin::Chosen),
    DatumU32("gfx: platform device", kPlatformDevice, 0, DataOrigin::Chosen),
};
TITLE_DATA_TABLE(kListenerData);
}  // namespace

}  // namespace title
