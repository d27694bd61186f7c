#pragma once
// Registration with the system event dispatcher and with the system-services
// object, and the release of a list that owns its values. The dispatcher and
// the services object themselves are created elsewhere; until they exist an
// addition is reported and dropped and a removal is ignored.

#include <cstdint>

#include "generated/default/app/request_list.h"
#include "generated/default/title_function.h"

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

// The dispatcher later calls callback(address of the notification id word,
// address of the parameter word, context).
void AddSystemEventHandler(Guest& g, uint32_t remove, uint32_t callback, uint32_t context);
// The services object calls callback(its byte +28, context).
void AddServicesEventHandler(Guest& g, uint32_t remove, uint32_t callback, uint32_t context);

// Frees every value of the list with FreeTracked, then its nodes.
void DestroyOwnedList(Guest& g, GuestPtr<RequestList> list);

}  // namespace title
