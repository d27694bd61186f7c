#pragma once
// The console's event objects as the title's asynchronous requests use them:
// create, set, test without waiting and close. Auto-reset events lose their
// signal when a test sees it.

#include <cstdint>

namespace title::xapi {

// A handle (never 0 or 0xFFFFFFFF).
uint32_t CreateEvent(bool manual_reset, bool initially_signalled);
// False for a handle that is not open.
bool SetEvent(uint32_t event);
// True when the event was signalled; an auto-reset event is reset by it.
bool TestEvent(uint32_t event);
// False for a handle that is not open.
bool CloseEvent(uint32_t event);
bool IsEventOpen(uint32_t event);
uint32_t OpenEventCount();

}  // namespace title::xapi
