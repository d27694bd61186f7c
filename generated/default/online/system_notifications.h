#pragma once
// The online layer's system-facing objects as the system services bring them
// up: the notification listener, the overlapped-request tracker, the save-game
// manager and the online task worker.

#include <cstdint>

#include "generated/default/title_function.h"

namespace title {

namespace online_data {
constexpr uint32_t kNotificationListener = 0x84682000;
constexpr uint32_t kSystemRequestTracker = 0x84682004;
constexpr uint32_t kSaveGameManager = 0x84682008;
constexpr uint32_t kListenerExistsMessage = 0x84682100;
constexpr uint32_t kNoListenerMessage = 0x84682140;
constexpr uint32_t kNoTrackerMessage = 0x84682180;
}  // namespace online_data

constexpr uint32_t kNotificationListenerSize = 20;  // the listener base and the platform listener
constexpr uint32_t kSystemRequestTrackerSize = 16;
constexpr uint32_t kOnlineTaskWorkerSize = 200;

void CreateNotificationListener(Guest& g);
void DestroyNotificationListener(Guest& g);
void CreateSystemRequestTracker(Guest& g);
void DestroySystemRequestTracker(Guest& g);
void PollSystemRequestTracker(Guest& g);
// Delivers at most one pending platform notification to the listener's handlers.
void PumpSystemNotifications(Guest& g);
void CreateSaveGameManager(Guest& g);
uint32_t StartOnlineTaskWorker(Guest& g, uint32_t block);
void ShutdownVoiceChat(Guest& g);

}  // namespace title
