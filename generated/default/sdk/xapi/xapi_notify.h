#pragma once
// The console's notification queue: the system posts (id, parameter) pairs,
// the title's notification listener takes them one at a time, oldest first.

#include <cstdint>

namespace title::xapi {

constexpr uint32_t kNotificationSystemUi = 9;  // parameter 1 shown, 0 hidden

void PostNotification(uint32_t id, uint32_t parameter);
// True with the oldest pending notification; false when none waits.
bool TakeNotification(uint32_t* id, uint32_t* parameter);
void ClearNotifications();

// The platform listener over the same queue. Handles count up from 1; the
// areas and version are accepted and not used.
uint32_t XamNotifyCreateListener(uint64_t areas, uint32_t version);
// True with the oldest pending notification for an open listener handle;
// false (outputs untouched) when none waits or the handle is not open.
bool XNotifyGetNext(uint32_t listener, uint32_t filter, uint32_t* id, uint32_t* parameter);
// False when the handle is not an open listener.
bool CloseNotifyListener(uint32_t listener);

}  // namespace title::xapi
