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

}  // namespace title::xapi
