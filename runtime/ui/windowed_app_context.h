#pragma once
// The application's UI thread: the thread that made the context runs the
// message loop, and other threads hand it work through CallInUIThread.

#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace tern::ui {

class WindowedAppContext {
  public:
    virtual ~WindowedAppContext() = default;

    WindowedAppContext(const WindowedAppContext&) = delete;
    WindowedAppContext& operator=(const WindowedAppContext&) = delete;

    std::thread::id ui_thread_id() const { return ui_thread_id_; }
    bool IsInUIThread() const { return std::this_thread::get_id() == ui_thread_id_; }

    // On the UI thread the function runs at once; from another thread it is
    // queued for the next pass of the loop. False for an empty function.
    bool CallInUIThread(std::function<void()> function);
    // Always queued, even on the UI thread, so it runs after the caller returns.
    bool CallInUIThreadDeferred(std::function<void()> function);
    // Runs what is queued, including functions queued while running.
    void ExecutePendingFunctionsFromUIThread();

    // Ends RunMainMessageLoop after its current pass; the loop returns exit_code.
    void QuitFromUIThread(int exit_code = 0);
    bool HasQuitFromUIThread() const;

    virtual bool Initialize() = 0;
    virtual int RunMainMessageLoop() = 0;

  protected:
    WindowedAppContext() : ui_thread_id_(std::this_thread::get_id()) {}
    // Wakes the loop so it runs the queue; called from any thread.
    virtual void NotifyUILoopOfPendingFunctions() = 0;
    int exit_code() const;

  private:
    std::thread::id ui_thread_id_;
    mutable std::mutex mutex_;
    std::deque<std::function<void()>> pending_;
    bool quit_requested_ = false;
    int exit_code_ = 0;
};

}  // namespace tern::ui
