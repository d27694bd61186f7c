#pragma once
// How an OnlineRecord travels between the consoles of a session: on the record
// channel of the peer that owns the destination address (acknowledged, resent,
// handed out in order), or, for any other address and for this machine's own,
// once through the transport's outgoing record area. Records that come from a
// non-peer or from this machine wait in the incoming record area.

#include <cstdint>

#include "generated/default/online/net_message_layer.h"
#include "generated/default/online/online_record.h"
#include "generated/default/title_function.h"

namespace title {

// destination: IPv4 in network order.
void QueuePeerRecord(Guest& g, NetLayerPtr layer, GuestPtr<OnlineRecord> record, uint32_t destination);
// Once through the outgoing record area even when a peer owns the
// destination: for a machine that has no peer for us yet (a joining client
// whose first answer was lost), which takes only one-shot records.
void QueueOneShotPeerRecord(Guest& g, NetLayerPtr layer, GuestPtr<OnlineRecord> record, uint32_t destination);
// 1 when an encoded record was copied to `out` (room for 1020 bytes) and its
// sender's IPv4 address stored in the word at `out_sender`; one-shot records
// come before any peer's. The bytes copied go to the word at `out_length`
// when it is not 0: a record may have come shorter than its kind needs.
uint32_t TakePeerRecord(Guest& g, NetLayerPtr layer, uint32_t out, uint32_t out_sender,
                        uint32_t out_length = 0);

}  // namespace title
