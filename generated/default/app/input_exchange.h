#pragma once
// The input exchange of a networked match input log: the local inputs queued
// until the peer acknowledges them, sent again in every input message over the
// unreliable peer channel, and the drain that applies the peer's messages.

#include <cstdint>

#include "generated/default/app/input_message.h"
#include "generated/default/title_function.h"

namespace title {

namespace input_exchange {
inline constexpr uint32_t kEntries = 0;  // 100 x 8 bytes
inline constexpr int32_t kEntryCount = 100;
inline constexpr uint32_t kCount = 0x320;
inline constexpr uint32_t kLog = 0x324;
inline constexpr uint32_t kReceiveBuffer = 0x328;
inline constexpr uint32_t kPeerAck = 0x32c;
inline constexpr uint32_t kLastReceived = 0x330;
inline constexpr uint32_t kReceivedInput = 0x334;
inline constexpr uint32_t kSize = 824;
// The transport copies up to 1020 bytes into the buffer it is given.
inline constexpr uint32_t kReceiveBufferSize = 1024;
inline constexpr uint32_t kHandshakeSize = 6;
// Longest start delay a peer's member words can ask for, in seconds.
inline constexpr float kMaxStartDelay = 2.0f;
}  // namespace input_exchange

// Where the exchange sends and receives: the transport's peer channel, or a
// test link.
struct SessionPeerLink {
    void (*send)(Guest& g, uint32_t data, uint32_t length, uint32_t position);
    // 1 when a message was taken: its bytes into `buffer`, the length and the
    // sender's position into the words at `length_out` and `position_out`.
    uint32_t (*take)(Guest& g, uint32_t buffer, uint32_t length_out, uint32_t position_out);
};
// Null goes back to the transport.
void SetSessionPeerLink(const SessionPeerLink* link);

void ConstructInputExchange(Guest& g, uint32_t x, uint32_t log);
void QueueOutgoingInput(Guest& g, uint32_t x, int32_t frame, const PadInput& input);
uint32_t HasReceivedPeerInput(Guest& g, uint32_t x);
void ReleaseInputExchange(Guest& g, uint32_t x);
void SendSessionHandshake(Guest& g);
void ExchangeSessionMessages(Guest& g, uint32_t x, int32_t send_flag);
void OnSessionHandshake(Guest& g, uint32_t log);
// Applies one received message from `position` as the drain does; false when
// it was dropped. The session peer's position is `peer_position`.
bool ApplyReceivedSessionMessage(Guest& g, uint32_t x, const uint8_t* bytes, uint32_t length,
                                 int32_t position, int32_t peer_position);

}  // namespace title
