/*
 * Turns a typed record into its wire form and back, using one table that gives the payload length
 * of each kind. In memory the payload comes first and the kind last, while the wire has the kind
 * first, so the two parts are copied separately. Sizing, encoding and decoding check the kind
 * before it indexes the table. Decoding takes no length, so the length of received bytes has to be
 * checked beforehand with IsWholeOnlineRecord.
 */
#include "generated/default/online/online_record.h"

#include <cstring>

#include "generated/default/core/assert.h"
#include "generated/default/online/online_data.h"

namespace title {

namespace {
bool IsKnownKind(Guest& g, uint32_t kind) {
    if (kind < kOnlineRecordKindCount) return true;
    AssertMsgValue(g, 0, online_data::kUnknownRecordKindMessage, kind);
    return false;
}
}  // namespace

uint32_t OnlineRecordWireSize(Guest& g, GuestPtr<OnlineRecord> record) {
    uint32_t kind = record->kind;
    if (!IsKnownKind(g, kind)) return kOnlineRecordKindSize;
    return kOnlineRecordKindSize + kOnlineRecordPayloadBytes[kind];
}

void EncodeOnlineRecord(Guest& g, GuestPtr<OnlineRecord> record, uint32_t destination) {
    uint8_t* out = GuestToHost(destination);
    std::memcpy(out, &record->kind, kOnlineRecordKindSize);
    uint32_t kind = record->kind;
    if (!IsKnownKind(g, kind)) return;
    std::memcpy(out + kOnlineRecordKindSize, record->payload, kOnlineRecordPayloadBytes[kind]);
}

GuestPtr<OnlineRecord> DecodeOnlineRecord(Guest& g, GuestPtr<OnlineRecord> record, uint32_t wire) {
    const uint8_t* in = GuestToHost(wire);
    std::memcpy(&record->kind, in, kOnlineRecordKindSize);
    const uint32_t kind = record->kind;
    // The payload area keeps its earlier bytes here; after a known kind it also keeps those past
    // the kind's own length.
    if (!IsKnownKind(g, kind)) return record;
    std::memcpy(record->payload, in + kOnlineRecordKindSize, kOnlineRecordPayloadBytes[kind]);
    return record;
}

bool IsWholeOnlineRecord(const uint8_t* wire, uint32_t length) {
    if (length < kOnlineRecordKindSize) return false;
    // The word is built byte by byte from big-endian order: 00 00 00 06 gives kind 6, MemberValue,
    // which needs 4 + 16 = 20 bytes.
    const uint32_t kind =
        uint32_t(wire[0]) << 24 | uint32_t(wire[1]) << 16 | uint32_t(wire[2]) << 8 | wire[3];
    return kind < kOnlineRecordKindCount && length >= kOnlineRecordKindSize + kOnlineRecordPayloadBytes[kind];
}

bool ExpectOnlineRecordKind(Guest& g, GuestPtr<OnlineRecord> record, OnlineRecordKind kind) {
    const bool matches = uint32_t(record->kind) == uint32_t(kind);
    AssertMsg(g, matches ? 1 : 0, online_data::kOnlineRecordKindMessage, uint32_t(record->kind),
              uint32_t(kind));
    return matches;
}

GuestPtr<OnlineRecord> RecordAsArbitrationDone(Guest& g, GuestPtr<OnlineRecord> record) {
    ExpectOnlineRecordKind(g, record, OnlineRecordKind::ArbitrationDone);
    return record;
}

GuestPtr<OnlineRecord> RecordAsHeadsetState(Guest& g, GuestPtr<OnlineRecord> record) {
    ExpectOnlineRecordKind(g, record, OnlineRecordKind::HeadsetState);
    return record;
}

}  // namespace title
