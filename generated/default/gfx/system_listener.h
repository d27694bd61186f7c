#pragma once
// The graphics layer's video mode and device as the system services bring them
// up, and the base of the system notification listener.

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
constexpr uint32_t kFrameRate = 0x84681010;
constexpr uint32_t kWidescreen = 0x84681014;
constexpr uint32_t kPlatformDevice = 0x84681018;
}  // namespace gfx_data

// Display width and height into the first two words of `services`.
void QueryVideoMode(Guest& g, uint32_t services);
// 1 when the device was created.
uint8_t CreatePlatformDevice(Guest& g, uint32_t services);
void ReleasePlatformDevice(Guest& g, uint32_t unused);

void ConstructSystemListenerBase(Guest& g, GuestPtr<SystemListenerBase> listener);
void DestroySystemListenerBase(Guest& g, GuestPtr<SystemListenerBase> listener);
// Calls every active handler, front to back, with (id, parameter, context).
void DispatchNotificationToHandlers(Guest& g, GuestPtr<SystemListenerBase> listener, uint32_t id,
                                    uint32_t parameter);

}  // namespace title
