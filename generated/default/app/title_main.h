#pragma once
// The title's spine: the process main that the C run-time start-up calls, the
// main function with its start-up, main loop and shutdown, and the render
// thread's loop.

#include <cstdint>

#include "generated/default/app/title_startup.h"
#include "generated/default/title_function.h"

namespace title {

namespace title_main_data {
inline constexpr uint32_t kRenderThreadName = 0x8200e374;
inline constexpr uint32_t kCommandLineSize = 256;  // 255 characters and the terminator
inline constexpr uint32_t kIdleThreadCount = 5;
inline constexpr uint32_t kIdleThreadStack = 2048;
inline constexpr uint32_t kIdleThreadStopWaitMs = 600;
inline constexpr uint32_t kRenderFrameHookSlot = 8;
}  // namespace title_main_data

// Joins argv[0..argc) into the 256-byte buffer, each argument followed by the
// separator; the join is cut at 255 characters.
void JoinCommandLine(Guest& g, int32_t argc, uint32_t argv, uint32_t buffer);
void TitleProcessMain(Guest& g, int32_t argc, uint32_t argv);
uint32_t IdleHardwareThread(Guest& g, GuestPtr<uint8_t> stop);
void TitleMain(Guest& g, GuestPtr<char> command_line);
uint32_t RenderThreadMain(Guest& g, uint32_t parameter);

}  // namespace title
