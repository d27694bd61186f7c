/*
 * Runs a guest thread on a host thread of its own, from creation to its signalled end. Create
 * registers the object and starts the host thread, whose Run parks until Resume brings the suspend
 * count to zero or the title terminates. Run then calls the guest entry, and a return, an
 * ExitCurrent or a std::exception all lead to the same closing steps. start_mutex_ guards the
 * suspend count, while the dispatcher lock guards the termination state that waiters test.
 */
#include "runtime/kernel/xthread.h"

#include <exception>
#include <system_error>

#include "generated/default/keltalvane_pch.h"
#include "runtime/kernel/kernel_log.h"
#include "runtime/kernel/kernel_state.h"
#include "runtime/memory/guest_memory.h"
#include "runtime/system/fatal_signal.h"

namespace tern::system {

namespace {
thread_local XThread* t_current_thread = nullptr;

// The thread record and the guest object share the processor block's page.
static_assert(kernel::GuestThreadState::kThreadRecordOffset +
                  kernel::GuestThreadState::kThreadIdentityOffset + 4 <=
              XThread::kGuestObjectOffset);

// Thrown by ExitCurrent and caught at the thread's start: it unwinds the
// translated frames between them.
struct ThreadExit {
    uint32_t exit_code;
};
}  // namespace

XThread::XThread(KernelState* kernel, const CreateParams& params)
    : XObject(Type::Thread),
      kernel_(kernel),
      state_(std::make_unique<kernel::GuestThreadState>(*kernel->memory())),
      thread_id_(detail::NewThreadId()),
      name_(params.name),
      start_address_(params.start_address),
      start_context_(params.start_context),
      startup_address_(params.startup_address),
      priority_(params.priority),
      affinity_(params.affinity_mask & kHardwareThreadMask),
      suspend_count_(params.suspended ? 1 : 0) {
    state_->set_identity(thread_id_);
}

XThread::~XThread() {
    if (host_thread_.joinable()) {
        // Run's closing Release may drop the last reference, so the destructor can be running on
        // the host thread itself, and a thread cannot join itself.
        if (host_thread_.get_id() == std::this_thread::get_id()) {
            host_thread_.detach();
        } else {
            host_thread_.join();
        }
    }
}

object_ref<XThread> XThread::Create(KernelState* kernel, const CreateParams& params) {
    object_ref<XThread> thread(new XThread(kernel, params));
    kernel->RegisterThread(thread.get());
    // The host thread holds a reference of its own until it ends.
    thread->Retain();
    // The extra reference must exist before the start, because Run may finish and release it
    // before Create returns. When the start fails, no Run will do so, and the handler undoes both
    // the registration and the reference.
    try {
        thread->host_thread_ = std::thread([t = thread.get()] { t->Run(); });
    } catch (const std::system_error& e) {
        KERNEL_LOG(err, "guest thread {:08X}: no host thread: {}", thread->thread_id(), e.what());
        kernel->UnregisterThread(thread.get());
        thread->Release();
        return {};
    }
    return thread;
}

Status XThread::Resume(uint32_t* previous_suspend_count) {
    std::lock_guard lock(start_mutex_);
    if (previous_suspend_count) *previous_suspend_count = suspend_count_;
    // At zero the count stays there, so an extra Resume changes nothing and reports 0.
    if (suspend_count_ > 0 && --suspend_count_ == 0) start_cv_.notify_all();
    return kStatusSuccess;
}

bool XThread::SetAffinity(uint32_t mask) {
    if (mask == 0 || (mask & ~kHardwareThreadMask) != 0) return false;
    affinity_.store(mask);
    return true;
}

bool XThread::is_terminated() const {
    return ReadState([&] { return terminated_; });
}

uint32_t XThread::exit_code() const {
    return ReadState([&] { return exit_code_; });
}

XThread* XThread::GetCurrentThread() { return t_current_thread; }

void XThread::ExitCurrent(uint32_t exit_code) { throw ThreadExit{exit_code}; }

void XThread::MarkTerminated(uint32_t exit_code) {
    // Both fields change in one locked step, so a waiter woken by the signal finds the exit code
    // already set.
    ChangeState([&] {
        exit_code_ = exit_code;
        terminated_ = true;
    });
}

void XThread::Run() {
    detail::SetCurrentThreadId(thread_id_);
    t_current_thread = this;
    state_->MakeCurrent();
    PrepareThreadForFatalSignal();
    {
        std::unique_lock lock(start_mutex_);
        start_cv_.wait(lock, [&] { return suspend_count_ == 0 || kernel_->is_terminating(); });
    }
    uint32_t exit_code = 0;
    if (!kernel_->is_terminating()) {
        PPCContext& ctx = state_->context();
        uint8_t* base = kernel_->memory()->base();
        uint32_t target = start_address_;
        if (startup_address_) {
            ctx.r3.u64 = start_address_;
            ctx.r4.u64 = start_context_;
            target = startup_address_;
        } else {
            ctx.r3.u64 = start_context_;
        }
        ctx.lr = 0;
        try {
            CallIndirect(ctx, base, target);
            exit_code = ctx.r3.u32;
        } catch (const ThreadExit& e) {
            exit_code = e.exit_code;
        } catch (const std::exception& e) {
            KERNEL_LOG(err, "guest thread {:08X} ({}) ended by an error: {}", thread_id_, name_, e.what());
            exit_code = kStatusUnsuccessful;
        }
    }
    // Waiters are signalled while the host thread's reference still keeps the object alive.
    // Release comes last, since no member may be touched after it.
    MarkTerminated(exit_code);
    t_current_thread = nullptr;
    kernel_->UnregisterThread(this);
    Release();  // the host thread's own reference; may delete this
}

// The terminating flag must be set before this call. Holding start_mutex_ means Run is either
// asleep or has yet to test the flag, so the wake isn't missed.
void XThread::WakeForTermination() {
    std::lock_guard lock(start_mutex_);
    start_cv_.notify_all();
}

}  // namespace tern::system
