/*
 * Turns calls on a guest listener object into a list that the tests can read. Ten macro-made guest
 * functions hand their slot number and arguments to Record, which stamps them and appends to one
 * process-wide list behind a mutex. MakeRecordingListener makes an object lead to those functions
 * through its table. Readers get copies, and since listeners share the list, it has to be cleared
 * between runs.
 */
#include "tests/online/online_listener_recorder.h"

#include <chrono>

#include "generated/default/online/online_session_base.h"
#include "generated/default/title_function.h"

namespace test {

namespace {

std::mutex g_events_mutex;
std::vector<ListenerEvent> g_events;

void Record(uint32_t slot, uint32_t a, uint32_t b, bool member) {
    ListenerEvent e{slot,
                    a,
                    b,
                    0,
                    0,
                    0,
                    uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                 std::chrono::steady_clock::now().time_since_epoch())
                                 .count())};
    // The fields are copied during the call, so later changes to the guest's description don't
    // alter the event. Without a member address they stay 0.
    if (member && a != 0) {
        GuestPtr<title::SessionMember> m(a);
        e.xuid = m->xuid;
        e.local = m->local;
        e.is_host = m->is_host;
    }
    // Locked only for the append, so two threads may be listed in another order than their times.
    std::lock_guard lock(g_events_mutex);
    g_events.push_back(e);
}

#define KEL_LISTENER_SLOT(n, member)                                                            \
    void ListenerSlot##n(Guest&, uint32_t, uint32_t a, uint32_t b) { Record(n, a, b, member); } \
    TITLE_FUNCTION_SYNTHETIC(ListenerSlot##n)

KEL_LISTENER_SLOT(0, false);
KEL_LISTENER_SLOT(1, false);
KEL_LISTENER_SLOT(2, false);
KEL_LISTENER_SLOT(3, true);
KEL_LISTENER_SLOT(4, true);
KEL_LISTENER_SLOT(5, true);
KEL_LISTENER_SLOT(6, false);
KEL_LISTENER_SLOT(7, false);
KEL_LISTENER_SLOT(8, false);
KEL_LISTENER_SLOT(9, false);
#undef KEL_LISTENER_SLOT

}  // namespace

uint32_t MakeRecordingListener(uint32_t object, uint32_t table) {
    const uint32_t slots[10] = {
        title::GuestAddressOf<&ListenerSlot0>(), title::GuestAddressOf<&ListenerSlot1>(),
        title::GuestAddressOf<&ListenerSlot2>(), title::GuestAddressOf<&ListenerSlot3>(),
        title::GuestAddressOf<&ListenerSlot4>(), title::GuestAddressOf<&ListenerSlot5>(),
        title::GuestAddressOf<&ListenerSlot6>(), title::GuestAddressOf<&ListenerSlot7>(),
        title::GuestAddressOf<&ListenerSlot8>(), title::GuestAddressOf<&ListenerSlot9>(),
    };
    // Four bytes per slot: slot 9 lands at table + 36, so the table needs 40 bytes.
    for (uint32_t i = 0; i < 10; ++i) Store32(table + 4 * i, slots[i]);
    Store32(object, table);
    return object;
}

std::vector<ListenerEvent> ListenerEvents() {
    std::lock_guard lock(g_events_mutex);
    return g_events;
}

std::vector<ListenerEvent> ListenerEventsOf(uint32_t slot) {
    std::vector<ListenerEvent> out;
    // Walks a copy, so the lock is not held while filtering.
    for (const ListenerEvent& e : ListenerEvents())
        if (e.slot == slot) out.push_back(e);
    return out;
}

void ClearListenerEvents() {
    std::lock_guard lock(g_events_mutex);
    g_events.clear();
}

}  // namespace test
