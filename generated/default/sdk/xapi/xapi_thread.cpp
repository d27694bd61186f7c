/*
 * Wraps the kernel's thread exports in calls with simple arguments and results. Each wrapper
 * passes a thunk to CallKernel, with a StackBuffer where the kernel needs guest memory for a word;
 * where a status is checked, a failure becomes the wrapper's own answer, such as 0 or -1. Changing
 * affinity or priority first needs a referenced kernel object, which is released again after the
 * call. Waiting and sleeping share one form of timeout, a negative count of 100 ns units.
 */
#include "generated/default/sdk/xapi/xapi_thread.h"

#include <cstdlib>

#include "generated/default/sdk/xapi/xapi_kernel.h"

namespace title::xapi {

namespace {

using tern::kernel::ImportThunk;

ImportThunk kExCreateThread{"__imp__ExCreateThread"};
ImportThunk kObReferenceObjectByHandle{"__imp__ObReferenceObjectByHandle"};
ImportThunk kObDereferenceObject{"__imp__ObDereferenceObject"};
ImportThunk kKeSetAffinityThread{"__imp__KeSetAffinityThread"};
ImportThunk kKeSetBasePriorityThread{"__imp__KeSetBasePriorityThread"};
ImportThunk kNtResumeThread{"__imp__NtResumeThread"};
ImportThunk kNtWaitForSingleObjectEx{"__imp__NtWaitForSingleObjectEx"};
ImportThunk kKeDelayExecutionThread{"__imp__KeDelayExecutionThread"};
ImportThunk kExTerminateThread{"__imp__ExTerminateThread"};

constexpr uint32_t kKernelCreateSuspended = 0x1;
constexpr uint32_t kUserMode = 1;
constexpr int64_t kTicksPerMillisecond = 10'000;  // 100 ns units

// Status words with the top bit set are failures, so 0x102, the timeout answer of a wait, passes
// as a normal result.
bool Failed(uint32_t status) { return status >= 0x80000000u; }

// The kernel object of a thread handle, referenced; 0 when there is none.
uint32_t ReferenceThread(Guest& g, uint32_t thread) {
    // Whoever gets a nonzero object from here owns one reference and must hand it to
    // kObDereferenceObject on each path out.
    StackBuffer out(g, 4);
    uint32_t status = CallKernel<uint32_t>(g, kObReferenceObjectByHandle, thread, 0u, out.address());
    return Failed(status) ? 0 : Load32(out.address());
}

}  // namespace

uint32_t CreateThread(Guest& g, uint32_t, uint32_t stack_size, uint32_t start, uint32_t parameter,
                      uint32_t flags, uint32_t id_out) {
    StackBuffer out(g, 4);
    // The two flag sets differ: 0x4 from the caller becomes 0x1 for the kernel, and other caller
    // bits are dropped.
    uint32_t kernel_flags = (flags & kCreateSuspended) ? kKernelCreateSuspended : 0;
    uint32_t status = CallKernel<uint32_t>(g, kExCreateThread, out.address(), stack_size, id_out, 0u, start,
                                           parameter, kernel_flags);
    return Failed(status) ? 0 : Load32(out.address());
}

int32_t SetThreadProcessor(Guest& g, uint32_t thread, uint32_t hardware_thread) {
    if (hardware_thread >= 32) return -1;
    uint32_t object = ReferenceThread(g, thread);
    if (!object) return -1;
    StackBuffer out(g, 4);
    uint32_t status =
        CallKernel<uint32_t>(g, kKeSetAffinityThread, object, 1u << hardware_thread, out.address());
    // The reference goes back before the status is looked at, so the failure return cannot leak
    // it.
    CallKernel(g, kObDereferenceObject, object);
    if (Failed(status)) return -1;
    uint32_t previous_mask = Load32(out.address());
    // Turns the previous mask back into a number by its lowest set bit: 0x10 gives 4.
    for (int32_t i = 0; i < 32; ++i) {
        if (previous_mask & (1u << i)) return i;
    }
    return 0;
}

bool SetThreadPriority(Guest& g, uint32_t thread, int32_t priority) {
    int32_t increment = priority;
    if (priority == 15) increment = 16;
    if (priority == -15) increment = -16;
    uint32_t object = ReferenceThread(g, thread);
    if (!object) return false;
    CallKernel<int32_t>(g, kKeSetBasePriorityThread, object, increment);
    CallKernel(g, kObDereferenceObject, object);
    return true;
}

int32_t ResumeThread(Guest& g, uint32_t thread) {
    StackBuffer out(g, 4);
    uint32_t status = CallKernel<uint32_t>(g, kNtResumeThread, thread, out.address());
    return Failed(status) ? -1 : int32_t(Load32(out.address()));
}

uint32_t WaitForSingleObject(Guest& g, uint32_t handle, uint32_t milliseconds, bool alertable) {
    StackBuffer timeout(g, 8);
    uint32_t timeout_address = 0;
    if (milliseconds != kInfinite) {
        // Negative means relative to now: 16 ms becomes -160,000. For kInfinite the address stays
        // 0, which waits without a limit.
        Store64(timeout.address(), uint64_t(-int64_t(milliseconds) * kTicksPerMillisecond));
        timeout_address = timeout.address();
    }
    uint32_t status = CallKernel<uint32_t>(g, kNtWaitForSingleObjectEx, handle, kUserMode,
                                           uint32_t(alertable ? 1 : 0), timeout_address);
    return Failed(status) ? kWaitFailed : status;
}

void Sleep(Guest& g, uint32_t milliseconds) {
    StackBuffer interval(g, 8);
    Store64(interval.address(), uint64_t(-int64_t(milliseconds) * kTicksPerMillisecond));
    CallKernel<uint32_t>(g, kKeDelayExecutionThread, kUserMode, 0u, interval.address());
}

void ExitThread(Guest& g, uint32_t exit_code) {
    CallKernel(g, kExTerminateThread, exit_code);
    // The export unwinds the thread; it comes back only when the caller is no guest thread.
    std::abort();
}

}  // namespace title::xapi
