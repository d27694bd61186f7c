#pragma once
// The match input log: a sliding window of input frames, each holding the pad
// inputs of one fixed simulation step for pads 0 and 1. Local pads are sampled
// into it every input period; in a networked match the peer's inputs arrive
// into it as well. The match takes complete frames in order and peeks ahead.

#include <cstdint>

#include "generated/default/app/input_message.h"
#include "generated/default/title_function.h"

namespace title {

// Offsets of the 76-byte log record (guest memory, big-endian).
namespace match_input_log {
inline constexpr uint32_t kBound = 0x00;
inline constexpr uint32_t kFrames = 0x04;
inline constexpr uint32_t kMode = 0x08;  // 24-byte copy of the mode descriptor
inline constexpr uint32_t kLocalPlayers = 0x08;
inline constexpr uint32_t kNetworked = 0x0c;
inline constexpr uint32_t kPadCount = 0x10;
inline constexpr uint32_t kLocalPad0 = 0x14;
inline constexpr uint32_t kLocalPad1 = 0x18;
inline constexpr uint32_t kRemotePad = 0x1c;
inline constexpr uint32_t kSampleClock = 0x20;
inline constexpr uint32_t kExchangeClock = 0x24;
inline constexpr uint32_t kNextLocalFrame = 0x28;
inline constexpr uint32_t kBase = 0x2c;
inline constexpr uint32_t kHighest = 0x30;
inline constexpr uint32_t kExchange = 0x34;
inline constexpr uint32_t kRunning = 0x38;
inline constexpr uint32_t kHandshakeSeen = 0x39;
inline constexpr uint32_t kStartDelay = 0x3c;
inline constexpr uint32_t kHandshakeTimer = 0x40;
inline constexpr uint32_t kPadObject0 = 0x44;
inline constexpr uint32_t kSize = 76;
inline constexpr uint32_t kFrameSize = 16;
inline constexpr int32_t kModeCount = 9;
inline constexpr int32_t kDefaultMode = 3;
}  // namespace match_input_log

// A frame as the match consumes it (guest form: frame word, two present bytes,
// two 4-byte pad inputs at +6 and +10, two reserved bytes).
struct MatchInputFrame {
    int32_t frame;
    uint8_t present[2];
    PadInput pad[2];
    bool operator==(const MatchInputFrame&) const = default;
};

MatchInputFrame LoadMatchInputFrame(uint32_t address);
void StoreMatchInputFrame(uint32_t address, const MatchInputFrame& frame);
PadInput LoadPadInput(uint32_t address);
void StorePadInput(uint32_t address, const PadInput& input);

// The window size N of the title's data.
int32_t InputWindowSize();

void ConstructMatchInputLog(Guest& g, uint32_t log);
// Index outside 0..8 is reported and the mode kept. A networked mode replaces
// the exchange, releasing the one it had.
void SetMatchInputMode(Guest& g, uint32_t log, int32_t index);
void ResetMatchInputLog(Guest& g, uint32_t log);
// Makes `base` the log's base frame; every recorded frame keeps its slot's
// frame number, and slots that come into the window are empty.
void MoveMatchInputLogBase(uint32_t log, int32_t base);
void RecordPadInput(Guest& g, uint32_t log, int32_t pad, int32_t frame, const PadInput& input);
void RecordLocalPadInput(Guest& g, uint32_t log, int32_t pad, int32_t frame, const PadInput& input);
void RecordRemotePadInput(Guest& g, uint32_t log, int32_t frame, const PadInput& input);
uint32_t IsMatchInputFrameComplete(Guest& g, uint32_t log, int32_t frame);
// Both write the 16-byte frame at `out` and give `out`.
uint32_t TakeMatchInputFrame(Guest& g, uint32_t out, uint32_t log, int32_t frame);
uint32_t PeekMatchInputFrame(Guest& g, uint32_t out, uint32_t log, int32_t frame);
uint32_t IsMatchInputRunning(Guest& g, uint32_t log);
void DestroyMatchInputLog(Guest& g, uint32_t log);

}  // namespace title
