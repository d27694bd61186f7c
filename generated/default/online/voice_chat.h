#pragma once
// What the network transport's voice pump needs of the voice chat: whether a
// voice datagram is due, its payload, and the payloads that arrive. Until the
// voice chat engine exists this is a stand-in: a payload handed to
// QueueLocalVoicePayload is due once, and received payloads are kept in
// arrival order for TakeReceivedVoicePayloads.

#include <cstdint>
#include <vector>

#include "generated/default/title_function.h"

namespace title {

// True when a voice datagram is due.
bool CollectLocalVoiceData(Guest& g);
// Writes the due payload, at most `capacity` bytes, to guest `destination`;
// the bytes written.
uint16_t WriteVoicePayload(Guest& g, uint32_t destination, uint16_t capacity);
// The payload of one received voice datagram (`length` bytes at guest `payload`).
void ReceiveVoiceDatagram(Guest& g, uint32_t payload, uint16_t length);

// Stand-in controls.
void QueueLocalVoicePayload(std::vector<uint8_t> payload);
std::vector<std::vector<uint8_t>> TakeReceivedVoicePayloads();

}  // namespace title
