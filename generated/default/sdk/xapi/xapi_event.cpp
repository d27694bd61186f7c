/*
 * Keeps the title's event objects as two flags per handle in one map, with a single mutex guarding
 * the map and the handle counter. Nothing here blocks: a caller creates an event, sets it, polls
 * it with TestEvent and closes it.
 */
#include "generated/default/sdk/xapi/xapi_event.h"

#include <map>
#include <mutex>

namespace title::xapi {

namespace {
struct EventState {
    bool manual_reset = false;
    bool signalled = false;
};
constexpr uint32_t kFirstEventHandle = 0xE7E00001;
std::mutex g_event_mutex;
std::map<uint32_t, EventState> g_events;
uint32_t g_next_event = kFirstEventHandle;
}  // namespace

uint32_t CreateEvent(bool manual_reset, bool initially_signalled) {
    std::lock_guard lock(g_event_mutex);
    // The counter does not step back when an event closes, so after 0xE7E00001 closes the next
    // event is still 0xE7E00002.
    const uint32_t handle = g_next_event++;
    g_events[handle] = EventState{manual_reset, initially_signalled};
    return handle;
}

bool SetEvent(uint32_t event) {
    std::lock_guard lock(g_event_mutex);
    auto it = g_events.find(event);
    if (it == g_events.end()) return false;
    it->second.signalled = true;
    return true;
}

bool TestEvent(uint32_t event) {
    std::lock_guard lock(g_event_mutex);
    auto it = g_events.find(event);
    if (it == g_events.end() || !it->second.signalled) return false;
    // Check and reset share one lock, so only one of two racing testers sees an auto-reset signal.
    if (!it->second.manual_reset) it->second.signalled = false;
    return true;
}

bool CloseEvent(uint32_t event) {
    std::lock_guard lock(g_event_mutex);
    return g_events.erase(event) != 0;
}

bool IsEventOpen(uint32_t event) {
    std::lock_guard lock(g_event_mutex);
    return g_events.contains(event);
}

uint32_t OpenEventCount() {
    std::lock_guard lock(g_event_mutex);
    return uint32_t(g_events.size());
}

}  // namespace title::xapi
