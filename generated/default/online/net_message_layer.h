#pragma once
// The peer message layer: one NetPeer per other console of the session, each
// with three channels (message, ordered, record) of 64 send and 64 receive
// slots, and the queue and take operations of the message and ordered
// channels. The service pass of the transport sends, receives, acknowledges
// and resends; this layer only fills and empties slots.
//
// Locks: the send lock guards the send slots, slot states and sequence
// counters of every peer and the outgoing record area; the receive lock the
// receive slots, expected sequences and the incoming record area. Changes of
// the peer list take both, the send lock first; a walk of the list from a
// thread other than the online worker holds at least one of them.

#include <cstddef>
#include <cstdint>

#include "generated/default/online/pointer_queue.h"
#include "generated/default/title_function.h"

namespace title {

constexpr uint32_t kNetSlotSize = 1024;
constexpr uint32_t kNetSlotHeaderSize = 4;
constexpr uint32_t kNetSlotPayloadCapacity = kNetSlotSize - kNetSlotHeaderSize;  // 1020
constexpr uint32_t kNetSlotCount = 64;
constexpr uint8_t kFreeNetSlot = 0xFF;
constexpr uint32_t kDefaultNetPort = 1000;
constexpr uint32_t kBroadcastNetAddress = 0xFFFFFFFF;
constexpr uint32_t kResetMessageChannelPeers = 8;
// Sequenced messages that may be outstanding on one channel, minus one.
constexpr uint32_t kSendWindow = 20;

// Datagram types (byte 0 of a slot and of every peer datagram).
constexpr uint8_t kMessageDatagram = 0x10;        // + the caller's flags; bit 0 asks for acknowledgement
constexpr uint8_t kOrderedDatagram = 0x20;        // always acknowledged
constexpr uint8_t kRecordDatagram = 0x41;         // record channel, always acknowledged
constexpr uint8_t kOneShotRecordDatagram = 0x40;  // to or from a non-peer or this machine

// Resend states of a send slot.
constexpr uint8_t kSendOnceState = 31;
constexpr uint8_t kResendState = 255;

// One datagram as it travels: type, sequence, big-endian payload length, payload.
struct NetSlot {
    uint8_t type;  // kFreeNetSlot: the slot is free
    uint8_t sequence;
    be<uint16_t> length;
    uint8_t payload[kNetSlotPayloadCapacity];
};
static_assert(sizeof(NetSlot) == 1024);
static_assert(offsetof(NetSlot, length) == 2 && offsetof(NetSlot, payload) == 4);

struct NetPeerChannel {
    NetSlot send[kNetSlotCount];
    NetSlot receive[kNetSlotCount];
    uint8_t slot_states[kNetSlotCount];  // one per send slot
    // Message channel: the sequence number last given out; ordered and record
    // channels: the next one to give out. 0 to 254, then 0 again.
    uint8_t sequence;
    uint8_t expected;      // ordered and record channels: the next sequence to hand out
    uint8_t acknowledged;  // acknowledgements that freed a send slot, modulo 255
    uint8_t unused;
    be<uint32_t> datagrams_sent;  // message channel statistics
    be<uint32_t> bytes_sent;
};
static_assert(offsetof(NetPeerChannel, receive) == 65536);
static_assert(offsetof(NetPeerChannel, slot_states) == 131072);
static_assert(offsetof(NetPeerChannel, sequence) == 131136);
static_assert(offsetof(NetPeerChannel, expected) == 131137);
static_assert(offsetof(NetPeerChannel, acknowledged) == 131138);
static_assert(offsetof(NetPeerChannel, datagrams_sent) == 131140);
static_assert(offsetof(NetPeerChannel, bytes_sent) == 131144);
static_assert(sizeof(NetPeerChannel) == 131148);

// The 16-byte IPv4 socket address of the platform's socket calls.
struct NetAddressRecord {
    be<uint16_t> family;  // 2
    be<uint16_t> port;
    be<uint32_t> ipv4;  // network order
    uint8_t zero[8];
};
static_assert(sizeof(NetAddressRecord) == 16);

struct NetPeer {
    NetAddressRecord address;  // the peer's message socket
    uint8_t active;
    uint8_t lost;
    be<uint16_t> idle_passes;
    NetPeerChannel message;
    NetPeerChannel ordered;
    NetPeerChannel record;
};
static_assert(offsetof(NetPeer, active) == 16 && offsetof(NetPeer, lost) == 17);
static_assert(offsetof(NetPeer, idle_passes) == 18);
static_assert(offsetof(NetPeer, message) == 20);
static_assert(offsetof(NetPeer, ordered) == 20 + 131148);
static_assert(offsetof(NetPeer, record) == 20 + 2 * 131148);
static_assert(sizeof(NetPeer) == 20 + 3 * 131148);

// The base of the network transport: its socket and address fields, then the
// peer-layer state.
struct NetMessageLayer {
    be<uint32_t> vtable;
    be<int32_t> message_socket;  // negative: no socket
    be<int32_t> voice_socket;
    be<uint32_t> local_address;  // 127.0.0.1, network order
    be<uint32_t> port;           // 1000
    PointerQueue peers;          // NetPeer addresses; a position is a peer index
    NetSlot outgoing_records[kNetSlotCount];
    be<uint32_t> outgoing_destinations[kNetSlotCount];
    NetSlot incoming_records[kNetSlotCount];
    be<uint32_t> incoming_senders[kNetSlotCount];
    be<uint32_t> send_lock;
    be<uint32_t> receive_lock;
};
static_assert(offsetof(NetMessageLayer, local_address) == 12 && offsetof(NetMessageLayer, port) == 16);
static_assert(offsetof(NetMessageLayer, peers) == 20);
static_assert(offsetof(NetMessageLayer, outgoing_records) == 28);
static_assert(offsetof(NetMessageLayer, outgoing_destinations) == 28 + 65536);
static_assert(offsetof(NetMessageLayer, incoming_records) == 28 + 65536 + 256);
static_assert(offsetof(NetMessageLayer, incoming_senders) == 28 + 2 * 65536 + 256);
static_assert(offsetof(NetMessageLayer, send_lock) == 28 + 2 * 65536 + 512);
static_assert(offsetof(NetMessageLayer, receive_lock) == 28 + 2 * 65536 + 516);
static_assert(sizeof(NetMessageLayer) == 28 + 2 * 65536 + 520);

using NetLayerPtr = GuestPtr<NetMessageLayer>;

// Installs the base virtual table, empties the peer list and frees every slot
// of both record areas. The sockets, the address and port and the locks are
// the transport's to set (the locks start null here).
void ConstructNetMessageLayer(Guest& g, NetLayerPtr layer);
// Clears the transport globals, empties the peer list (the peers themselves
// stay), destroys both locks and frees any remaining list nodes.
void DestroyNetMessageLayer(Guest& g, NetLayerPtr layer);
// Virtual slot 0: destroys the layer and frees it when bit 0 of `flags` is set.
uint32_t DeleteNetMessageLayer(Guest& g, uint32_t layer, uint32_t flags);

// Adds a peer at the end of the list and gives it; 0 when nothing was added
// (the broadcast address, or no memory: both reported). Port 0 means the
// transport's port; the title's address for this machine becomes the local address.
uint32_t CreateNetPeer(Guest& g, NetLayerPtr layer, uint32_t ipv4, uint32_t port);
void InitNetPeer(Guest& g, GuestPtr<NetPeer> peer);
// Frees the peer at `index`; the peers behind it move up by one.
void RemoveNetPeer(Guest& g, NetLayerPtr layer, uint32_t index);
// The peer at `index`, or 0. Takes no lock: see the locking rule above.
uint32_t GetNetPeerAt(Guest& g, NetLayerPtr layer, uint32_t index);
// Compare the 4-byte addresses at guest addresses `a` and `b`.
uint32_t IsSameNetAddress(Guest& g, uint32_t a, uint32_t b);
uint32_t IsOtherNetAddress(Guest& g, uint32_t a, uint32_t b);
// Empties the message channel of the first eight peers.
void ResetPeerMessageChannel(Guest& g, NetLayerPtr layer);

// flags 0: unsequenced, sent once; bit 0: sequenced, resent until
// acknowledged; other flags: sequenced, sent once. A length above 1020 is
// refused (reported).
void QueuePeerSendMessage(Guest& g, NetLayerPtr layer, uint32_t data, uint32_t length, uint32_t peer_index,
                          uint32_t flags);
// 1 when a message was taken into `out` (room for 1020 bytes), its length into
// the word at `out_length` and its peer's index into the word at `out_peer`.
uint32_t TakePeerReceivedMessage(Guest& g, NetLayerPtr layer, uint32_t out, uint32_t out_length,
                                 uint32_t out_peer);
void QueuePeerChannelMessage(Guest& g, NetLayerPtr layer, uint32_t data, uint32_t length,
                             uint32_t peer_index);
uint32_t TakePeerChannelMessage(Guest& g, NetLayerPtr layer, uint32_t out, uint32_t out_length,
                                uint32_t out_peer);

// Shared with the peer records.
namespace net_layer {
// Next value of a sequence counter: 0 to 254, then 0 again.
constexpr uint8_t NextSequence(uint8_t value) { return value == 254 ? 0 : uint8_t(value + 1); }
// Sequenced messages counted as outstanding on a channel.
constexpr uint32_t OutstandingCount(uint8_t sequence, uint8_t acknowledged) {
    int32_t count = int32_t(sequence) - int32_t(acknowledged) + 1;
    return uint32_t(count < 0 ? count + 255 : count);
}
// The first free slot of the array, or -1.
int32_t FirstFreeSlot(const NetSlot* slots);
// The payload bytes a slot can hand out: its declared length, at most 1020
// (a longer declaration is reported).
uint32_t SlotPayloadLength(Guest& g, const NetSlot& slot);
}  // namespace net_layer

}  // namespace title
