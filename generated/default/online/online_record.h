#pragma once
// The typed record the consoles of a session exchange: a payload area of 72
// bytes and the kind. On the wire a record is its kind (big-endian word) and
// the first bytes of the payload area, as many as the kind's table entry says;
// the encoder, the wire size and the decoder all read the one table below.

#include <array>
#include <cstddef>
#include <cstdint>

#include "generated/default/title_function.h"

namespace title {

enum class OnlineRecordKind : uint32_t {
    JoinRequest = 0,
    JoinReply = 1,
    MemberInfo = 2,
    MemberLeft = 3,
    MatchStart = 4,
    MatchEnd = 5,
    MemberValue = 6,
    ArbitrationRequest = 7,
    ArbitrationDone = 8,
    SessionPing = 9,
    LobbyReady = 10,
    MatchFinished = 11,
    HeadsetState = 12,
};

constexpr uint32_t kOnlineRecordPayloadSize = 72;
constexpr uint32_t kOnlineRecordKindSize = 4;
constexpr uint32_t kOnlineRecordMaxWireSize = kOnlineRecordKindSize + kOnlineRecordPayloadSize;  // 76

// Payload bytes on the wire, by kind.
inline constexpr std::array<uint8_t, 13> kOnlineRecordPayloadBytes = {40, 72, 48, 8, 0, 0, 16,
                                                                      0,  8,  1,  0, 8, 16};
constexpr uint32_t kOnlineRecordKindCount = uint32_t(kOnlineRecordPayloadBytes.size());

struct OnlineRecord {
    uint8_t payload[kOnlineRecordPayloadSize];  // multi-byte fields big-endian
    be<uint32_t> kind;                          // OnlineRecordKind
};
static_assert(sizeof(OnlineRecord) == 76 && offsetof(OnlineRecord, kind) == 72);

// 4 plus the kind's payload bytes; an unknown kind is reported and gives 4.
uint32_t OnlineRecordWireSize(Guest& g, GuestPtr<OnlineRecord> record);
// Writes the kind and the kind's payload bytes at `destination` (at most 76
// bytes); after an unknown kind's 4 bytes it reports and writes nothing more.
void EncodeOnlineRecord(Guest& g, GuestPtr<OnlineRecord> record, uint32_t destination);

// Copies the kind and the kind's payload bytes from the wire at `wire`; an
// unknown kind is reported and copies nothing more. Gives the record.
GuestPtr<OnlineRecord> DecodeOnlineRecord(Guest& g, GuestPtr<OnlineRecord> record, uint32_t wire);
// True when `length` received bytes hold a whole record: a known kind and at
// least the kind's wire size (longer is fine: the rest is not read).
bool IsWholeOnlineRecord(const uint8_t* wire, uint32_t length);
// Report a record of another kind and give the record.
GuestPtr<OnlineRecord> RecordAsArbitrationDone(Guest& g, GuestPtr<OnlineRecord> record);
GuestPtr<OnlineRecord> RecordAsHeadsetState(Guest& g, GuestPtr<OnlineRecord> record);
// Reports through AssertMsg when the record is not of `kind`; true when it is.
bool ExpectOnlineRecordKind(Guest& g, GuestPtr<OnlineRecord> record, OnlineRecordKind kind);

}  // namespace title
