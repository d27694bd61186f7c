#include "generated/default/sdk/xapi/xapi_notify.h"

#include <deque>
#include <mutex>
#include <utility>

namespace title::xapi {

namespace {
std::mutex g_mutex;
std::deque<std::pair<uint32_t, uint32_t>>& Queue() {
    static std::deque<std::pair<uint32_t, uint32_t>> queue;
    return queue;
}
}  // namespace

void PostNotification(uint32_t id, uint32_t parameter) {
    std::lock_guard lock(g_mutex);
    Queue().emplace_back(id, parameter);
}

bool TakeNotification(uint32_t* id, uint32_t* parameter) {
    std::lock_guard lock(g_mutex);
    if (Queue().empty()) return false;
    *id = Queue().front().first;
    *parameter = Queue().front().second;
    Queue().pop_front();
    return true;
}

void ClearNotifications() {
    std::lock_guard lock(g_mutex);
    Queue().clear();
}

}  // namespace title::xapi
