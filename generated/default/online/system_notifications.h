#pragma once
// The online layer's system-facing objects as the system services bring them
// up: the notification listener (which is also the system event dispatcher),
// the overlapped-request tracker, the save-game manager and the online task
// worker.

#include <cstdint>

#include "generated/default/gfx/system_listener.h"
#include "generated/default/title_function.h"

namespace title {

namespace online_data {
constexpr uint32_t kNotificationListener = 0x84682000;
constexpr uint32_t kSystemRequestTracker = 0x84682004;
constexpr uint32_t kSaveGameManager = 0x84682008;
constexpr uint32_t kListenerExistsMessage = 0x84682100;
constexpr uint32_t kNoListenerMessage = 0x84682140;
constexpr uint32_t kNoTrackerMessage = 0x84682180;

constexpr uint32_t kSystemRequestBlock = 0x84686000;  // SystemRequestBlock
constexpr uint32_t kSystemRequestReset = 0x84686030;  // byte: the next poll clears the block
constexpr uint32_t kNotificationListenerVtable = 0x84686040;
constexpr uint32_t kTrackerExistsMessage = 0x84686100;
constexpr uint32_t kUnexpectedRequestResultMessage = 0x84686140;
constexpr uint32_t kListenerOpenFailedMessage = 0x84686180;
constexpr uint32_t kListenerCloseFailedMessage = 0x846861c0;
}  // namespace online_data

constexpr uint32_t kNotifySigninChanged = 10;
constexpr uint32_t kNotifyAreas = 0xEF;
constexpr uint32_t kNotifyVersion = 5;
constexpr uint32_t kSigninHoldMilliseconds = 1000;
constexpr uint32_t kRequestPending = 997;

struct NotificationListener {
    SystemListenerBase base;
    be<uint32_t> listener_handle;
    be<uint32_t> hold_stamp;  // tick count of the held sign-in change; 0: nothing held
    be<uint32_t> held_parameter;
};
static_assert(sizeof(NotificationListener) == 28);

struct SystemRequestTracker {
    uint8_t request_data[510];
    uint8_t pending;
    uint8_t unused;
    be<uint32_t> state;     // 0 or 1: second key of the event-code mapping
    be<uint32_t> callback;  // guest function called with (event code, context), or 0
    be<uint32_t> context;
};
static_assert(sizeof(SystemRequestTracker) == 524);
static_assert(offsetof(SystemRequestTracker, state) == 512);

// The tracker's overlapped record (status first) and five result words.
struct SystemRequestBlock {
    be<uint32_t> overlapped[7];
    be<uint32_t> results[5];
};
static_assert(sizeof(SystemRequestBlock) == 48);

constexpr uint32_t kSystemRequestTrackerSize = sizeof(SystemRequestTracker);

void CreateNotificationListener(Guest& g);
GuestPtr<NotificationListener> OpenNotificationListener(Guest& g, GuestPtr<NotificationListener> listener);
uint32_t CloseNotificationListener(Guest& g, GuestPtr<NotificationListener> listener, uint32_t flags);
void DestroyNotificationListener(Guest& g);
// Delivers the pass's notification (and a held sign-in change that fell due)
// to the listener's handlers.
void PumpSystemNotifications(Guest& g);

void CreateSystemRequestTracker(Guest& g);
void DestroySystemRequestTracker(Guest& g);
void PollSystemRequestTracker(Guest& g);
void DispatchSystemRequestResult(Guest& g, GuestPtr<SystemRequestTracker> tracker);

}  // namespace title
