#pragma once
// A waitable timer as a Windows program makes and uses one: created once, armed
// for a relative due time in 100 ns units, waited on. Here it is a timerfd on
// the monotonic clock, which already has the high resolution the flag asks for.

#include <cstdint>

namespace hostapi {

struct WaitableTimer;  // opaque; never freed once made, as a process-lifetime handle is

constexpr uint32_t kCreateWaitableTimerHighResolution = 0x00000002;
constexpr uint32_t kTimerAllAccess = 0x001F0003;
constexpr uint32_t kWaitInfinite = 0xFFFFFFFF;
constexpr uint32_t kWaitObject0 = 0;
constexpr uint32_t kWaitTimeout = 258;
constexpr uint32_t kWaitFailed = 0xFFFFFFFF;

// Null when the timer cannot be made (the system is out of descriptors, or an
// unknown flag is asked for). Name and security attributes are not supported:
// anything but null fails.
WaitableTimer* CreateWaitableTimerExW(const void* attributes, const wchar_t* name, uint32_t flags,
                                      uint32_t access);

// Arms the timer. A negative due time is relative (100 ns units), a positive one
// is not supported here and fails, as do a period and a completion routine.
bool SetWaitableTimer(WaitableTimer* timer, const int64_t* due_time, int32_t period_ms, void* routine,
                      void* routine_argument, bool resume);

// Waits until the armed timer fires or the time-out (milliseconds) passes; a
// timer that has fired stays signalled until it is armed again.
uint32_t WaitForSingleObject(WaitableTimer* timer, uint32_t timeout_ms);

}  // namespace hostapi
