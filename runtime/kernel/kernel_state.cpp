/*
 * Tracks the live guest threads and the handles of one kernel, and hands achievement events to
 * callbacks. Threads sit in their set as plain pointers without a reference, while each handle
 * owns one reference to its object. Termination sets a flag once and wakes the waiters; each
 * UnregisterThread call then signals the destructor's wait, which ends when the set is empty.
 * Threads, handles and callbacks each have their own mutex.
 */
#include "runtime/kernel/kernel_state.h"

#include <atomic>
#include <vector>

#include "runtime/kernel/kernel_log.h"
#include "runtime/kernel/xthread.h"

namespace tern::system {

namespace {
std::atomic<KernelState*> g_shared{nullptr};
// How long the kernel's end waits for guest threads that are still running.
constexpr std::chrono::milliseconds kThreadEndLimit{2000};
}  // namespace

uint64_t AchievementManager::RegisterNotificationCallback(Callback callback) {
    std::lock_guard lock(mutex_);
    uint64_t id = next_id_++;
    callbacks_.emplace(id, std::make_shared<Callback>(std::move(callback)));
    return id;
}

bool AchievementManager::UnregisterCallback(uint64_t id) {
    std::lock_guard lock(mutex_);
    return callbacks_.erase(id) != 0;
}

void AchievementManager::Notify(const AchievementEvent& event) {
    std::vector<std::shared_ptr<Callback>> targets;
    {
        std::lock_guard lock(mutex_);
        // Copying the shared pointers keeps a callback alive for this round even if it is
        // unregistered meanwhile.
        for (auto& [id, cb] : callbacks_) targets.push_back(cb);
    }
    // Called outside the lock, so a callback may unregister itself.
    for (auto& cb : targets) {
        if (*cb) (*cb)(event);
    }
}

// Remembers the state it displaces, so the destructor can put it back.
KernelState::KernelState(memory::Memory* memory) : memory_(memory), previous_shared_(g_shared.load()) {
    g_shared.store(this);
}

KernelState::~KernelState() {
    // Threads are told to end before the handles go, since they may still use the objects behind
    // them.
    TerminateTitle();
    if (!WaitForThreadsToEnd(kThreadEndLimit)) {
        KERNEL_LOG(warn, "kernel: {} guest thread(s) still running at shutdown", live_thread_count());
    }
    std::map<uint32_t, XObject*> handles;
    {
        std::lock_guard lock(handles_mutex_);
        handles.swap(handles_);
    }
    // Released outside the lock: a destructor run from here would deadlock if it used the handle
    // table.
    for (auto& [handle, object] : handles) object->Release();
    KernelState* self = this;
    // Puts the earlier state back only if this one is still shared; otherwise the newer choice
    // stands.
    g_shared.compare_exchange_strong(self, previous_shared_);
}

KernelState* KernelState::shared() { return g_shared.load(); }
void KernelState::MakeShared() { g_shared.store(this); }

void KernelState::TerminateTitle() {
    if (terminating_.exchange(true)) return;
    KERNEL_LOG(info, "kernel: terminating the title");
    {
        std::lock_guard lock(threads_mutex_);
        for (XThread* t : threads_) t->WakeForTermination();
    }
    WakeAllWaiters();
}

void KernelState::RegisterThread(XThread* thread) {
    std::lock_guard lock(threads_mutex_);
    threads_.insert(thread);
}

void KernelState::UnregisterThread(XThread* thread) {
    std::lock_guard lock(threads_mutex_);
    threads_.erase(thread);
    threads_cv_.notify_all();
}

size_t KernelState::live_thread_count() {
    std::lock_guard lock(threads_mutex_);
    return threads_.size();
}

object_ref<XThread> KernelState::FindThreadByGuestObject(uint32_t guest_object) {
    std::lock_guard lock(threads_mutex_);
    for (XThread* t : threads_) {
        // Retained under the lock, so the thread cannot unregister between the match and the new
        // reference.
        if (t->guest_object() == guest_object) return object_ref<XThread>::Retained(t);
    }
    return {};
}

bool KernelState::WaitForThreadsToEnd(std::chrono::milliseconds limit) {
    std::unique_lock lock(threads_mutex_);
    return threads_cv_.wait_for(lock, limit, [&] { return threads_.empty(); });
}

uint32_t KernelState::AddHandle(XObject* object) {
    // This reference belongs to the table entry; CloseHandle or the destructor gives it up.
    object->Retain();
    std::lock_guard lock(handles_mutex_);
    uint32_t handle = next_handle_;
    // Handles go up in steps of 4: 0xF8000004, then 0xF8000008.
    next_handle_ += 4;
    handles_.emplace(handle, object);
    return handle;
}

object_ref<XObject> KernelState::LookupHandle(uint32_t handle) {
    if (handle == kCurrentThreadHandle) return object_ref<XObject>::Retained(XThread::GetCurrentThread());
    std::lock_guard lock(handles_mutex_);
    auto it = handles_.find(handle);
    if (it == handles_.end()) return {};
    return object_ref<XObject>::Retained(it->second);
}

Status KernelState::CloseHandle(uint32_t handle) {
    XObject* object = nullptr;
    {
        std::lock_guard lock(handles_mutex_);
        auto it = handles_.find(handle);
        if (it == handles_.end()) return kStatusInvalidHandle;
        object = it->second;
        handles_.erase(it);
    }
    object->Release();
    return kStatusSuccess;
}

}  // namespace tern::system
