#pragma once
// A guest thread: a host thread with its own guest context, guest stack and
// processor block. It is created suspended, runs its guest entry through the
// indirect-call path once its suspend count reaches zero, and is signalled when
// the entry returns (or the thread exits).

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "runtime/kernel/guest_thread_state.h"
#include "runtime/kernel/xobject.h"

namespace tern::system {

class KernelState;

class XThread : public XObject {
  public:
    struct CreateParams {
        uint32_t start_address = 0;  // guest entry
        uint32_t start_context = 0;  // its argument, in r3
        // When set, the thread begins here instead, with the entry in r3 and its
        // argument in r4 (the platform's thread start-up routine).
        uint32_t startup_address = 0;
        bool suspended = true;
        int32_t priority = 0;
        uint32_t affinity_mask = 0;  // 0: not bound
        std::string name;
    };

    // Creates the host thread, suspended until `Resume` brings its suspend
    // count to zero (or running at once when `suspended` is false). Empty when
    // the host cannot start another thread.
    static object_ref<XThread> Create(KernelState* kernel, const CreateParams& params);

    // Lowers the suspend count by one; the thread starts when it reaches zero.
    // The count before the call goes to `previous_suspend_count`.
    Status Resume(uint32_t* previous_suspend_count = nullptr);

    // Hardware threads 0 to 5 exist; a mask naming any other fails and changes nothing.
    static constexpr uint32_t kHardwareThreadMask = 0x3F;
    bool SetAffinity(uint32_t mask);
    uint32_t affinity() const { return affinity_.load(); }
    // The guest's base priority; recorded for the guest, the host schedules its threads itself.
    void SetPriority(int32_t priority) { priority_.store(priority); }
    int32_t priority() const { return priority_.load(); }

    uint32_t thread_id() const { return thread_id_; }
    const std::string& name() const { return name_; }
    bool is_terminated() const;
    uint32_t exit_code() const;
    KernelState* kernel_state() const { return kernel_; }
    kernel::GuestThreadState& guest_state() { return *state_; }
    // The guest address that names this thread to kernel calls taking a thread
    // object (inside its processor block page, clear of the local storage).
    static constexpr uint32_t kGuestObjectOffset = 0x400;
    uint32_t guest_object() const { return state_->processor_block() + kGuestObjectOffset; }

    // The guest thread running on the calling host thread, or null.
    static XThread* GetCurrentThread();
    // Ends the calling guest thread with `exit_code`: unwinds to the thread's
    // start and signals it. Must be called on a guest thread.
    [[noreturn]] static void ExitCurrent(uint32_t exit_code);

    // Lets a thread that never started see the title's termination and end unrun.
    void WakeForTermination();

  protected:
    bool IsSignaled(uint32_t) const override { return terminated_; }

  private:
    XThread(KernelState* kernel, const CreateParams& params);
    ~XThread() override;

    void Run();
    void MarkTerminated(uint32_t exit_code);

    KernelState* kernel_;
    std::unique_ptr<kernel::GuestThreadState> state_;
    uint32_t thread_id_;
    std::string name_;
    uint32_t start_address_;
    uint32_t start_context_;
    uint32_t startup_address_;
    std::atomic<int32_t> priority_;
    std::atomic<uint32_t> affinity_;

    std::mutex start_mutex_;
    std::condition_variable start_cv_;
    uint32_t suspend_count_;  // guarded by start_mutex_

    bool terminated_ = false;  // guarded by the dispatcher lock
    uint32_t exit_code_ = 0;   // guarded by the dispatcher lock
    std::thread host_thread_;
};

}  // namespace tern::system

namespace tern::kernel {
using system::XThread;
}
