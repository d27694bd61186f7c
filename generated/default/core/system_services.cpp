#include "generated/default/core/system_services.h"

#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/title_data.h"
#include "generated/default/users/event_handler_list.h"

namespace title {

namespace {

using namespace system_services_data;

constexpr TitleDatum kSystemServicesData[] = {
    DatumText("system services: handler without owner message", kNoHandlerOwnerMessage,
              "Handler added before its owner exists", DataOrigin::Chosen),
};
TITLE_DATA_TABLE(kSystemServicesData);

void UpdateOwnedHandlers(Guest& g, uint32_t owner_word, uint32_t offset, uint32_t remove, uint32_t callback,
                         uint32_t context) {
    uint32_t owner = Load32(owner_word);
    if (owner == 0) {
        if (remove == 0) AssertMsgValue(g, 0, kNoHandlerOwnerMessage);
        return;
    }
    UpdateEventHandlerList(g, GuestPtr<EventHandlerList>(owner + offset), remove, callback, context);
}

}  // namespace

void AddSystemEventHandler(Guest& g, uint32_t remove, uint32_t callback, uint32_t context) {
    UpdateOwnedHandlers(g, kSystemEventDispatcher, kDispatcherHandlersOffset, remove, callback, context);
}

void AddServicesEventHandler(Guest& g, uint32_t remove, uint32_t callback, uint32_t context) {
    UpdateOwnedHandlers(g, kSystemServices, kServicesHandlersOffset, remove, callback, context);
}

void DestroyOwnedList(Guest& g, GuestPtr<RequestList> list) {
    for (uint32_t node = list->head; node != 0; node = GuestPtr<RequestListNode>(node)->next) {
        FreeTracked(g, GuestPtr<RequestListNode>(node)->value);
    }
    ClearRequestList(g, list);
    ListFreeNodes(g, list);
}

}  // namespace title
