#pragma once
// The kernel of one runtime: its guest threads and their termination, the
// handle table through which the guest names kernel objects, the title id of the
// loaded image and the achievement manager.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "runtime/kernel/xobject.h"

namespace tern::memory {
class Memory;
class GuestHeap;
}  // namespace tern::memory

namespace tern::system {

class XThread;

struct AchievementEvent {
    uint32_t title_id = 0;
    uint32_t achievement_id = 0;
    std::string name;  // UTF-8
};

class AchievementManager {
  public:
    using Callback = std::function<void(const AchievementEvent&)>;
    // Ids start at 1; 0 is never given.
    uint64_t RegisterNotificationCallback(Callback callback);
    // False for an id that is not registered.
    bool UnregisterCallback(uint64_t id);
    // Hands the event to every registered callback, on the calling thread.
    void Notify(const AchievementEvent& event);

  private:
    std::mutex mutex_;
    uint64_t next_id_ = 1;
    std::map<uint64_t, std::shared_ptr<Callback>> callbacks_;
};

class KernelState {
  public:
    explicit KernelState(memory::Memory* memory);
    // Terminates the title and waits a little for its threads to end.
    ~KernelState();
    KernelState(const KernelState&) = delete;
    KernelState& operator=(const KernelState&) = delete;

    // The kernel state the guest's kernel exports work on (the last one made that still lives).
    static KernelState* shared();
    void MakeShared();

    memory::Memory* memory() const { return memory_; }

    uint32_t title_id() const { return title_id_.load(); }
    void set_title_id(uint32_t id) { title_id_.store(id); }

    AchievementManager* achievement_manager() { return &achievements_; }

    // Stops the title: threads that never started end unrun, and every guest
    // thread that waits or sleeps in the kernel (now or later) ends there.
    void TerminateTitle();
    bool is_terminating() const { return terminating_.load(); }

    // Guest threads that have not ended yet.
    void RegisterThread(XThread* thread);
    void UnregisterThread(XThread* thread);
    size_t live_thread_count();
    // The running thread whose guest object is at `guest_object`, or empty.
    object_ref<XThread> FindThreadByGuestObject(uint32_t guest_object);
    // True once every guest thread has ended, false when `limit` passes first.
    bool WaitForThreadsToEnd(std::chrono::milliseconds limit);

    // Handles: the guest's names for kernel objects. A handle holds a reference.
    static constexpr uint32_t kCurrentThreadHandle = 0xFFFFFFFE;
    uint32_t AddHandle(XObject* object);
    // The object of a handle (the current thread for kCurrentThreadHandle), or empty.
    object_ref<XObject> LookupHandle(uint32_t handle);
    template <class T>
    object_ref<T> LookupHandle(uint32_t handle, XObject::Type type) {
        object_ref<XObject> o = LookupHandle(handle);
        if (!o || o->type() != type) return {};
        return object_ref<T>(static_cast<T*>(o.release()));
    }
    Status CloseHandle(uint32_t handle);

  private:
    memory::Memory* memory_;
    std::atomic<uint32_t> title_id_{0};
    std::atomic<bool> terminating_{false};
    AchievementManager achievements_;

    std::mutex threads_mutex_;
    std::condition_variable threads_cv_;
    std::set<XThread*> threads_;

    std::mutex handles_mutex_;
    uint32_t next_handle_ = 0xF8000004;
    std::map<uint32_t, XObject*> handles_;
    KernelState* previous_shared_;
};

}  // namespace tern::system
