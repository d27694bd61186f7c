/*
 * Passes functions to the UI thread through a queue guarded by one mutex, which also guards the
 * quit flag and exit code. Posting and quitting change that state under the lock and then wake the
 * loop; queued functions run in the order they were posted.
 */
#include "runtime/ui/windowed_app_context.h"

namespace tern::ui {

bool WindowedAppContext::CallInUIThread(std::function<void()> function) {
    if (!function) return false;
    if (IsInUIThread()) {
        function();
        return true;
    }
    return CallInUIThreadDeferred(std::move(function));
}

bool WindowedAppContext::CallInUIThreadDeferred(std::function<void()> function) {
    if (!function) return false;
    {
        std::lock_guard lock(mutex_);
        pending_.push_back(std::move(function));
    }
    NotifyUILoopOfPendingFunctions();
    return true;
}

void WindowedAppContext::ExecutePendingFunctionsFromUIThread() {
    for (;;) {
        std::function<void()> next;
        {
            std::lock_guard lock(mutex_);
            if (pending_.empty()) return;
            next = std::move(pending_.front());
            pending_.pop_front();
        }
        // The lock is released by now, so the function may itself queue work or ask to quit
        // without deadlocking on the non-recursive mutex.
        next();
    }
}

void WindowedAppContext::QuitFromUIThread(int exit_code) {
    {
        std::lock_guard lock(mutex_);
        quit_requested_ = true;
        exit_code_ = exit_code;
    }
    NotifyUILoopOfPendingFunctions();
}

bool WindowedAppContext::HasQuitFromUIThread() const {
    std::lock_guard lock(mutex_);
    return quit_requested_;
}

int WindowedAppContext::exit_code() const {
    std::lock_guard lock(mutex_);
    return exit_code_;
}

}  // namespace tern::ui
