/*
 * Starts guest threads and wraps the platform's sleep, exit, wait and priority calls. StartThread
 * hands the entry and its argument over in an allocated record, which the trampoline reads on the
 * new thread and frees once the entry returns.
 */
#include "generated/default/users/title_threads.h"

#include "generated/default/core/alloc.h"
#include "generated/default/sdk/xapi/xapi_thread.h"

namespace title {

uint32_t ThreadStartTrampoline(Guest& g, GuestPtr<ThreadStartRecord> record) {
    uint32_t entry = record->entry;
    uint32_t parameter = record->parameter;
    // The entry's result is dropped; a thread that returns from its entry ends with 0.
    CallGuest<uint32_t>(g, entry, parameter);
    FreeTracked(g, record.address());
    return 0;
}
TITLE_FUNCTION(0x8210fac0, ThreadStartTrampoline);

uint32_t StartThread(Guest& g, uint32_t entry, uint32_t parameter, GuestPtr<char>, bool start_suspended,
                     int32_t priority, int32_t core) {
    // The record comes from the allocator and not from the stack because StartThread may return
    // before the new thread has read it.
    auto record = GuestPtr<ThreadStartRecord>(AllocTracked(g, sizeof(ThreadStartRecord)));
    if (!record) return 0;
    record->entry = entry;
    record->parameter = parameter;
    // Creation is suspended whatever the caller asked for, so that processor and priority are set
    // before the entry runs. Core 2, for example, becomes hardware thread 4.
    uint32_t thread = xapi::CreateThread(g, 0, 0, GuestAddressOf<&ThreadStartTrampoline>(), record.address(),
                                         xapi::kCreateSuspended, 0);
    if (thread == 0) return 0;
    // A core outside 0 to 2 names no hardware thread: the binding fails and the
    // thread stays where the platform put it.
    xapi::SetThreadProcessor(g, thread, uint32_t(core) * 2);
    // This priority goes to the platform as given, without MapThreadPriorityLevel.
    xapi::SetThreadPriority(g, thread, priority);
    if (!start_suspended) xapi::ResumeThread(g, thread);
    return thread;
}
TITLE_FUNCTION(0x8210fb08, StartThread);

void SleepMs(Guest& g, uint32_t milliseconds) { xapi::Sleep(g, milliseconds); }
TITLE_FUNCTION(0x8210fba8, SleepMs);

void ExitCurrentThread(Guest& g) { xapi::ExitThread(g, 0); }
TITLE_FUNCTION(0x8210fbb0, ExitCurrentThread);

uint32_t WaitForThread(Guest& g, uint32_t thread) {
    return xapi::WaitForSingleObject(g, thread, xapi::kInfinite, false);
}
TITLE_FUNCTION(0x8210fbb8, WaitForThread);

// Level 2 stays 2, while 3 falls to the default and becomes 0.
int32_t MapThreadPriorityLevel(int32_t level) {
    switch (level) {
        case 1:
        case 2:
        case 15:
        case -1:
        case -2:
        case -15:
            return level;
        default:
            return 0;
    }
}

bool SetThreadPriorityLevel(Guest& g, uint32_t thread, int32_t level) {
    return xapi::SetThreadPriority(g, thread, MapThreadPriorityLevel(level));
}
TITLE_FUNCTION(0x8210fc88, SetThreadPriorityLevel);

}  // namespace title
