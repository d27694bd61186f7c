#pragma once
// The title's thread wrappers. Every thread the title's own code starts goes
// through StartThread: created suspended, bound to the first hardware thread of
// a core (core x 2), given its priority and resumed; it begins in the start
// trampoline, which runs the entry and frees the start record.

#include <cstdint>

#include "generated/default/title_function.h"

namespace title {

struct ThreadStartRecord {
    be<uint32_t> entry;      // guest code address
    be<uint32_t> parameter;  // the entry's argument
};
static_assert(sizeof(ThreadStartRecord) == 8);

// A thread handle, or 0 when no thread was created. The name is not read.
uint32_t StartThread(Guest& g, uint32_t entry, uint32_t parameter, GuestPtr<char> name, bool start_suspended,
                     int32_t priority, int32_t core);
uint32_t ThreadStartTrampoline(Guest& g, GuestPtr<ThreadStartRecord> record);
void SleepMs(Guest& g, uint32_t milliseconds);
// Ends the calling thread with exit code 0; does not return.
void ExitCurrentThread(Guest& g);
// Waits without time-out; the platform's wait result.
uint32_t WaitForThread(Guest& g, uint32_t thread);
// 1, 2, 15, -1, -2 and -15 pass unchanged, anything else becomes 0.
bool SetThreadPriorityLevel(Guest& g, uint32_t thread, int32_t level);
int32_t MapThreadPriorityLevel(int32_t level);

}  // namespace title
