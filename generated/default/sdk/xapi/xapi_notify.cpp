/*
 * Keeps one process-wide first-in, first-out queue of notifications and a set of open listener
 * handles, both under one mutex. A handle just gates access to the queue: two open listeners share
 * it, and an entry taken through one is gone for the other.
 */
#include "generated/default/sdk/xapi/xapi_notify.h"

#include <deque>
#include <mutex>
#include <set>
#include <utility>

namespace title::xapi {

namespace {
std::mutex g_notify_mutex;
std::deque<std::pair<uint32_t, uint32_t>>& Queue() {
    static std::deque<std::pair<uint32_t, uint32_t>> queue;
    return queue;
}
std::set<uint32_t> g_open_listeners;
uint32_t g_next_listener = 1;
}  // namespace

void PostNotification(uint32_t id, uint32_t parameter) {
    std::lock_guard lock(g_notify_mutex);
    Queue().emplace_back(id, parameter);
}

bool TakeNotification(uint32_t* id, uint32_t* parameter) {
    std::lock_guard lock(g_notify_mutex);
    if (Queue().empty()) return false;
    *id = Queue().front().first;
    *parameter = Queue().front().second;
    Queue().pop_front();
    return true;
}

void ClearNotifications() {
    std::lock_guard lock(g_notify_mutex);
    Queue().clear();
}

uint32_t XamNotifyCreateListener(uint64_t, uint32_t) {
    std::lock_guard lock(g_notify_mutex);
    uint32_t handle = g_next_listener++;
    // The counter restarts before it can hand out 0xFFFFFFFF or 0: after handle 0xFFFFFFFE the
    // next one is 1.
    if (g_next_listener == 0xFFFFFFFF) g_next_listener = 1;
    g_open_listeners.insert(handle);
    return handle;
}

bool XNotifyGetNext(uint32_t listener, uint32_t, uint32_t* id, uint32_t* parameter) {
    {
        // This block ends the lock before TakeNotification, which takes the same non-recursive
        // mutex and would otherwise deadlock.
        std::lock_guard lock(g_notify_mutex);
        if (!g_open_listeners.contains(listener)) return false;
    }
    return TakeNotification(id, parameter);
}

bool CloseNotifyListener(uint32_t listener) {
    std::lock_guard lock(g_notify_mutex);
    return g_open_listeners.erase(listener) != 0;
}

}  // namespace title::xapi
