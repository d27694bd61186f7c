/*
 * Queues records for other machines and hands received ones to the title. A record for a known
 * peer goes into that peer's channel, where sequence numbers keep the order; one for an unknown
 * address or for this machine goes out as a one-shot without a number. Taking a record looks at
 * received one-shots first and then at the peers in list order. Sending works under the send lock
 * and taking under the receive lock, and the helpers expect their caller to hold the right one.
 */
#include "generated/default/online/peer_records.h"

#include <cstddef>
#include <cstring>

#include "generated/default/core/assert.h"
#include "generated/default/online/net_service_pass.h"
#include "generated/default/online/net_transport.h"
#include "generated/default/online/online_data.h"
#include "generated/default/users/title_lock.h"

namespace title {

using namespace net_layer;
using namespace online_data;

namespace {

// The first peer in list order at `ipv4`, or null.
GuestPtr<NetPeer> PeerAtAddress(NetLayerPtr layer, uint32_t ipv4) {
    for (uint32_t node = layer->peers.head; node != 0; node = GuestPtr<PointerQueueNode>(node)->next) {
        GuestPtr<NetPeer> peer(uint32_t(GuestPtr<PointerQueueNode>(node)->value));
        if (peer && peer->address.ipv4 == ipv4) return peer;
    }
    return nullptr;
}

// slots: the guest address of the slot array.
void WriteRecordSlot(Guest& g, uint32_t slots, int32_t index, uint8_t type, uint8_t sequence,
                     GuestPtr<OnlineRecord> record) {
    // Slots lie kNetSlotSize bytes apart, and the encoded record starts right after the slot's
    // header.
    GuestPtr<NetSlot> slot(slots + uint32_t(index) * kNetSlotSize);
    slot->type = type;
    slot->sequence = sequence;
    slot->length = uint16_t(OnlineRecordWireSize(g, record));
    EncodeOnlineRecord(g, record, slot.address() + kNetSlotHeaderSize);
}

// Puts the record into a free send slot under the channel's next sequence number. Without a free
// slot, or with kSendWindow records still unacknowledged, the record is reported and not queued,
// and the caller gets no result to tell it so.
void QueueOnRecordChannel(Guest& g, GuestPtr<NetPeer> peer, GuestPtr<OnlineRecord> record) {
    NetPeerChannel& channel = peer->record;
    int32_t free_slot = FirstFreeSlot(channel.send);
    if (free_slot < 0) {
        AssertMsgValue(g, 0, kRecordAreaFullMessage);
        return;
    }
    uint32_t count = OutstandingCount(channel.sequence, channel.acknowledged);
    if (count >= kSendWindow) {
        DebugPrintf(g, kSendWindowFullMessage, count);
        channel.slot_states[free_slot] = 0;
        return;
    }
    channel.slot_states[free_slot] = kResendState;
    uint32_t slots = peer.address() + offsetof(NetPeer, record) + offsetof(NetPeerChannel, send);
    WriteRecordSlot(g, slots, free_slot, kRecordDatagram, channel.sequence, record);
    // Advances only once a slot is filled. A refused record uses up no number, so the receiver,
    // which waits for each number in turn, sees no gap.
    channel.sequence = NextSequence(channel.sequence);
}

void QueueOneShot(Guest& g, NetLayerPtr layer, GuestPtr<OnlineRecord> record, uint32_t destination) {
    int32_t free_slot = FirstFreeSlot(layer->outgoing_records);
    // A full area (sixty machines asking to join at once, each answered once)
    // goes out now rather than losing this record: the pass would send the
    // same records in the same order, only later.
    if (free_slot < 0 && IsNetTransportOpen(g, layer.address()) && SendRecordArea(g, layer.address()))
        free_slot = FirstFreeSlot(layer->outgoing_records);
    if (free_slot < 0) {
        AssertMsgValue(g, 0, kRecordAreaFullMessage);
        return;
    }
    uint32_t slots = layer.address() + offsetof(NetMessageLayer, outgoing_records);
    // One-shots are taken in slot order without a sequence check, so the number is just 0.
    WriteRecordSlot(g, slots, free_slot, kOneShotRecordDatagram, 0, record);
    // The slot does not hold its target, so the address is kept in a parallel array under the same
    // index.
    layer->outgoing_destinations[free_slot] = destination;
}

// The caller's buffer must have room for the slot's whole payload, as no size is passed in. An
// out_length of 0 means the length is not wanted.
void CopyPayload(Guest& g, const NetSlot& slot, uint32_t out, uint32_t out_length) {
    const uint32_t length = SlotPayloadLength(g, slot);
    std::memcpy(GuestToHost(out), slot.payload, length);
    if (out_length != 0) Store32(out_length, length);
}

}  // namespace

void QueuePeerRecord(Guest& g, NetLayerPtr layer, GuestPtr<OnlineRecord> record, uint32_t destination) {
    Lock(g, layer->send_lock, 1);
    GuestPtr<NetPeer> peer = PeerAtAddress(layer, destination);
    // A peer entry with this machine's own address does not count; such a record goes the one-shot
    // way.
    if (peer && destination != layer->local_address) {
        QueueOnRecordChannel(g, peer, record);
    } else {
        QueueOneShot(g, layer, record, destination);
    }
    Unlock(g, layer->send_lock);
}

void QueueOneShotPeerRecord(Guest& g, NetLayerPtr layer, GuestPtr<OnlineRecord> record,
                            uint32_t destination) {
    Lock(g, layer->send_lock, 1);
    QueueOneShot(g, layer, record, destination);
    Unlock(g, layer->send_lock);
}

// Hands over at most one record per call and returns 1, or 0 when none is ready, so a caller
// empties the queues by repeating the call. Each return path has to release the lock itself.
uint32_t TakePeerRecord(Guest& g, NetLayerPtr layer, uint32_t out, uint32_t out_sender, uint32_t out_length) {
    Lock(g, layer->receive_lock, 1);
    for (uint32_t i = 0; i < kNetSlotCount; ++i) {
        NetSlot& slot = layer->incoming_records[i];
        if (slot.type == kFreeNetSlot) continue;
        // Copied before the slot is marked free, since a free slot may be filled again once the
        // lock is released.
        CopyPayload(g, slot, out, out_length);
        Store32(out_sender, layer->incoming_senders[i]);
        slot.type = kFreeNetSlot;
        Unlock(g, layer->receive_lock);
        return 1;
    }
    for (uint32_t node = layer->peers.head; node != 0; node = GuestPtr<PointerQueueNode>(node)->next) {
        GuestPtr<NetPeer> peer(uint32_t(GuestPtr<PointerQueueNode>(node)->value));
        if (!peer) continue;
        NetPeerChannel& channel = peer->record;
        for (NetSlot& slot : channel.receive) {
            // Only the next record in sequence may leave. If 5 is expected and slots hold 7 and 5,
            // this call gives 5 and then expects 6; 7 stays in its slot until 6 has been taken.
            if (slot.type == kFreeNetSlot || slot.sequence != channel.expected) continue;
            Store32(out_sender, peer->address.ipv4);
            CopyPayload(g, slot, out, out_length);
            slot.type = kFreeNetSlot;
            slot.sequence = kFreeNetSlot;
            channel.expected = NextSequence(channel.expected);
            Unlock(g, layer->receive_lock);
            return 1;
        }
    }
    Unlock(g, layer->receive_lock);
    return 0;
}

}  // namespace title
