/*
 * Converts input messages between the InputMessage struct and wire bytes, and guards the entry
 * list while a message is built or read. A message to send starts with InitInputMessage, gets its
 * entries, ack and pause flag, and is then written to a buffer sized by GetInputMessageSize.
 * Received bytes go through ReadInputMessage first, and the accessors apply only when it returned
 * true.
 */
#include "generated/default/app/input_message.h"

#include "generated/default/app/app_data.h"
#include "generated/default/core/assert.h"

namespace title {

namespace {

// Bytes are joined one at a time, so p needs no alignment, which the entries at odd offsets rely
// on: 00 00 01 02 gives 258.
uint32_t WireWordAt(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

void PutWireWord(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

}  // namespace

void InitInputMessage(InputMessage& msg) {
    // The entries stay unset; a zero count keeps them from being read.
    msg.count = 0;
    msg.ack = -1;
    msg.paused = 0;
}

bool ReadInputMessage(InputMessage& msg, const uint8_t* bytes, uint32_t length) {
    if (length < kInputMessageHeaderSize) return false;
    const int32_t count = int32_t(WireWordAt(bytes));
    if (count < 0 || count > kInputMessageMaxEntries) return false;
    // The count is already within 0..40, so the product cannot wrap; two entries need exactly 9 +
    // 16 = 25 bytes.
    if (length != kInputMessageHeaderSize + kInputEntryWireSize * uint32_t(count)) return false;
    msg.count = count;
    msg.ack = int32_t(WireWordAt(bytes + 4));
    msg.paused = bytes[8];
    for (int32_t k = 0; k < count; ++k) {
        const uint8_t* e = bytes + kInputMessageHeaderSize + kInputEntryWireSize * uint32_t(k);
        msg.entries[k].frame = int32_t(WireWordAt(e));
        msg.entries[k].input = {e[4], e[5], uint16_t(e[6] << 8 | e[7])};
    }
    return true;
}

// The caller must supply room for the whole message and a count within 0..40.
void WriteInputMessage(const InputMessage& msg, uint8_t* bytes) {
    PutWireWord(bytes, uint32_t(msg.count));
    PutWireWord(bytes + 4, uint32_t(msg.ack));
    bytes[8] = msg.paused;
    for (int32_t k = 0; k < msg.count; ++k) {
        uint8_t* e = bytes + kInputMessageHeaderSize + kInputEntryWireSize * uint32_t(k);
        PutWireWord(e, uint32_t(msg.entries[k].frame));
        e[4] = msg.entries[k].input.axis0;
        e[5] = msg.entries[k].input.axis1;
        e[6] = uint8_t(msg.entries[k].input.buttons >> 8);
        e[7] = uint8_t(msg.entries[k].input.buttons);
    }
}

int32_t GetInputMessageSize(const InputMessage& msg) {
    return int32_t(kInputMessageHeaderSize + kInputEntryWireSize * uint32_t(msg.count));
}
int32_t GetInputMessageAck(const InputMessage& msg) { return msg.ack; }
void SetInputMessageAck(InputMessage& msg, int32_t frame) { msg.ack = frame; }
int32_t IsInputMessagePaused(const InputMessage& msg) { return msg.paused != 0 ? 1 : 0; }
void SetInputMessagePaused(InputMessage& msg, uint32_t flag) { msg.paused = flag != 0 ? 1 : 0; }

InputEntry GetInputMessageEntry(Guest& g, const InputMessage& msg, int32_t index) {
    AssertMsg(g, index < msg.count, app_data::kInputMessageIndexMessage, index);
    // Covers negative indices too, so the array is read only below count.
    if (index < 0 || index >= msg.count) return {-1, {0, 0, 0}};
    return msg.entries[index];
}

void AddInputMessageEntry(Guest& g, InputMessage& msg, const InputEntry& entry) {
    if (msg.count >= kInputMessageMaxEntries) {
        AssertMsg(g, 0, app_data::kInputMessageFullMessage);
        return;
    }
    msg.entries[msg.count++] = entry;
}

}  // namespace title
