/*
 * Wraps the kernel's critical section calls behind a lock named by its guest address. CreateLock
 * allocates and initialises the memory, Lock and Unlock pass its address to the kernel, and
 * DestroyLock gives the memory back. Zero is accepted throughout, so a caller whose allocation
 * failed can run the same code without a lock.
 */
#include "generated/default/users/title_lock.h"

#include "generated/default/core/alloc.h"
#include "generated/default/sdk/xapi/xapi_kernel.h"

namespace title {

namespace {
tern::kernel::ImportThunk kRtlInitializeCriticalSection{"__imp__RtlInitializeCriticalSection"};
tern::kernel::ImportThunk kRtlEnterCriticalSection{"__imp__RtlEnterCriticalSection"};
tern::kernel::ImportThunk kRtlTryEnterCriticalSection{"__imp__RtlTryEnterCriticalSection"};
tern::kernel::ImportThunk kRtlLeaveCriticalSection{"__imp__RtlLeaveCriticalSection"};
}  // namespace

uint32_t CreateLock(Guest& g) {
    uint32_t lock = AllocTracked(g, kTitleLockSize);
    if (lock) xapi::CallKernel(g, kRtlInitializeCriticalSection, lock);
    return lock;
}
TITLE_FUNCTION(0x8210fbc0, CreateLock);

void DestroyLock(Guest& g, uint32_t lock) {
    if (lock) FreeTracked(g, lock);
}
TITLE_FUNCTION(0x8210fbf8, DestroyLock);

// Only the low byte of the wait argument counts: 0x100 tries once, 0x101 blocks. After a false
// result the caller must not call Unlock.
bool Lock(Guest& g, uint32_t lock, uint32_t wait) {
    if (lock == 0) return false;
    if (uint8_t(wait) != 0) {
        xapi::CallKernel(g, kRtlEnterCriticalSection, lock);
        return true;
    }
    return xapi::CallKernel<uint32_t>(g, kRtlTryEnterCriticalSection, lock) != 0;
}
TITLE_FUNCTION(0x8210fc08, Lock);

void Unlock(Guest& g, uint32_t lock) {
    if (lock) xapi::CallKernel(g, kRtlLeaveCriticalSection, lock);
}
TITLE_FUNCTION(0x8210fc78, Unlock);

// Two routines of this block that nothing calls; they keep their entries.
void EmptyLockRoutineA(Guest&) {}
TITLE_FUNCTION(0x8210fc04, EmptyLockRoutineA);
void EmptyLockRoutineB(Guest&) {}
TITLE_FUNCTION(0x8210fc84, EmptyLockRoutineB);

}  // namespace title
