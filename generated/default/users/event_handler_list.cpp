#include "generated/default/users/event_handler_list.h"

#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/users/users_data.h"

namespace title {

namespace {
GuestPtr<EventHandlerRecord> FindRecord(GuestPtr<EventHandlerList> list, uint32_t callback) {
    for (uint32_t node = list->handlers.head.address(); node != 0;) {
        auto n = GuestPtr<RequestListNode>(node);
        auto record = GuestPtr<EventHandlerRecord>(uint32_t(n->value));
        if (record->callback == callback) return record;
        node = n->next;
    }
    return GuestPtr<EventHandlerRecord>(0u);
}
}  // namespace

void UpdateEventHandlerList(Guest& g, GuestPtr<EventHandlerList> list, uint32_t remove, uint32_t callback,
                            uint32_t context) {
    GuestPtr<EventHandlerRecord> record = FindRecord(list, callback);
    if (remove != 0) {
        if (!record) {
            AssertMsgValue(g, 0, users_data::kHandlerNotRegisteredMessage);
            return;
        }
        record->active = 0;
        list->dirty = 1;
        return;
    }
    if (record) {
        AssertMsg(g, record->active == 0, users_data::kHandlerAlreadyActiveMessage);
        record->active = 1;
        record->context = context;
        return;
    }
    record = GuestPtr<EventHandlerRecord>(AllocTracked(g, sizeof(EventHandlerRecord)));
    if (!record) return;
    record->callback = callback;
    record->context = context;
    record->active = 1;
    uint32_t tail = list->handlers.tail.address();
    ListPushBack(g, GuestPtr<RequestList>(list.address()), record.address());
    if (list->handlers.tail.address() == tail) FreeTracked(g, record.address());  // no node for it
}

}  // namespace title
