#pragma once
// The base of the system notification listener, and the display's widescreen
// flag.

#include <cstdint>

#include "generated/default/title_function.h"
#include "generated/default/users/event_handler_list.h"

namespace title {

struct SystemListenerBase {
    be<uint32_t> vtable;  // slot 0: the deleting destructor
    EventHandlerList handlers;
};
static_assert(sizeof(SystemListenerBase) == 16);

namespace gfx_data {
constexpr uint32_t kCurrentSystemListener = 0x8235f2c4;
constexpr uint32_t kSystemListenerBaseVtable = 0x84681000;
constexpr uint32_t kWidescreen = 0x84681014;
}  // namespace gfx_data

void ConstructSystemListenerBase(Guest& g, GuestPtr<SystemListenerBase> listener);
void DestroySystemListenerBase(Guest& g, GuestPtr<SystemListenerBase> listener);
// Calls every active handler, front to back, with (id, parameter, context).
void DispatchNotificationToHandlers(Guest& g, GuestPtr<SystemListenerBase> listener, uint32_t id,
                                    uint32_t parameter);

}  // namespace title
