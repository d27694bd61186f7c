#pragma once
// Registration with the system event dispatcher and with the system-services
// object, and the release of a list that owns its values. The dispatcher and
// the services object themselves are created elsewhere; until they exist an
// addition is reported and dropped and a removal is ignored.

#include <cstddef>
#include <cstdint>

#include "generated/default/app/request_list.h"
#include "generated/default/title_function.h"
#include "generated/default/users/event_handler_list.h"

namespace title {

namespace system_services_data {
// Guest words holding the dispatcher and the services object (0 when absent).
inline constexpr uint32_t kSystemEventDispatcher = 0x8235f2c4;
inline constexpr uint32_t kSystemServices = 0x8235f6d8;
// Where their handler lists lie in them.
inline constexpr uint32_t kDispatcherHandlersOffset = 4;
inline constexpr uint32_t kServicesHandlersOffset = 36;
inline constexpr uint32_t kNoHandlerOwnerMessage = 0x820140e8;
}  // namespace system_services_data

// The system-services object.
struct SystemServices {
    be<uint32_t> display_width;
    be<uint32_t> display_height;
    be<float> gains[3];        // by sound category; stored in the profile as one 12-byte block
    be<int32_t> profile_user;  // -1 until a profile was read
    be<uint32_t> reserved;
    uint8_t system_ui_showing;
    uint8_t reserved_bytes[3];
    be<uint32_t> online_task_worker;
    EventHandlerList handlers;
};
static_assert(sizeof(SystemServices) == 48);
static_assert(offsetof(SystemServices, gains) == 8);
static_assert(offsetof(SystemServices, profile_user) == 20);
static_assert(offsetof(SystemServices, system_ui_showing) == 28);
static_assert(offsetof(SystemServices, online_task_worker) == 32);
static_assert(offsetof(SystemServices, handlers) == system_services_data::kServicesHandlersOffset);

// The profile setting that holds the gains.
constexpr uint32_t kGainsSettingId = 0x63E83FFF;
constexpr uint32_t kGainsSettingSize = 12;

void InitSystemServices(Guest& g, uint32_t unused);
GuestPtr<SystemServices> ConstructSystemServices(Guest& g, GuestPtr<SystemServices> services,
                                                 uint32_t unused);
void ShutdownSystemServices(Guest& g);
void PollSystemServices(Guest& g);
// The singleton; null (reported) when there is none.
GuestPtr<SystemServices> GetSystemServices(Guest& g);
void GetWordPair(Guest& g, uint32_t record, GuestPtr<be<uint32_t>> first, GuestPtr<be<uint32_t>> second);
uint8_t IsQuitRequested(Guest& g);
float GetServicesFloat(Guest& g, uint32_t index);
void SetServicesFloat(Guest& g, uint32_t index, float value);
// 0 on success, 8 when the platform answers 8, 1 for any other failure.
uint32_t SaveServicesSettings(Guest& g);
// The front end's name for the same write: the three gains as the profile
// setting of the user whose profile the services last read.
uint32_t WriteProfileSettingsForUser(Guest& g);
void ReadProfileSettingsForUser(Guest& g, int32_t user);
uint8_t GetServicesOptionByte(Guest& g);
uint32_t CreateOnlineTaskWorker(Guest& g);
void ShutdownOnlineServices(Guest& g, GuestPtr<SystemServices> services);
void DispatchSystemEvent(Guest& g, GuestPtr<SystemServices> services);
void OnSystemUiNotification(Guest& g, GuestPtr<be<uint32_t>> id, GuestPtr<be<uint32_t>> parameter,
                            uint32_t context);
uint32_t DeleteSystemListenerBase(Guest& g, uint32_t listener, uint32_t flags);

// The dispatcher later calls callback(address of the notification id word,
// address of the parameter word, context).
void AddSystemEventHandler(Guest& g, uint32_t remove, uint32_t callback, uint32_t context);
// The services object calls callback(its byte +28, context).
void AddServicesEventHandler(Guest& g, uint32_t remove, uint32_t callback, uint32_t context);

// Frees every value of the list with FreeTracked, then its nodes.
void DestroyOwnedList(Guest& g, GuestPtr<RequestList> list);

}  // namespace title
