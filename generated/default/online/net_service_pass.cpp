#include "generated/default/online/net_service_pass.h"

#include <cstring>

#include "generated/default/core/assert.h"
#include "generated/default/online/online_data.h"
#include "generated/default/sdk/xapi/xapi_net.h"
#include "generated/default/users/title_lock.h"

namespace title {

using namespace online_data;
using namespace net_layer;

namespace {

constexpr uint8_t kProbeBits = 0x70;
constexpr uint8_t kProbeReplyBits = 0xF0;
constexpr uint8_t kAcknowledgementBit = 0x80;
constexpr uint8_t kAcknowledgeRequestBit = 0x01;
constexpr uint16_t kProbeInterval = 64;
constexpr uint16_t kLostAfterIdlePasses = 360;
constexpr uint8_t kResendMask = 0x1F;

struct Datagram {
    uint32_t address;  // guest
    uint32_t length;   // bytes received
    uint8_t* bytes;
    uint8_t type() const { return bytes[0]; }
    uint8_t sequence() const { return bytes[1]; }
    uint32_t declared() const { return uint32_t(bytes[2]) << 8 | bytes[3]; }
    bool is_acknowledgement() const { return (type() & kAcknowledgementBit) != 0; }
    // Acknowledgements are exactly a header; data must hold what it declares.
    bool is_whole() const {
        if (length < kNetSlotHeaderSize) return false;
        if (is_acknowledgement()) return length == kNetSlotHeaderSize;
        return declared() <= length - kNetSlotHeaderSize;
    }
};

// What a datagram says about its peer that belongs to the send side: the peer
// was heard from (its idle passes restart) and, for an acknowledgement, which
// send slot is done. The pass applies it under the send lock once the receive
// lock is released, as the two are never held together; without a note (the
// caller holds both locks) it is applied at once.
struct PeerNote {
    uint32_t peer = 0;
    NetPeerChannel* acknowledged = nullptr;
    uint8_t sequence = 0;
};

thread_local PeerNote* t_note = nullptr;

void ApplyAcknowledgement(NetPeerChannel& channel, uint8_t sequence);

void HeardFrom(GuestPtr<NetPeer> peer) {
    if (t_note) {
        t_note->peer = peer.address();
    } else {
        peer->idle_passes = 0;
    }
}

void Acknowledged(GuestPtr<NetPeer> peer, NetPeerChannel& channel, uint8_t sequence) {
    if (t_note) {
        t_note->peer = peer.address();
        t_note->acknowledged = &channel;
        t_note->sequence = sequence;
    } else {
        ApplyAcknowledgement(channel, sequence);
    }
}

GuestPtr<NetPeer> PeerWithRecord(Guest& g, NetLayerPtr layer, uint32_t sender) {
    for (uint32_t index = 0;; ++index) {
        GuestPtr<NetPeer> peer(GetNetPeerAt(g, layer, index));
        if (!peer || std::memcmp(&peer->address, GuestToHost(sender), sizeof(NetAddressRecord)) == 0)
            return peer;
    }
}

int32_t Send(Guest& g, uint32_t transport, uint32_t data, uint32_t length, uint32_t destination) {
    return int32_t(SendToSocket(g, transport, uint32_t(int32_t(NetLayerPtr(transport)->message_socket)), data,
                                length, 0, destination));
}

// Sends the 4-byte acknowledgement of `datagram` to `sender`.
void Acknowledge(Guest& g, uint32_t transport, const Datagram& datagram, uint32_t sender) {
    StackBuffer reply(g, kNetSlotHeaderSize);
    uint8_t* bytes = static_cast<uint8_t*>(GuestToHost(reply.address()));
    bytes[0] = uint8_t(datagram.type() + kAcknowledgementBit);
    bytes[1] = datagram.sequence();
    int32_t sent = Send(g, transport, reply.address(), kNetSlotHeaderSize, sender);
    if (sent < 0) AssertMsgValue(g, 0, kAckSendFailedMessage, sent);
}

// Frees the first in-use send slot of `channel` that carries `sequence`.
void ApplyAcknowledgement(NetPeerChannel& channel, uint8_t sequence) {
    for (uint32_t k = 0; k < kNetSlotCount; ++k) {
        NetSlot& slot = channel.send[k];
        if (slot.type == kFreeNetSlot || slot.sequence != sequence) continue;
        slot.type = kFreeNetSlot;
        channel.slot_states[k] = 0;
        channel.acknowledged = NextSequence(channel.acknowledged);
        return;
    }
}

// Copies the datagram into the first free slot of `slots`; -1 when none is free.
int32_t File(Guest& g, NetSlot* slots, const Datagram& datagram) {
    int32_t free_slot = FirstFreeSlot(slots);
    if (free_slot < 0) {
        AssertMsgValue(g, 0, kReceiveAreaFullMessage);
        return -1;
    }
    std::memcpy(&slots[free_slot], datagram.bytes, datagram.length);
    return free_slot;
}

void HandleMessageDatagram(Guest& g, uint32_t transport, GuestPtr<NetPeer> peer, const Datagram& datagram,
                           uint32_t sender) {
    NetPeerChannel& channel = peer->message;
    if (datagram.is_acknowledgement()) {
        Acknowledged(peer, channel, datagram.sequence());
        return;
    }
    // No duplicate test here: a resent message is filed again.
    if (File(g, channel.receive, datagram) < 0) return;
    if (datagram.type() & kAcknowledgeRequestBit) Acknowledge(g, transport, datagram, sender);
}

// The ordered and record channels: filed once, in any order, every copy acknowledged.
void HandleSequencedDatagram(Guest& g, uint32_t transport, GuestPtr<NetPeer> peer, NetPeerChannel& channel,
                             const Datagram& datagram, uint32_t sender) {
    if (datagram.is_acknowledgement()) {
        Acknowledged(peer, channel, datagram.sequence());
        return;
    }
    uint8_t sequence = datagram.sequence();
    bool duplicate = sequence < channel.expected;
    for (const NetSlot& slot : channel.receive) {
        if (slot.type != kFreeNetSlot && slot.sequence == sequence) duplicate = true;
    }
    if (!duplicate && File(g, channel.receive, datagram) < 0) return;
    Acknowledge(g, transport, datagram, sender);
}

void HandleRecordDatagram(Guest& g, uint32_t transport, GuestPtr<NetPeer> peer, const Datagram& datagram,
                          uint32_t sender) {
    NetLayerPtr layer(transport);
    uint32_t sender_ipv4 = GuestPtr<NetAddressRecord>(sender)->ipv4;
    if (peer && sender_ipv4 != uint32_t(layer->local_address)) {
        HeardFrom(peer);
        HandleSequencedDatagram(g, transport, peer, peer->record, datagram, sender);
        return;
    }
    // From a stranger or from this machine: only one-shot records.
    if (datagram.type() & (kAcknowledgementBit | kAcknowledgeRequestBit)) return;
    int32_t slot = File(g, layer->incoming_records, datagram);
    if (slot >= 0) layer->incoming_senders[slot] = sender_ipv4;
}

void HandleProbe(Guest& g, uint32_t transport, GuestPtr<NetPeer> peer, const Datagram& datagram,
                 uint32_t sender) {
    if (!peer || datagram.length != kNetSlotHeaderSize) return;
    if ((datagram.type() & kProbeReplyBits) == kProbeReplyBits) {
        HeardFrom(peer);
        return;
    }
    datagram.bytes[0] = kProbeReplyBits;
    int32_t sent = Send(g, transport, datagram.address, kNetSlotHeaderSize, sender);
    if (sent < 0) DebugPrintf(g, kProbeReplyFailedMessage, sent);
}

}  // namespace

void HandleNetDatagram(Guest& g, uint32_t transport, uint32_t datagram_address, uint32_t length,
                       uint32_t sender) {
    if (length == 0 || length > kNetSlotSize) return;
    Datagram datagram{datagram_address, length, static_cast<uint8_t*>(GuestToHost(datagram_address))};
    GuestPtr<NetPeer> peer = PeerWithRecord(g, NetLayerPtr(transport), sender);
    uint8_t type = datagram.type();
    if ((type & kProbeBits) == kProbeBits) {
        HandleProbe(g, transport, peer, datagram, sender);
        return;
    }
    if ((type & 0x70) == 0 || !datagram.is_whole()) return;
    if (type & 0x10) {
        if (!peer) return;
        HeardFrom(peer);
        HandleMessageDatagram(g, transport, peer, datagram, sender);
    } else if (type & 0x20) {
        if (!peer) return;
        HeardFrom(peer);
        HandleSequencedDatagram(g, transport, peer, peer->ordered, datagram, sender);
    } else {
        HandleRecordDatagram(g, transport, peer, datagram, sender);
    }
}

uint32_t ReceiveNetDatagram(Guest& g, uint32_t transport) {
    if (int32_t(NetLayerPtr(transport)->message_socket) < 0) return 0;
    StackBuffer buffer(g, kNetSlotSize + sizeof(NetAddressRecord));
    uint32_t datagram = buffer.address();
    uint32_t sender = datagram + kNetSlotSize;
    int32_t received = int32_t(ReceiveFromSocket(g, transport, datagram, sender));
    if (received < 1) return 0;
    HandleNetDatagram(g, transport, datagram, uint32_t(received), sender);
    return 1;
}
TITLE_FUNCTION_SYNTHETIC(ReceiveNetDatagram);

namespace {

void WriteRecord(uint32_t record, uint32_t ipv4, uint32_t port) {
    std::memset(GuestToHost(record), 0, sizeof(NetAddressRecord));
    GuestPtr<NetAddressRecord> address(record);
    address->family = uint16_t(xapi::kNetFamilyInet);
    address->port = uint16_t(port);
    address->ipv4 = ipv4;
}

// The guest address of a slot inside the transport.
uint32_t SlotAddress(NetSlot& slot) { return uint32_t(reinterpret_cast<uint8_t*>(&slot) - GuestToHost(0)); }

}  // namespace

// The outgoing record area, sent once each; false when a send failed.
bool SendRecordArea(Guest& g, uint32_t transport) {
    NetLayerPtr layer(transport);
    StackBuffer record(g, sizeof(NetAddressRecord));
    for (uint32_t i = 0; i < kNetSlotCount; ++i) {
        NetSlot& slot = layer->outgoing_records[i];
        if (slot.type == kFreeNetSlot) continue;
        uint32_t destination = layer->outgoing_destinations[i];
        if (destination == Load32(kThisMachineAddress)) destination = layer->local_address;
        WriteRecord(record.address(), destination, layer->port);
        int32_t sent = Send(g, transport, SlotAddress(slot), SlotPayloadLength(g, slot) + kNetSlotHeaderSize,
                            record.address());
        if (sent < 0) {
            AssertMsgValue(g, 0, kRecordSendFailedMessage, sent);
            return false;
        }
        slot.type = kFreeNetSlot;
    }
    return true;
}

namespace {

// Whether this pass's receive half could have heard every peer: a flood fills the socket's queue, and
// what the system then turns away is anyone's, the peers' own datagrams too. Silence in a crowded pass
// says nothing of a peer, so it counts towards no peer's loss.
enum class PassLoad { kHeardAll, kCrowded };

// Counts idle passes, probes silent peers and marks lost ones; false when a probe failed.
bool KeepAlive(Guest& g, uint32_t transport, PassLoad load) {
    if (load == PassLoad::kCrowded) return true;
    NetLayerPtr layer(transport);
    StackBuffer probe(g, kNetSlotHeaderSize);
    static_cast<uint8_t*>(GuestToHost(probe.address()))[0] = kProbeBits;
    for (uint32_t index = 0;; ++index) {
        GuestPtr<NetPeer> peer(GetNetPeerAt(g, layer, index));
        if (!peer) return true;
        if (peer->active == 0 || uint32_t(peer->address.ipv4) == uint32_t(layer->local_address)) continue;
        uint16_t idle = uint16_t(peer->idle_passes + 1);
        peer->idle_passes = idle;
        if (idle % kProbeInterval == 0) {
            int32_t sent =
                Send(g, transport, probe.address(), kNetSlotHeaderSize, peer.At(&NetPeer::address).address());
            if (sent < 0) {
                peer->lost = 1;
                DebugPrintf(g, kPeerSendFailedMessage, index);
                return false;
            }
        }
        if (idle > kLostAfterIdlePasses) peer->lost = 1;
    }
}

enum class SlotOutcome { kKept, kSendFailed };

// A slot that waits for an acknowledgement is given up only in a pass that could have heard it; in a
// crowded pass it goes round its last resends once more instead.
constexpr uint8_t kOneMoreResendRound = 2 * kSendOnceState + 1;

SlotOutcome ServiceSendSlot(Guest& g, uint32_t transport, GuestPtr<NetPeer> peer, uint32_t index,
                            NetPeerChannel& channel, bool is_message_channel, uint32_t k, PassLoad load) {
    NetSlot& slot = channel.send[k];
    if (slot.type == kFreeNetSlot) return SlotOutcome::kKept;
    uint8_t& state = channel.slot_states[k];
    if ((state & kResendMask) == kResendMask) {
        uint32_t length = SlotPayloadLength(g, slot) + kNetSlotHeaderSize;
        int32_t sent = Send(g, transport, SlotAddress(slot), length, peer.At(&NetPeer::address).address());
        if (sent < 0) {
            peer->lost = 1;
            DebugPrintf(g, kPeerSendFailedMessage, index);
            return SlotOutcome::kSendFailed;
        }
        if (is_message_channel) {
            channel.datagrams_sent = channel.datagrams_sent + 1;
            channel.bytes_sent = channel.bytes_sent + length;
        }
        state = uint8_t(state - 1);
    } else if (state > kSendOnceState) {
        state = uint8_t(state - 1);
    } else {
        const bool awaits_acknowledgement = !is_message_channel || (slot.type & kAcknowledgeRequestBit);
        if (awaits_acknowledgement && load == PassLoad::kCrowded) {
            state = kOneMoreResendRound;
            return SlotOutcome::kKept;
        }
        if (awaits_acknowledgement) {
            peer->lost = 1;
            DebugPrintf(g, kNeverAcknowledgedMessage, uint32_t(slot.sequence));
        }
        slot.type = kFreeNetSlot;
        state = 0;
    }
    return SlotOutcome::kKept;
}

bool SendChannels(Guest& g, uint32_t transport, PassLoad load) {
    NetLayerPtr layer(transport);
    for (uint32_t index = 0;; ++index) {
        GuestPtr<NetPeer> peer(GetNetPeerAt(g, layer, index));
        if (!peer) return true;
        for (uint32_t k = 0; k < kNetSlotCount; ++k) {
            if (ServiceSendSlot(g, transport, peer, index, peer->message, true, k, load) ==
                    SlotOutcome::kSendFailed ||
                ServiceSendSlot(g, transport, peer, index, peer->ordered, false, k, load) ==
                    SlotOutcome::kSendFailed ||
                ServiceSendSlot(g, transport, peer, index, peer->record, false, k, load) ==
                    SlotOutcome::kSendFailed) {
                return false;
            }
        }
    }
}

void SendPending(Guest& g, uint32_t transport, PassLoad load) {
    if (!SendRecordArea(g, transport)) return;
    if (!KeepAlive(g, transport, load)) return;
    SendChannels(g, transport, load);
}

}  // namespace

void SendPendingDatagrams(Guest& g, uint32_t transport) { SendPending(g, transport, PassLoad::kHeardAll); }
TITLE_FUNCTION_SYNTHETIC(SendPendingDatagrams);

namespace {

// Applies a datagram's note under the send lock, when its peer is still in the
// list (peer-list changes hold the send lock, so the list stands still here).
void ApplyPeerNote(Guest& g, NetLayerPtr layer, const PeerNote& note) {
    for (uint32_t index = 0;; ++index) {
        const uint32_t peer = GetNetPeerAt(g, layer, index);
        if (peer == 0) return;
        if (peer != note.peer) continue;
        GuestPtr<NetPeer>(peer)->idle_passes = 0;
        if (note.acknowledged) ApplyAcknowledgement(*note.acknowledged, note.sequence);
        return;
    }
}

}  // namespace

void ServiceNetTransport(Guest& g, uint32_t transport) {
    if (!IsNetTransportOpen(g, transport)) return;
    NetLayerPtr layer(transport);
    // One datagram at a time under the receive lock, so that a take waits for
    // one datagram at most; at most kMaxDatagramsPerPass in a pass, so that a
    // flood of junk cannot keep the pass (and the sends behind it) from ending.
    const int32_t socket = int32_t(layer->message_socket);
    const uint32_t dropped_before = xapi::NetSocketDroppedCount(socket);
    PassLoad load = PassLoad::kCrowded;  // until the socket is found empty
    for (uint32_t n = 0; n < kMaxDatagramsPerPass; ++n) {
        PeerNote note;
        Lock(g, layer->receive_lock, 1);
        t_note = &note;
        const uint32_t received = ReceiveNetDatagram(g, transport);
        t_note = nullptr;
        Unlock(g, layer->receive_lock);
        if (received == 0) {
            load = PassLoad::kHeardAll;
            break;
        }
        if (note.peer != 0) {
            Lock(g, layer->send_lock, 1);
            ApplyPeerNote(g, layer, note);
            Unlock(g, layer->send_lock);
        }
    }

    if (xapi::NetSocketDroppedCount(socket) != dropped_before) load = PassLoad::kCrowded;

    Lock(g, layer->send_lock, 1);
    SendPending(g, transport, load);
    Unlock(g, layer->send_lock);

    PumpNetTransport(g, transport);
}
TITLE_FUNCTION_SYNTHETIC(ServiceNetTransport);

}  // namespace title
