// The kernel exports behind the platform's threads, waits, events, handles and
// critical sections. Arguments come in r3, r4, ... in the order listed; the
// result goes to r3.
//
//   ExCreateThread(handle_out*, stack_size, thread_id_out*, startup, start, context, flags) -> status
//       flags bit 0 (kCreateSuspended): the thread stays suspended; the guest stack size is fixed.
//       With a start-up routine the thread begins there with the start address in r3, the context in r4.
//   NtResumeThread(handle, previous_suspend_count_out*) -> status
//   ObReferenceObjectByHandle(handle, object_type, object_out*) -> status (threads only)
//   ObDereferenceObject(object)
//   KeSetAffinityThread(thread_object, mask, previous_mask_out*) -> status (hardware threads 0 to 5)
//   KeSetBasePriorityThread(thread_object, increment) -> previous increment
//   NtWaitForSingleObjectEx(handle, wait_mode, alertable, timeout*) -> status
//   NtWaitForMultipleObjectsEx(count, handles*, wait_type (0 all, 1 any), wait_mode, alertable, timeout*) ->
//   status KeDelayExecutionThread(wait_mode, alertable, interval*) -> status ExTerminateThread(exit_code):
//   does not return NtClose(handle) -> status NtCreateEvent(handle_out*, attributes, event_type (0
//   notification, 1 synchronisation), initial_state) -> status NtSetEvent(handle, previous_state_out*) ->
//   status; NtClearEvent(handle) -> status RtlInitializeCriticalSection(cs*), RtlEnterCriticalSection(cs*),
//   RtlLeaveCriticalSection(cs*), RtlTryEnterCriticalSection(cs*) -> 1 when taken, else 0
// Timeouts are guest 64-bit values in 100 ns units (negative: relative); a null pointer waits for ever.

#include <optional>
#include <vector>

#include "generated/default/title_function.h"
#include "runtime/kernel/critical_section.h"
#include "runtime/kernel/kernel_exports.h"
#include "runtime/kernel/kernel_state.h"
#include "runtime/kernel/xthread.h"

