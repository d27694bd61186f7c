#pragma once
// The input message two peers trade in a networked match: the sender's queued
// pad inputs, its acknowledgement of the peer's frames and its pause byte.
// On the wire: count, ack (big-endian words), paused byte, then count 8-byte
// entries from the odd offset 9.

#include <cstdint>

#include "generated/default/title_function.h"

namespace title {

struct PadInput {
    uint8_t axis0;
    uint8_t axis1;
    uint16_t buttons;  // host order here; big-endian wherever it is stored
    bool operator==(const PadInput&) const = default;
};

struct InputEntry {
    int32_t frame;  // -1: a free entry
    PadInput input;
    bool operator==(const InputEntry&) const = default;
};

inline constexpr int32_t kInputMessageMaxEntries = 40;
inline constexpr uint32_t kInputMessageHeaderSize = 9;
inline constexpr uint32_t kInputEntryWireSize = 8;
inline constexpr uint32_t kInputMessageMaxSize =
    kInputMessageHeaderSize + kInputEntryWireSize * kInputMessageMaxEntries;  // 329

struct InputMessage {
    int32_t count;
    InputEntry entries[kInputMessageMaxEntries];
    int32_t ack;
    uint8_t paused;
};

void InitInputMessage(InputMessage& msg);
// Parses `length` received bytes. A message whose count lies outside 0..40 or
// whose length is not 9 + 8 x count is refused whole: false, msg untouched.
bool ReadInputMessage(InputMessage& msg, const uint8_t* bytes, uint32_t length);
// Writes GetInputMessageSize(msg) bytes.
void WriteInputMessage(const InputMessage& msg, uint8_t* bytes);
int32_t GetInputMessageSize(const InputMessage& msg);
int32_t GetInputMessageAck(const InputMessage& msg);
void SetInputMessageAck(InputMessage& msg, int32_t frame);
int32_t IsInputMessagePaused(const InputMessage& msg);
void SetInputMessagePaused(InputMessage& msg, uint32_t flag);
// Index outside 0..count-1: reported, the empty entry.
InputEntry GetInputMessageEntry(Guest& g, const InputMessage& msg, int32_t index);
// A full message reports and drops the entry.
void AddInputMessageEntry(Guest& g, InputMessage& msg, const InputEntry& entry);

}  // namespace title
