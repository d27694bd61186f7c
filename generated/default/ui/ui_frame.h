#pragma once
// The UI framework's per-frame step and the routing of keystrokes. A full
// step (mode 0, main thread) refreshes the pad states, purges removed
// front-end callbacks and reads at most one keystroke: a user whose input a
// scene has redirected has it handed to the front-end callbacks, any other
// user to the framework. Every step, full or timers only (the loading screens'
// mode 1 on their own thread), advances the framework's timers by the time
// since the last step, capped at a maximum; the first step advances them by 0.
// The step runs under the front-end lock; the redirect bytes, the callback
// list and the device table belong to the main thread.

#include <cstdint>

#include "generated/default/title_function.h"

namespace title {

constexpr uint32_t kUiUserCount = 4;
constexpr uint8_t kUiAnyUser = 255;

void UpdateUiFrame(Guest& g, uint32_t mode);

// Users 0 to 3 read their own byte; 255 asks whether any user is redirected;
// every other value is 0.
uint8_t IsUserInputRedirected(Guest& g, uint8_t user);
// Users 0 to 3 set their own byte, 255 all four; other values do nothing.
void SetUserInputRedirect(Guest& g, uint8_t user);
void ClearUserInputRedirect(Guest& g, uint8_t user);

// Stores the controller object the pad states read for user `index` (0 to 3;
// other indexes name no entry and are ignored).
void SetUiInputDevice(Guest& g, uint32_t index, uint32_t device);
uint32_t UiInputDevice(uint32_t index);

}  // namespace title
