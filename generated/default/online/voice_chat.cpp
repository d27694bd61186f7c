#include "generated/default/online/voice_chat.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <optional>

namespace title {

namespace {

struct VoiceChatStandIn {
    std::mutex mutex;
    std::optional<std::vector<uint8_t>> due;
    std::vector<std::vector<uint8_t>> received;
};

VoiceChatStandIn& State() {
    static VoiceChatStandIn state;
    return state;
}

}  // namespace

bool CollectLocalVoiceData(Guest&) {
    std::lock_guard lock(State().mutex);
    return State().due.has_value();
}

uint16_t WriteVoicePayload(Guest&, uint32_t destination, uint16_t capacity) {
    std::lock_guard lock(State().mutex);
    if (!State().due) return 0;
    std::vector<uint8_t> payload = std::move(*State().due);
    State().due.reset();
    uint16_t length = uint16_t(std::min<size_t>(payload.size(), capacity));
    if (length != 0) std::memcpy(GuestToHost(destination), payload.data(), length);
    return length;
}

void ReceiveVoiceDatagram(Guest&, uint32_t payload, uint16_t length) {
    if (length == 0) return;
    const uint8_t* bytes = static_cast<const uint8_t*>(GuestToHost(payload));
    std::lock_guard lock(State().mutex);
    State().received.emplace_back(bytes, bytes + length);
}

void QueueLocalVoicePayload(std::vector<uint8_t> payload) {
    std::lock_guard lock(State().mutex);
    State().due = std::move(payload);
}

std::vector<std::vector<uint8_t>> TakeReceivedVoicePayloads() {
    std::lock_guard lock(State().mutex);
    return std::exchange(State().received, {});
}

}  // namespace title
