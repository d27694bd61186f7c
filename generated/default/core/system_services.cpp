/*
 * Creates, polls and shuts down the single services object, whose address is kept in the guest
 * word kSystemServices. The object holds three gains that are read from and written to a user's
 * profile, the system UI state and a list of handlers told when a UI notification arrives. Such a
 * notification passes from the dispatcher's handler list to OnSystemUiNotification, which stores
 * the state and calls the object's own handlers. InitSystemServices has to run before functions
 * that use the object without a null check.
 */
#include "generated/default/core/system_services.h"

#include <cstring>

#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/core/node_tree_table.h"
#include "generated/default/core/services_data.h"
#include "generated/default/gfx/platform_device.h"
#include "generated/default/gfx/system_listener.h"
#include "generated/default/gfx/title_clock.h"
#include "generated/default/online/online_task_worker.h"
#include "generated/default/online/save_game_manager.h"
#include "generated/default/online/system_notifications.h"
#include "generated/default/online/voice_chat.h"
#include "generated/default/sdk/crt/crt_heap.h"
#include "generated/default/sdk/xapi/xapi_net.h"
#include "generated/default/sdk/xapi/xapi_profile.h"
#include "generated/default/title_data.h"
#include "generated/default/users/event_handler_list.h"
#include "generated/default/users/name_slot_table.h"
#include "generated/default/users/user_manager.h"

