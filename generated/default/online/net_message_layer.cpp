/*
 * Keeps the list of network peers and the fixed arrays of slots through which each peer's messages
 * pass. The queue functions copy a payload into a free send slot under the send lock; the take
 * functions copy one out of a receive slot under the receive lock and free the slot. A peer's
 * message channel hands out whatever is waiting, while its ordered channel releases messages only
 * in sequence. Peers are named by their position in the list. Adding or removing one takes both
 * locks, so holding either lock keeps the positions steady.
 */
#include "generated/default/online/net_message_layer.h"

#include <cstring>

#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/online/online_data.h"
#include "generated/default/title_data.h"
#include "generated/default/users/title_lock.h"

namespace title {

using namespace online_data;

namespace net_layer {

// Gives -1 when every slot is taken, so callers must test the sign before they use the result as
// an index. Only type decides whether a slot is free; its other fields may hold old data.
int32_t FirstFreeSlot(const NetSlot* slots) {
    for (uint32_t i = 0; i < kNetSlotCount; ++i) {
        if (slots[i].type == kFreeNetSlot) return int32_t(i);
    }
    return -1;
}

// The length comes from the slot itself, so it is limited here to keep the copy in HandOut inside
// the payload array. An oversized slot is reported and cut, not dropped.
uint32_t SlotPayloadLength(Guest& g, const NetSlot& slot) {
    uint32_t declared = slot.length;
    if (declared <= kNetSlotPayloadCapacity) return declared;
    AssertMsgValue(g, 0, kOversizedSlotMessage, declared, kNetSlotPayloadCapacity);
    return kNetSlotPayloadCapacity;
}

}  // namespace net_layer

namespace {

using namespace net_layer;

// Holds the send lock and then the receive lock, for changes of the peer list
// and of state that both guard.
class BothLocks {
  public:
    // Code that needs both locks must take send before receive: two threads taking them in
    // opposite orders could wait for each other forever.
    BothLocks(Guest& g, NetLayerPtr layer) : g_(g), layer_(layer) {
        Lock(g_, layer_->send_lock, 1);
        Lock(g_, layer_->receive_lock, 1);
    }
    ~BothLocks() {
        Unlock(g_, layer_->send_lock);
        Unlock(g_, layer_->receive_lock);
    }
    // A copy would release both locks a second time when it is destroyed.
    BothLocks(const BothLocks&) = delete;
    BothLocks& operator=(const BothLocks&) = delete;

