#pragma once
// A recording OnlineEventListener: a guest object whose ten virtual slots log
// every call (from any thread) with the time it came and, for the calls that
// hand over a member description, the member's XUID and flags as they were
// during the call.

#include <cstdint>
#include <mutex>
#include <vector>

namespace test {

struct ListenerEvent {
    uint32_t slot;
    uint32_t a;     // first argument (old state, count, reason, member address)
    uint32_t b;     // second argument (new state)
    uint64_t xuid;  // member calls: the member's XUID
    uint8_t local;
    uint8_t is_host;
    uint64_t at_ns;  // steady clock: comparable between processes of one machine
};

// Slots of the listener.
constexpr uint32_t kStateChanged = 1, kSearchComplete = 2, kMemberAdded = 3, kMemberLeaving = 4,
                   kMemberValueChanged = 5, kJoinFailed = 9;

// Builds a listener object in guest memory (its table from `alloc`) and gives its address.
uint32_t MakeRecordingListener(uint32_t object, uint32_t table);
std::vector<ListenerEvent> ListenerEvents();
std::vector<ListenerEvent> ListenerEventsOf(uint32_t slot);
void ClearListenerEvents();

}  // namespace test
