/*
 * Adds a callback to an event handler list or switches its registration off. Both start with the
 * same walk over the list for a record with the callback's address, so a callback added here gets
 * no second record. What was found and the remove word then decide whether that record is marked,
 * revived with the new context or joined by a new one at the end.
 */
#include "generated/default/users/event_handler_list.h"

#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/title_data.h"

namespace title {

namespace {

using namespace event_handler_data;

constexpr TitleDatum kEventHandlerData[] = {
    DatumText("event handlers: remove unknown message", kRemoveUnknownMessage, "Handler not registered",
              DataOrigin::Chosen),
    DatumText("event handlers: add active message", kAddActiveMessage, "Handler already on",
              DataOrigin::Chosen),
};
TITLE_DATA_TABLE(kEventHandlerData);

}  // namespace

void UpdateEventHandlerList(Guest& g, GuestPtr<EventHandlerList> list, uint32_t remove, uint32_t callback,
                            uint32_t context) {
    GuestPtr<EventHandlerRecord> found;
    // The position is in guest memory because ListIteratorNext moves it on through the pointer; 0
    // is the end.
    StackBuffer position_word(g, 4);
    auto position = position_word.As<be<uint32_t>>();
    *position = uint32_t(list->handlers.head);
    while (*position != 0u) {
        GuestPtr<RequestListNode> node(ListIteratorNext(g, position));
        GuestPtr<EventHandlerRecord> record(node->value);
        if (record->callback == callback) {
            found = record;
            break;
        }
    }

    if (remove != 0) {
        if (!found) {
            AssertMsgValue(g, 0, kRemoveUnknownMessage);
            return;
        }
        found->active = 0;
        list->dirty = 1;
        return;
    }
    if (found) {
        // Adding a callback that is already active is reported, yet its context is still replaced.
        AssertMsg(g, found->active == 0, kAddActiveMessage);
        found->active = 1;
        found->context = context;
        return;
    }
    GuestPtr<EventHandlerRecord> record(AllocTracked(g, sizeof(EventHandlerRecord)));
    if (!record) return;
    record->callback = callback;
    record->context = context;
    record->active = 1;
    // Without a node the record would be lost: it goes back.
    if (ListPushBack(g, list.At(&EventHandlerList::handlers), record.address()) == 0) {
        FreeTracked(g, record.address());
    }
}

}  // namespace title
