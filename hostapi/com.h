#pragma once
// COM start-up and shut-down of a Windows program's UI thread. Nothing here
// needs COM: start-up always succeeds and shut-down does nothing.

#include <cstdint>

namespace hostapi {

constexpr uint32_t kCoinitApartmentThreaded = 0x2;

// 0 (success) or a negative result.
int32_t CoInitializeEx(void* reserved, uint32_t flags);
void CoUninitialize();

}  // namespace hostapi
