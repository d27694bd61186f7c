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

}  // namespace title
