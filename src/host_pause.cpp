#include "src/host_pause.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace kel_pause {

namespace {
std::mutex g_mutex;
std::condition_variable g_changed;
std::atomic<bool> g_paused{false};
bool g_shut_down = false;
}  // namespace

void Shutdown() {
    {
        std::lock_guard lock(g_mutex);
        g_shut_down = true;
        g_paused.store(false);
    }
    g_changed.notify_all();
}

bool IsPaused() { return g_paused.load(); }

}  // namespace kel_pause