  private:
    Guest& g_;
    NetLayerPtr layer_;
};

// Fills every byte with kFreeNetSlot, not just type, so old payloads and sequence numbers are
// wiped too.
void FreeAllSlots(NetSlot* slots) { std::memset(slots, kFreeNetSlot, sizeof(NetSlot) * kNetSlotCount); }

// Slots and counters go back together, since a slot left over could match a restarted count. With
// expected at 0, the ordered channel next hands out number 0, which is also the first number
// QueuePeerChannelMessage writes after a reset.
void ResetChannel(NetPeerChannel& channel) {
    FreeAllSlots(channel.send);
    FreeAllSlots(channel.receive);
    std::memset(channel.slot_states, 0, sizeof(channel.slot_states));
    channel.sequence = 0;
    channel.expected = 0;
    channel.acknowledged = 0;
    channel.datagrams_sent = 0u;
    channel.bytes_sent = 0u;
}

// The length is narrowed to 16 bits and copied unchecked, so callers must put it through FitsSlot
// first. With length 0, data is not read at all.
void WriteSlot(NetSlot& slot, uint8_t type, uint8_t sequence, uint32_t data, uint32_t length) {
    slot.type = type;
    slot.sequence = sequence;
    slot.length = uint16_t(length);
    if (length != 0) std::memcpy(slot.payload, GuestToHost(data), length);
}

// Refuses where SlotPayloadLength cuts: a message one byte over the capacity is reported and no
// part of it is queued.
bool FitsSlot(Guest& g, uint32_t length) {
    if (length <= kNetSlotPayloadCapacity) return true;
    AssertMsgValue(g, 0, kOversizedPayloadMessage, length);
    return false;
}

// The active peer at `index`, or null.
GuestPtr<NetPeer> ActivePeerAt(Guest& g, NetLayerPtr layer, uint32_t index) {
    GuestPtr<NetPeer> peer(GetNetPeerAt(g, layer, index));
    if (!peer || peer->active == 0) return nullptr;
    return peer;
}

// Hands out a receive slot: payload to `out`, its length and the peer's index
// to the out words, and frees the slot.
void HandOut(Guest& g, NetSlot& slot, uint32_t index, uint32_t out, uint32_t out_length, uint32_t out_peer) {
    uint32_t length = SlotPayloadLength(g, slot);
    Store32(out_peer, index);
    Store32(out_length, length);
    // No size is passed for the out buffer, so it must have room for kNetSlotPayloadCapacity
    // bytes.
    std::memcpy(GuestToHost(out), slot.payload, length);
    // Freed only after the copy, because a free slot may be refilled; the caller holds the receive
    // lock throughout.
    slot.type = kFreeNetSlot;
}

}  // namespace

void ConstructNetMessageLayer(Guest& g, NetLayerPtr layer) {
    layer->vtable = kNetMessageLayerVtable;
    // The links are zeroed before ClearPointerQueue looks at them, as the memory may hold anything
    // at this point.
    layer->peers.head = 0u;
    layer->peers.tail = 0u;
    ClearPointerQueue(g, layer.At(&NetMessageLayer::peers));
    FreeAllSlots(layer->outgoing_records);
    FreeAllSlots(layer->incoming_records);
    std::memset(layer->outgoing_destinations, 0, sizeof(layer->outgoing_destinations));
    std::memset(layer->incoming_senders, 0, sizeof(layer->incoming_senders));
    // Construction creates no locks. Both handles must be set before a function that locks is
    // called.
    layer->send_lock = 0u;
    layer->receive_lock = 0u;
}

void DestroyNetMessageLayer(Guest& g, NetLayerPtr layer) {
    layer->vtable = kNetMessageLayerVtable;
    // Both global words are zeroed first, so code that reads them from here on finds 0 while the
    // locks and nodes go away.
    Store32(kNetTransportSingleton, 0);
    Store32(kCachedNetTransport, 0);
    GuestPtr<PointerQueue> peers = layer.At(&NetMessageLayer::peers);
    ClearPointerQueue(g, peers);
    DestroyLock(g, layer->send_lock);
    DestroyLock(g, layer->receive_lock);
    layer->send_lock = 0u;
    layer->receive_lock = 0u;
    FreePointerQueueNodes(g, peers);
}

uint32_t DeleteNetMessageLayer(Guest& g, uint32_t layer, uint32_t flags) {
    DestroyNetMessageLayer(g, NetLayerPtr(layer));
    // Bit 0 of flags decides whether the memory is freed too; the returned address must not be
    // followed after that.
    if (flags & 1) FreeTracked(g, layer);
    return layer;
}
TITLE_FUNCTION_SYNTHETIC(DeleteNetMessageLayer);

namespace {
const TitleDatum kNetMessageLayerVtableData[] = {
    DatumU32("online: peer message layer vtable: delete", kNetMessageLayerVtable,
             GuestAddressOf<&DeleteNetMessageLayer>(), DataOrigin::Chosen),
};
TITLE_DATA_TABLE(kNetMessageLayerVtableData);
}  // namespace

// Leaves active at 0, so ActivePeerAt rejects the peer until CreateNetPeer has filled in the
// address and switched it on.
void InitNetPeer(Guest&, GuestPtr<NetPeer> peer) {
    std::memset(&peer->address, 0, sizeof(NetAddressRecord));
    peer->active = 0;
    peer->lost = 0;
    peer->idle_passes = 0;
    ResetChannel(peer->message);
    ResetChannel(peer->ordered);
    ResetChannel(peer->record);
}

uint32_t CreateNetPeer(Guest& g, NetLayerPtr layer, uint32_t ipv4, uint32_t port) {
    // Refused before anything is allocated, so a refusal leaves nothing behind.
    if (ipv4 == kBroadcastNetAddress) {
        AssertMsgValue(g, 0, kBroadcastPeerMessage);
        return 0;
    }
    GuestPtr<NetPeer> peer(AllocTracked(g, sizeof(NetPeer)));
    if (!peer) {
        AssertMsgValue(g, 0, kNoPeerMemoryMessage);
        return 0;
    }
    InitNetPeer(g, peer);
    peer->address.family = 2;
    // Port 0 stands for the layer's own port: with a layer port of 1000, 0 becomes 1000 and 2000
    // stays 2000.
    peer->address.port = uint16_t(port == 0 ? uint32_t(layer->port) : port);
    // An address equal to the word at kThisMachineAddress is replaced by the layer's
    // local_address; others are stored as given.
    peer->address.ipv4 = ipv4 == Load32(kThisMachineAddress) ? uint32_t(layer->local_address) : ipv4;
    peer->active = 1;

    // The peer is complete before it is listed, so the locks need to cover only the push and no
    // other thread meets a half-filled peer.
    BothLocks locks(g, layer);
    if (!PushPointerQueue(g, layer.At(&NetMessageLayer::peers), peer.address())) {
        // The caller keeps its own list in step with this one: tell it nothing was added.
        FreeTracked(g, peer.address());
        return 0;
    }
    return peer.address();
}

// An index past the end changes nothing. Removal moves the later peers down: after peer 1 of 0, 1,
// 2 is removed, the former peer 2 answers to 1, so indexes kept elsewhere must follow.
void RemoveNetPeer(Guest& g, NetLayerPtr layer, uint32_t index) {
    BothLocks locks(g, layer);
    GuestPtr<PointerQueue> peers = layer.At(&NetMessageLayer::peers);
    uint32_t node = PointerQueueNodeAt(peers, index);
    if (node == 0) return;
    // The peer's address is read from the node, so this must come before the node is erased.
    FreeTracked(g, GuestPtr<PointerQueueNode>(node)->value);
    ErasePointerQueueNode(g, peers, node);
}

// Takes no lock itself. The caller should hold one of the two, and the address stays valid only
// while that lock keeps RemoveNetPeer out.
uint32_t GetNetPeerAt(Guest&, NetLayerPtr layer, uint32_t index) {
    uint32_t node = PointerQueueNodeAt(layer.At(&NetMessageLayer::peers), index);
    return node ? uint32_t(GuestPtr<PointerQueueNode>(node)->value) : 0;
}

// Compares exactly four bytes at each address; whatever is stored after them plays no part.
uint32_t IsSameNetAddress(Guest&, uint32_t a, uint32_t b) {
    return std::memcmp(GuestToHost(a), GuestToHost(b), 4) == 0;
}

uint32_t IsOtherNetAddress(Guest& g, uint32_t a, uint32_t b) { return !IsSameNetAddress(g, a, b); }

// The ordered and record channels keep their state. Inactive peers are reset as well, and
// positions without a peer are skipped.
void ResetPeerMessageChannel(Guest& g, NetLayerPtr layer) {
    BothLocks locks(g, layer);
    for (uint32_t index = 0; index < kResetMessageChannelPeers; ++index) {
        GuestPtr<NetPeer> peer(GetNetPeerAt(g, layer, index));
        if (peer) ResetChannel(peer->message);
    }
}

// With flags 0 the message goes out as send-once and uses no sequence number. Nonzero flags take a
// number, and bit 0 also applies the send window and kResendState. Nothing is returned, so a
// caller is not told when a message is dropped.
void QueuePeerSendMessage(Guest& g, NetLayerPtr layer, uint32_t data, uint32_t length, uint32_t peer_index,
                          uint32_t flags) {
    // Returns before the lock is taken; past the Lock call every path has to reach the Unlock at
    // the end.
    if (!FitsSlot(g, length)) return;
    Lock(g, layer->send_lock, 1);
    GuestPtr<NetPeer> peer = ActivePeerAt(g, layer, peer_index);
    if (peer) {
        NetPeerChannel& channel = peer->message;
        int32_t free_slot = FirstFreeSlot(channel.send);
        if (free_slot < 0) {
            AssertMsgValue(g, 0, kNoFreeSendSlotMessage, peer_index);
        } else {
            uint8_t& state = channel.slot_states[free_slot];
            state = kSendOnceState;
            bool accepted = true;
            if (flags != 0) {
                if (flags & 1) {
                    uint32_t count = OutstandingCount(channel.sequence, channel.acknowledged);
                    if (count >= kSendWindow) {
                        DebugPrintf(g, kSendWindowFullMessage, count);
                        // Undoes the state set above. The slot's type was not touched, so the slot
                        // is still free for the next message.
                        state = 0;
                        accepted = false;
                    } else {
                        state = kResendState;
                    }
                }
                // The counter moves before the slot is written: at sequence 4, a flagged message
                // carries NextSequence(4), while one with flags 0 carries 0 and leaves the counter
                // at 4.
                if (accepted) channel.sequence = NextSequence(channel.sequence);
            }
            if (accepted) {
                uint8_t sequence = flags != 0 ? channel.sequence : 0;
                WriteSlot(channel.send[free_slot], uint8_t(kMessageDatagram + flags), sequence, data, length);
            }
        }
    }
    Unlock(g, layer->send_lock);
}

void QueuePeerChannelMessage(Guest& g, NetLayerPtr layer, uint32_t data, uint32_t length,
                             uint32_t peer_index) {
    if (!FitsSlot(g, length)) return;
    Lock(g, layer->send_lock, 1);
    GuestPtr<NetPeer> peer = ActivePeerAt(g, layer, peer_index);
    if (peer) {
        NetPeerChannel& channel = peer->ordered;
        int32_t free_slot = FirstFreeSlot(channel.send);
        if (free_slot < 0) {
            AssertMsgValue(g, 0, kNoFreeSendSlotMessage, peer_index);
        } else {
            uint8_t& state = channel.slot_states[free_slot];
            uint32_t count = OutstandingCount(channel.sequence, channel.acknowledged);
            // A full window drops the message even though a slot is free, and leaves the counter
            // alone, so the numbering gets no gap that the receiver would wait on.
            if (count >= kSendWindow) {
                DebugPrintf(g, kSendWindowFullMessage, count);
                state = 0;
            } else {
                state = kResendState;
                // The slot gets the current number and the counter moves afterwards, the reverse
                // of QueuePeerSendMessage. The first message after a reset thus carries 0, the
                // number the receiving side expects.
                WriteSlot(channel.send[free_slot], kOrderedDatagram, channel.sequence, data, length);
                channel.sequence = NextSequence(channel.sequence);
            }
        }
    }
    Unlock(g, layer->send_lock);
}
TITLE_FUNCTION_SYNTHETIC(QueuePeerChannelMessage);

// Goes by list position and then slot position, not by age: with messages from peers 0 and 2
// waiting, the first call gives peer 0's, the second peer 2's, and the third returns 0. The out
// words are untouched when nothing is found.
uint32_t TakePeerReceivedMessage(Guest& g, NetLayerPtr layer, uint32_t out, uint32_t out_length,
                                 uint32_t out_peer) {
    Lock(g, layer->receive_lock, 1);
    uint32_t index = 0;
    // The index advances in the loop header, so an entry skipped by continue still counts and the
    // result matches the positions GetNetPeerAt uses.
    for (uint32_t node = layer->peers.head; node != 0;
         node = GuestPtr<PointerQueueNode>(node)->next, ++index) {
        GuestPtr<NetPeer> peer(uint32_t(GuestPtr<PointerQueueNode>(node)->value));
        if (!peer) continue;
        for (NetSlot& slot : peer->message.receive) {
            if (slot.type == kFreeNetSlot) continue;
            HandOut(g, slot, index, out, out_length, out_peer);
            Unlock(g, layer->receive_lock);
            return 1;
        }
    }
    Unlock(g, layer->receive_lock);
    return 0;
}

uint32_t TakePeerChannelMessage(Guest& g, NetLayerPtr layer, uint32_t out, uint32_t out_length,
                                uint32_t out_peer) {
    Lock(g, layer->receive_lock, 1);
    uint32_t index = 0;
    for (uint32_t node = layer->peers.head; node != 0;
         node = GuestPtr<PointerQueueNode>(node)->next, ++index) {
        GuestPtr<NetPeer> peer(uint32_t(GuestPtr<PointerQueueNode>(node)->value));
        if (!peer) continue;
        NetPeerChannel& channel = peer->ordered;
        for (NetSlot& slot : channel.receive) {
            // Only the expected number may leave. With expected at 5 and slots holding 6 and 5,
            // the 5 goes first and the next call finds the 6. A missing number holds back this
            // peer alone, as the search moves on to the others.
            if (slot.type == kFreeNetSlot || slot.sequence != channel.expected) continue;
            HandOut(g, slot, index, out, out_length, out_peer);
            slot.sequence = kFreeNetSlot;
            // Advanced under the same lock as the hand-out, so two callers cannot both take the
            // same number.
            channel.expected = NextSequence(channel.expected);
            Unlock(g, layer->receive_lock);
            return 1;
        }
    }
    Unlock(g, layer->receive_lock);
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(TakePeerChannelMessage);

}  // namespace title
