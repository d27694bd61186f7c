#include "generated/default/online/system_notifications.h"

#include <cstring>

#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/gfx/system_listener.h"
#include "generated/default/sdk/xapi/xapi_notify.h"
#include "generated/default/title_data.h"
#include "generated/default/users/name_slot_table.h"

namespace title {

using namespace online_data;

void CreateNotificationListener(Guest& g) {
    AssertMsgValue(g, Load32(kNotificationListener) == 0, kListenerExistsMessage);
    uint32_t block = AllocTracked(g, kNotificationListenerSize);
    if (!block) return;
    ConstructSystemListenerBase(g, GuestPtr<SystemListenerBase>(block));
    Store32(block + 16, 1);  // the platform listener
    Store32(kNotificationListener, block);
}
TITLE_FUNCTION_SYNTHETIC(CreateNotificationListener);

void DestroyNotificationListener(Guest& g) {
    uint32_t listener = Load32(kNotificationListener);
    AssertMsgValue(g, listener, kNoListenerMessage);
    if (!listener) return;
    CallVirtual(g, listener, 0, uint32_t(1));
    Store32(kNotificationListener, 0);
}
TITLE_FUNCTION_SYNTHETIC(DestroyNotificationListener);

void CreateSystemRequestTracker(Guest& g) {
    uint32_t block = AllocTracked(g, kSystemRequestTrackerSize);
    if (block) std::memset(GuestToHost(block), 0, kSystemRequestTrackerSize);
    Store32(kSystemRequestTracker, block);
}
TITLE_FUNCTION_SYNTHETIC(CreateSystemRequestTracker);

void DestroySystemRequestTracker(Guest& g) {
    uint32_t tracker = Load32(kSystemRequestTracker);
    AssertMsgValue(g, tracker, kNoTrackerMessage);
    FreeTracked(g, tracker);
    Store32(kSystemRequestTracker, 0);
}
TITLE_FUNCTION_SYNTHETIC(DestroySystemRequestTracker);

void PollSystemRequestTracker(Guest&) {
    // Platform requests complete at once here, so none is ever left pending.
}
TITLE_FUNCTION_SYNTHETIC(PollSystemRequestTracker);

void PumpSystemNotifications(Guest& g) {
    uint32_t listener = Load32(kNotificationListener);
    if (!listener) return;
    uint32_t id = 0, parameter = 0;
    if (!xapi::TakeNotification(&id, &parameter)) return;
    StackBuffer words(g, 8);
    Store32(words.address(), id);
    Store32(words.address() + 4, parameter);
    DispatchNotificationToHandlers(g, GuestPtr<SystemListenerBase>(listener), words.address(),
                                   words.address() + 4);
}
TITLE_FUNCTION_SYNTHETIC(PumpSystemNotifications);

void CreateSaveGameManager(Guest& g) {
    uint32_t block = AllocTracked(g, sizeof(NameSlotTable));
    if (block) ConstructNameSlotTable(g, GuestPtr<NameSlotTable>(block));
    Store32(kSaveGameManager, block);
}
TITLE_FUNCTION_SYNTHETIC(CreateSaveGameManager);

uint32_t StartOnlineTaskWorker(Guest&, uint32_t block) {
    std::memset(GuestToHost(block), 0, kOnlineTaskWorkerSize);
    return block;
}
TITLE_FUNCTION_SYNTHETIC(StartOnlineTaskWorker);

void ShutdownVoiceChat(Guest&) {
    // Voice chat is never started here, so it has no handler to remove.
}
TITLE_FUNCTION_SYNTHETIC(ShutdownVoiceChat);

namespace {
constexpr auto C = DataOrigin::Chosen;
constexpr TitleDatum kOnlineData[] = {
    DatumU32("online: notification listener", kNotificationListener, 0, C),
    DatumU32("online: system request tracker", kSystemRequestTracker, 0, C),
    DatumU32("online: save-game manager", kSaveGameManager, 0, C),
    DatumText("online: listener exists message", kListenerExistsMessage, "Notification listener exists", C),
    DatumText("online: no listener message", kNoListenerMessage, "No notification listener", C),
    DatumText("online: no tracker message", kNoTrackerMessage, "No system request tracker", C),
};
TITLE_DATA_TABLE(kOnlineData);
}  // namespace

}  // namespace title
