#pragma once
// The console's thread calls of the system API layer, over the kernel's thread
// exports: create (suspended or running), bind to a hardware thread, set the
// priority, resume, wait, sleep and exit.

#include <cstdint>

#include "generated/default/title_function.h"

namespace title::xapi {

constexpr uint32_t kCreateSuspended = 0x4;
constexpr uint32_t kInfinite = 0xFFFFFFFF;
constexpr uint32_t kWaitObject0 = 0;
constexpr uint32_t kWaitTimeout = 0x102;
constexpr uint32_t kWaitFailed = 0xFFFFFFFF;
constexpr uint32_t kHardwareThreads = 6;

// A handle, or 0 when no thread was created. `start` is a guest entry that
// receives `parameter`; its result is the thread's exit code. `id_out` may be 0.
uint32_t CreateThread(Guest& g, uint32_t security, uint32_t stack_size, uint32_t start, uint32_t parameter,
                      uint32_t flags, uint32_t id_out);
// Binds the thread to one hardware thread (0 to 5). The previous hardware
// thread, or -1 when the handle or the hardware thread is not valid.
int32_t SetThreadProcessor(Guest& g, uint32_t thread, uint32_t hardware_thread);
// Levels -15 and 15 reach the kernel as increments -16 and 16. True when set.
bool SetThreadPriority(Guest& g, uint32_t thread, int32_t priority);
// The previous suspend count, or -1.
int32_t ResumeThread(Guest& g, uint32_t thread);
// kWaitObject0, kWaitTimeout or kWaitFailed. kInfinite waits for ever.
uint32_t WaitForSingleObject(Guest& g, uint32_t handle, uint32_t milliseconds, bool alertable);
// Not alertable.
void Sleep(Guest& g, uint32_t milliseconds);
// Ends the calling guest thread; does not return.
[[noreturn]] void ExitThread(Guest& g, uint32_t exit_code);

}  // namespace title::xapi