namespace tern::kernel {

namespace {

using system::KernelState;
using system::kStatusInvalidHandle;
using system::kStatusInvalidParameter;
using system::object_ref;
using system::XObject;
using system::XThread;

constexpr uint32_t kCreateSuspended = 0x1;
constexpr uint32_t kMaximumWaitObjects = 64;

using U32Out = GuestPtr<be<uint32_t>>;
using TimeoutIn = GuestPtr<be<int64_t>>;

// Null until a first kernel state is made, so each caller checks the result before using it.
KernelState* Kernel() { return KernelState::shared(); }

// Keeps a missing timeout apart from a timeout of 0: a null guest pointer gives an empty optional,
// which callers pass on as a null pointer, while a stored 0 is passed on as a real value. A stored
// -10000 means one millisecond from now.
std::optional<int64_t> ReadTimeout(TimeoutIn timeout) {
    if (!timeout) return std::nullopt;
    return int64_t(*timeout);
}

// Creates the thread, then names it with a handle. The stack size argument is ignored, and both
// output words are optional. On failure neither of them is written.
uint32_t ExCreateThread(Guest&, U32Out handle_out, uint32_t, U32Out thread_id_out, uint32_t startup,
                        uint32_t start, uint32_t context, uint32_t flags) {
    KernelState* kernel = Kernel();
    if (!kernel || !start) return kStatusInvalidParameter;
    XThread::CreateParams params;
    params.start_address = start;
    params.start_context = context;
    params.startup_address = startup;
    // Only bit 0 counts: flags of 0x5 give a suspended thread, flags of 0x4 a running one.
    params.suspended = (flags & kCreateSuspended) != 0;
    object_ref<XThread> thread = XThread::Create(kernel, params);
    if (!thread) return kStatusUnsuccessful;
    // The table takes its own reference, so the thread object outlives the local one that is
    // dropped on return.
    uint32_t handle = kernel->AddHandle(thread.get());
    if (handle_out) *handle_out = handle;
    if (thread_id_out) *thread_id_out = thread->thread_id();
    return kStatusSuccess;
}
KERNEL_EXPORT(ExCreateThread, &title::TranslatedEntry<&ExCreateThread>);

// Empty both for an unknown handle and for a handle of another type, such as an event. The
// current-thread handle 0xFFFFFFFE works here too, because LookupHandle resolves it before it
// searches the table.
object_ref<XThread> ThreadOfHandle(uint32_t handle) {
    KernelState* kernel = Kernel();
    if (!kernel) return {};
    return kernel->LookupHandle<XThread>(handle, XObject::Type::Thread);
}

uint32_t NtResumeThread(Guest&, uint32_t handle, U32Out previous_out) {
    object_ref<XThread> thread = ThreadOfHandle(handle);
    if (!thread) return kStatusInvalidHandle;
    uint32_t previous = 0;
    Status status = thread->Resume(&previous);
    // Written whatever status Resume gave; the word is 0 if Resume left the count untouched.
    if (previous_out) *previous_out = previous;
    return status;
}
KERNEL_EXPORT(NtResumeThread, &title::TranslatedEntry<&NtResumeThread>);

// Turns a thread handle into the address of the thread's guest object, the value that
// KeSetAffinityThread and KeSetBasePriorityThread take. The object type argument is ignored, and
// the reference taken here ends on return, so the guest's pointer holds none.
uint32_t ObReferenceObjectByHandle(Guest&, uint32_t handle, uint32_t, U32Out object_out) {
    object_ref<XThread> thread = ThreadOfHandle(handle);
    // The output word is written on failure as well, as 0, so the guest does not go on with a
    // stale address.
    if (object_out) *object_out = thread ? thread->guest_object() : 0;
    // A second, untyped lookup tells the two failures apart: an event's handle answers a type
    // mismatch, a handle that is not in the table an invalid handle.
    if (!thread)
        return Kernel() && Kernel()->LookupHandle(handle) ? system::kStatusObjectTypeMismatch
                                                          : kStatusInvalidHandle;
    return kStatusSuccess;
}
KERNEL_EXPORT(ObReferenceObjectByHandle, &title::TranslatedEntry<&ObReferenceObjectByHandle>);

// Thread objects stay valid while their handle is open; nothing to count here.
void ObDereferenceObject(Guest&, uint32_t) {}
KERNEL_EXPORT(ObDereferenceObject, &title::TranslatedEntry<&ObDereferenceObject>);

// Searches the registered threads by guest address, so a thread that has unregistered is no longer
// found even if a handle to it is still open. The returned reference keeps the thread object alive
// while the caller works on it.
object_ref<XThread> ThreadOfObject(uint32_t object) {
    KernelState* kernel = Kernel();
    return kernel ? kernel->FindThreadByGuestObject(object) : object_ref<XThread>{};
}

uint32_t KeSetAffinityThread(Guest&, uint32_t object, uint32_t mask, U32Out previous_out) {
    object_ref<XThread> thread = ThreadOfObject(object);
    if (!thread) return kStatusInvalidHandle;
    // Read before SetAffinity replaces it. A rejected mask returns before the output word is
    // written.
    uint32_t previous = thread->affinity();
    if (!thread->SetAffinity(mask)) return kStatusInvalidParameter;
    if (previous_out) *previous_out = previous;
    return kStatusSuccess;
}
KERNEL_EXPORT(KeSetAffinityThread, &title::TranslatedEntry<&KeSetAffinityThread>);

// Hands the increment to SetPriority as it is and returns the value held before. There is no
// status in this call, so an unknown object answers 0.
int32_t KeSetBasePriorityThread(Guest&, uint32_t object, int32_t increment) {
    object_ref<XThread> thread = ThreadOfObject(object);
    if (!thread) return 0;
    int32_t previous = thread->priority();
    thread->SetPriority(increment);
    return previous;
}
KERNEL_EXPORT(KeSetBasePriorityThread, &title::TranslatedEntry<&KeSetBasePriorityThread>);

// Works on any kind of object a handle can name, since the lookup is untyped. The reference held
// in the local variable keeps the object alive through the wait, even if another thread closes the
// handle meanwhile.
uint32_t NtWaitForSingleObjectEx(Guest&, uint32_t handle, uint32_t wait_mode, uint32_t alertable,
                                 TimeoutIn timeout) {
    KernelState* kernel = Kernel();
    object_ref<XObject> object = kernel ? kernel->LookupHandle(handle) : object_ref<XObject>{};
    if (!object) return kStatusInvalidHandle;
    std::optional<int64_t> t = ReadTimeout(timeout);
    // Only the low byte of the alertable argument is used: 0x100 counts as 0. The timeout pointer
    // refers to the local optional, which lives until Wait returns.
    return object->Wait(0, wait_mode, alertable & 0xFF, t ? &*t : nullptr);
}
KERNEL_EXPORT(NtWaitForSingleObjectEx, &title::TranslatedEntry<&NtWaitForSingleObjectEx>);

uint32_t NtWaitForMultipleObjectsEx(Guest&, uint32_t count, GuestPtr<be<uint32_t>> handles,
                                    uint32_t wait_type, uint32_t wait_mode, uint32_t alertable,
                                    TimeoutIn timeout) {
    KernelState* kernel = Kernel();
    // A count of 64 is accepted, 65 and 0 are not. Checking the count first also bounds how many
    // guest words the loop below reads.
    if (!kernel || count == 0 || count > kMaximumWaitObjects || !handles || wait_type > 1) {
        return kStatusInvalidParameter;
    }
    // Two lists in the same order: the first owns a reference to each object for the length of the
    // wait, the second holds the plain pointers that WaitMultiple takes.
    std::vector<object_ref<XObject>> refs;
    std::vector<XObject*> objects;
    for (uint32_t i = 0; i < count; ++i) {
        refs.push_back(kernel->LookupHandle(handles[i]));
        // One bad handle fails the whole call before any waiting starts; the references collected
        // so far are released on return.
        if (!refs.back()) return kStatusInvalidHandle;
        objects.push_back(refs.back().get());
    }
    std::optional<int64_t> t = ReadTimeout(timeout);
    // The second argument asks for all objects: wait type 0 gives true, wait type 1 gives false,
    // so one object is enough.
    return XObject::WaitMultiple(objects, wait_type == 0, 0, wait_mode, alertable & 0xFF, t ? &*t : nullptr);
}
KERNEL_EXPORT(NtWaitForMultipleObjectsEx, &title::TranslatedEntry<&NtWaitForMultipleObjectsEx>);

// Ignores the wait mode and the alertable flag. The answer is success whatever the interval was,
// and a null interval reaches Delay as a null pointer.
uint32_t KeDelayExecutionThread(Guest&, uint32_t, uint32_t, TimeoutIn interval) {
    std::optional<int64_t> t = ReadTimeout(interval);
    XObject::Delay(t ? &*t : nullptr);
    return kStatusSuccess;
}
KERNEL_EXPORT(KeDelayExecutionThread, &title::TranslatedEntry<&KeDelayExecutionThread>);

void ExTerminateThread(Guest&, uint32_t exit_code) {
    // Only a guest thread can be ended; any other caller just returns.
    if (XThread::GetCurrentThread()) XThread::ExitCurrent(exit_code);
}
KERNEL_EXPORT(ExTerminateThread, &title::TranslatedEntry<&ExTerminateThread>);

// Removes the handle from the table and drops its reference; the object itself stays while others
// hold it. The current-thread handle has no table entry, so closing it answers an invalid handle.
uint32_t NtClose(Guest&, uint32_t handle) {
    KernelState* kernel = Kernel();
    return kernel ? kernel->CloseHandle(handle) : kStatusInvalidHandle;
}
KERNEL_EXPORT(NtClose, &title::TranslatedEntry<&NtClose>);

// The output word is required here, unlike in ExCreateThread, because an event without a handle
// could not be reached. The attributes argument is ignored.
uint32_t NtCreateEvent(Guest&, U32Out handle_out, uint32_t, uint32_t event_type, uint32_t initial_state) {
    KernelState* kernel = Kernel();
    if (!kernel || !handle_out || event_type > 1) return kStatusInvalidParameter;
    // Type 0, a notification event, passes true as the first argument. The initial state is judged
    // by its low byte alone, so 0x100 starts the event unset. Once this function returns, the
    // handle's reference keeps the event.
    auto event = system::make_object<system::XEvent>(event_type == 0, (initial_state & 0xFF) != 0);
    *handle_out = kernel->AddHandle(event.get());
    return kStatusSuccess;
}
KERNEL_EXPORT(NtCreateEvent, &title::TranslatedEntry<&NtCreateEvent>);

// Empty for an unknown handle and for a handle of another type, so NtSetEvent and NtClearEvent
// answer an invalid handle in both cases.
object_ref<system::XEvent> EventOfHandle(uint32_t handle) {
    KernelState* kernel = Kernel();
    return kernel ? kernel->LookupHandle<system::XEvent>(handle, XObject::Type::Event)
                  : object_ref<system::XEvent>{};
}

uint32_t NtSetEvent(Guest&, uint32_t handle, U32Out previous_out) {
    object_ref<system::XEvent> event = EventOfHandle(handle);
    if (!event) return kStatusInvalidHandle;
    // Set returns the earlier state in the same call, so no separate read is needed that another
    // thread could get in front of.
    int32_t previous = event->Set();
    if (previous_out) *previous_out = uint32_t(previous);
    return kStatusSuccess;
}
KERNEL_EXPORT(NtSetEvent, &title::TranslatedEntry<&NtSetEvent>);

uint32_t NtClearEvent(Guest&, uint32_t handle) {
    object_ref<system::XEvent> event = EventOfHandle(handle);
    if (!event) return kStatusInvalidHandle;
    event->Reset();
    return kStatusSuccess;
}
KERNEL_EXPORT(NtClearEvent, &title::TranslatedEntry<&NtClearEvent>);

// A null address is ignored in this and the other critical section exports, since they would
// otherwise work on guest address 0.
void RtlInitializeCriticalSection(Guest&, uint32_t cs) {
    if (cs) InitializeCriticalSection(cs);
}
KERNEL_EXPORT(RtlInitializeCriticalSection, &title::TranslatedEntry<&RtlInitializeCriticalSection>);

// Blocks until the section is taken, except for a null address, which returns at once with nothing
// held.
void RtlEnterCriticalSection(Guest&, uint32_t cs) {
    if (cs) EnterCriticalSection(cs);
}
KERNEL_EXPORT(RtlEnterCriticalSection, &title::TranslatedEntry<&RtlEnterCriticalSection>);

// The null test comes first and short-circuits, so a null address answers 0, the same as a section
// held by another thread.
uint32_t RtlTryEnterCriticalSection(Guest&, uint32_t cs) { return cs && TryEnterCriticalSection(cs) ? 1 : 0; }
KERNEL_EXPORT(RtlTryEnterCriticalSection, &title::TranslatedEntry<&RtlTryEnterCriticalSection>);

void RtlLeaveCriticalSection(Guest&, uint32_t cs) {
    if (cs) LeaveCriticalSection(cs);
}
KERNEL_EXPORT(RtlLeaveCriticalSection, &title::TranslatedEntry<&RtlLeaveCriticalSection>);

}  // namespace

}  // namespace tern::kernel