namespace title {

namespace {

using namespace system_services_data;

constexpr TitleDatum kSystemServicesData[] = {
    DatumText("system services: handler without owner message", kNoHandlerOwnerMessage,
              "Handler added before its owner exists", DataOrigin::Chosen),
};
TITLE_DATA_TABLE(kSystemServicesData);

// owner_word is the address of a word that holds the owner's address, and the list sits inside the
// owner at offset. The word is read on each call, so a destroyed or recreated owner is noticed.
void UpdateOwnedHandlers(Guest& g, uint32_t owner_word, uint32_t offset, uint32_t remove, uint32_t callback,
                         uint32_t context) {
    uint32_t owner = Load32(owner_word);
    if (owner == 0) {
        // Adding without an owner is reported and dropped. Removing without one is quietly
        // accepted, so clean-up may run after the owner has gone.
        if (remove == 0) AssertMsgValue(g, 0, kNoHandlerOwnerMessage);
        return;
    }
    UpdateEventHandlerList(g, GuestPtr<EventHandlerList>(owner + offset), remove, callback, context);
}

}  // namespace

void AddSystemEventHandler(Guest& g, uint32_t remove, uint32_t callback, uint32_t context) {
    UpdateOwnedHandlers(g, kSystemEventDispatcher, kDispatcherHandlersOffset, remove, callback, context);
}

// This list belongs to the services object and is called by DispatchSystemEvent; the one above
// belongs to the system event dispatcher.
void AddServicesEventHandler(Guest& g, uint32_t remove, uint32_t callback, uint32_t context) {
    UpdateOwnedHandlers(g, kSystemServices, kServicesHandlersOffset, remove, callback, context);
}

// Frees the values first, while the chain that leads to them is intact, and then the nodes. The
// list head is part of its owner and is not freed here.
void DestroyOwnedList(Guest& g, GuestPtr<RequestList> list) {
    for (uint32_t node = list->head; node != 0; node = GuestPtr<RequestListNode>(node)->next) {
        FreeTracked(g, GuestPtr<RequestListNode>(node)->value);
    }
    ClearRequestList(g, list);
    ListFreeNodes(g, list);
}

// The services object.

namespace {
using services_data::kQuitRequestFlag;
// Returns null before InitSystemServices and after shutdown, without asserting; callers that can
// run then must test it.
GuestPtr<SystemServices> Services() { return GuestPtr<SystemServices>(Load32(kSystemServices)); }
}  // namespace

GuestPtr<SystemServices> ConstructSystemServices(Guest& g, GuestPtr<SystemServices> s, uint32_t) {
    s->handlers.handlers.head = 0;
    s->handlers.handlers.tail = 0;
    s->handlers.dirty = 0;
    int32_t result = int32_t(xapi::SocketStartup(2, 0));
    // Tried only if the socket start-up succeeded, so result holds the first failure. After the
    // assertion the remaining fields are still set.
    if (result == 0) result = int32_t(xapi::NetworkStartup(services_data::kNetworkParameters));
    AssertMsg(g, result == 0, services_data::kNetworkStartupMessage, result);
    // Full gains stand until ReadProfileSettingsForUser replaces them.
    for (int i = 0; i < 3; ++i) s->gains[i] = 1.0f;
    // No user yet. As an unsigned number -1 is far above 3, so saving in this state trips the
    // range assertion.
    s->profile_user = -1;
    s->reserved = 0;
    s->system_ui_showing = 0;
    s->online_task_worker = 0;
    return s;
}
TITLE_FUNCTION_SYNTHETIC(ConstructSystemServices);

void InitSystemServices(Guest& g, uint32_t unused) {
    AssertMsg(g, Load32(kSystemServices) == 0, services_data::kServicesExistMessage);
    GuestPtr<SystemServices> s(AllocTracked(g, sizeof(SystemServices)));
    if (s) ConstructSystemServices(g, s, unused);
    // Stored before the steps below because ReadProfileSettingsForUser finds the object through
    // this word. A failed allocation stores 0.
    Store32(kSystemServices, s.address());
    // Without the object there is nothing to size a device from.
    if (!s) return;
    QueryVideoMode(g, s.address());
    AssertMsg(g, CreatePlatformDevice(g, s.address()) == 1, services_data::kDeviceFailedMessage);
    CreateNotificationListener(g);
    CreateSystemRequestTracker(g);
    CreateUserManager(g);
    CreateSaveGameManager(g);
    // Takes the first user whose state has bit 0 set, then stops: if users 1 and 3 both qualify,
    // only 1 is read. If none does, profile_user stays -1 and the gains stay 1.0.
    for (int32_t user = 0; user < 4; ++user) {
        if (GetUserState(g, user) & 1) {
            ReadProfileSettingsForUser(g, user);
            break;
        }
    }
    // The dispatcher's word must be set by now, otherwise this asserts and the UI state is never
    // updated.
    AddSystemEventHandler(g, 0, GuestAddressOf<&OnSystemUiNotification>(), 0);
}
TITLE_FUNCTION_SYNTHETIC(InitSystemServices);

void ShutdownSystemServices(Guest& g) {
    // Unhooked first, while the dispatcher can still exist.
    AddSystemEventHandler(g, 1, GuestAddressOf<&OnSystemUiNotification>(), 0);
    DeleteNameSlotTable(g);
    DestroyUserManager(g);
    DestroySystemRequestTracker(g);
    DestroyNotificationListener(g);
    ShutdownDisplay(g);
    GuestPtr<SystemServices> s = Services();
    AssertMsgValue(g, s.address(), services_data::kServicesMissingMessage);
    if (s) {
        // Must come before the free, since the handler list it destroys lies inside the object.
        ShutdownOnlineServices(g, s);
        FreeTracked(g, s.address());
    }
    // Cleared so that Services() cannot return the freed block and a later InitSystemServices
    // passes its check.
    Store32(kSystemServices, 0);
}
TITLE_FUNCTION_SYNTHETIC(ShutdownSystemServices);

void PollSystemServices(Guest& g) {
    PumpSystemNotifications(g);
    PollSystemRequestTracker(g);
    // The name slot table is optional; without one there is nothing to poll.
    if (uint32_t table = GetNameSlotTable(g)) CallVirtual(g, table, kNameSlotPoll);
}
TITLE_FUNCTION(0x8211be70, PollSystemServices);

GuestPtr<SystemServices> GetSystemServices(Guest& g) {
    GuestPtr<SystemServices> s = Services();
    AssertMsgValue(g, s.address(), services_data::kServicesMissingMessage);
    return s;
}
TITLE_FUNCTION_SYNTHETIC(GetSystemServices);

// The first word is stored before the second is loaded, so first must not point at record + 4 if
// the original second word is wanted.
void GetWordPair(Guest&, uint32_t record, GuestPtr<be<uint32_t>> first, GuestPtr<be<uint32_t>> second) {
    *first = Load32(record);
    *second = Load32(record + 4);
}
TITLE_FUNCTION_SYNTHETIC(GetWordPair);

uint8_t IsQuitRequested(Guest&) { return QuitRequested(); }
TITLE_FUNCTION(0x821172e8, IsQuitRequested);

// The object must exist and index must be 0 to 2; neither is checked here or in the setter.
float GetServicesFloat(Guest&, uint32_t index) { return Services()->gains[index]; }
TITLE_FUNCTION_SYNTHETIC(GetServicesFloat);

void SetServicesFloat(Guest&, uint32_t index, float value) { Services()->gains[index] = value; }
TITLE_FUNCTION_SYNTHETIC(SetServicesFloat);

uint32_t SaveServicesSettings(Guest& g) {
    GuestPtr<SystemServices> s = Services();
    const int32_t user = s->profile_user;
    AssertMsg(g, uint32_t(user) < 4, services_data::kProfileUserMessage, user);
    StackBuffer buffer(g, sizeof(xapi::ProfileSetting));
    auto setting = buffer.As<xapi::ProfileSetting>();
    setting->user_index = uint32_t(user);
    setting->setting_id = kGainsSettingId;
    setting->type = xapi::kProfileDataBinary;
    setting->length = kGainsSettingSize;
    // Points straight at the gains in guest memory, so the call writes their current values
    // without a copy.
    setting->data = s.address() + uint32_t(offsetof(SystemServices, gains));
    uint32_t result = xapi::WriteProfileSettings(0, uint32_t(user), 1, buffer.address(), 0);
    if (result == 0) return 0;
    // Result 8 is passed on and other failures become 1, so a result of 5 returns 1.
    return result == 8 ? 8 : 1;
}
TITLE_FUNCTION_SYNTHETIC(SaveServicesSettings);

uint32_t WriteProfileSettingsForUser(Guest& g) { return SaveServicesSettings(g); }
TITLE_FUNCTION_SYNTHETIC(WriteProfileSettingsForUser);

void ReadProfileSettingsForUser(Guest& g, int32_t user) {
    GuestPtr<SystemServices> s = Services();
    // Recorded before reading, so a later save goes to this user even if the read fails.
    s->profile_user = user;
    AssertMsg(g, uint32_t(user) < 4, services_data::kProfileUserMessage, user);
    StackBuffer words(g, 8);
    const uint32_t id = words.address();
    const uint32_t size = words.address() + 4;
    Store32(id, kGainsSettingId);
    // The first call has no buffer and is expected to fail, giving the size needed. The second
    // call then fills a block of that size.
    uint32_t result = xapi::ReadProfileSettings(0, uint32_t(user), 1, id, size, 0, 0);
    AssertMsg(g, result == xapi::kErrorInsufficientBuffer && Load32(size) != 0,
              services_data::kProfileSizeMessage, result);
    uint32_t buffer = crt::Malloc(Load32(size));
    // The gains keep their values if there is no memory.
    if (!buffer) return;
    result = xapi::ReadProfileSettings(0, uint32_t(user), 1, id, size, buffer, 0);
    // The block starts with a count, followed by the address of the settings; with a count of 0
    // there is no setting to look at.
    if (result == 0 && Load32(buffer) != 0) {
        GuestPtr<xapi::ProfileSetting> setting(Load32(buffer + 4));
        const uint32_t length = setting->length;
        // Only the title's own 12-byte block (or a shorter one) is taken: a
        // longer block is not this title's and would run past the gains.
        if (length != 0 && length <= kGainsSettingSize && setting->data) {
            // A shorter block replaces just the leading gains: 8 bytes change the first two and
            // leave the third.
            std::memcpy(s->gains, setting->data.get(), length);
        }
    }
    // The block came from crt::Malloc, so it goes back through crt::Free and not FreeTracked.
    crt::Free(buffer);
}
TITLE_FUNCTION_SYNTHETIC(ReadProfileSettingsForUser);

// Answers 0 when there is no object, unlike the gain accessors, which need one.
uint8_t GetServicesOptionByte(Guest&) {
    GuestPtr<SystemServices> s = Services();
    return s ? s->system_ui_showing : 0;
}
TITLE_FUNCTION_SYNTHETIC(GetServicesOptionByte);

// Creates the worker on first use and returns the stored one afterwards. If allocation fails the
// field stays 0, so the next call tries again.
uint32_t CreateOnlineTaskWorker(Guest& g) {
    GuestPtr<SystemServices> s = Services();
    if (s->online_task_worker == 0u) {
        uint32_t block = AllocTracked(g, kOnlineTaskWorkerSize);
        if (!block) return 0;
        s->online_task_worker = StartOnlineTaskWorker(g, block);
    }
    return s->online_task_worker;
}
TITLE_FUNCTION_SYNTHETIC(CreateOnlineTaskWorker);

// Voice chat is stopped before the sockets are cleaned up. The object itself is left for the
// caller to free.
void ShutdownOnlineServices(Guest& g, GuestPtr<SystemServices> s) {
    ShutdownVoiceChat(g);
    int32_t result = int32_t(xapi::SocketCleanup());
    AssertMsg(g, result == 0, services_data::kNetworkCleanupMessage, result);
    DestroyOwnedList(g, GuestPtr<RequestList>(s.address() + kServicesHandlersOffset));
}
TITLE_FUNCTION_SYNTHETIC(ShutdownOnlineServices);

// Calls the active handlers in list order with the UI state and their own context. The next link
// is read after a callback returns, so its node must still be valid then.
void DispatchSystemEvent(Guest& g, GuestPtr<SystemServices> s) {
    for (uint32_t node = s->handlers.handlers.head; node; node = GuestPtr<RequestListNode>(node)->next) {
        GuestPtr<EventHandlerRecord> entry(GuestPtr<RequestListNode>(node)->value);
        if (entry && entry->active) {
            CallGuest(g, entry->callback, uint32_t(s->system_ui_showing), uint32_t(entry->context));
        }
    }
}
TITLE_FUNCTION_SYNTHETIC(DispatchSystemEvent);

void OnSystemUiNotification(Guest& g, GuestPtr<be<uint32_t>> id, GuestPtr<be<uint32_t>> parameter, uint32_t) {
    GuestPtr<SystemServices> s = Services();
    if (!s || *id != 9u) return;
    // Only a parameter of 1 counts as showing; 2, for example, stores 0. The state is stored first
    // because DispatchSystemEvent passes it from the object. Handlers are called even if it did
    // not change.
    s->system_ui_showing = *parameter == 1u ? 1 : 0;
    DispatchSystemEvent(g, s);
}
TITLE_FUNCTION_SYNTHETIC(OnSystemUiNotification);

uint32_t DeleteSystemListenerBase(Guest& g, uint32_t listener, uint32_t flags) {
    // Cleared before the list is destroyed, so a later removal through AddSystemEventHandler finds
    // no owner and returns instead of touching freed nodes.
    Store32(kSystemEventDispatcher, 0);
    DestroyOwnedList(g, GuestPtr<RequestList>(listener + kDispatcherHandlersOffset));
    // Bit 0 asks for the storage to be freed too. The returned address is then just a value and
    // must not be dereferenced.
    if (flags & 1) FreeTracked(g, listener);
    return listener;
}
TITLE_FUNCTION_SYNTHETIC(DeleteSystemListenerBase);

namespace {
const TitleDatum kListenerVtable[] = {
    DatumU32("gfx: system listener base vtable: delete", gfx_data::kSystemListenerBaseVtable,
             GuestAddressOf<&DeleteSystemListenerBase>(), DataOrigin::Chosen),
};
TITLE_DATA_TABLE(kListenerVtable);
}  // namespace

}  // namespace title
