// Feeds arbitrary bytes to the network transport as one received datagram,
// through the receive half of the service pass, then empties every receive
// area with the take operations and hands the bytes to the voice parser
// (which, with no voice engine started here, returns at once). Every record
// taken goes through the record decoder when it is whole.
// The first byte chooses the sender (a peer, a stranger on another port of
// the peer's address, or this machine) and the ordered and record channels'
// expected sequence; the rest is the datagram. The transport has no sockets,
// so acknowledgements and probe replies fail and are only reported.

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fuzz/guest_world.h"
#include "generated/default/online/net_service_pass.h"
#include "generated/default/online/net_transport.h"
#include "generated/default/online/online_data.h"
#include "generated/default/online/online_record.h"
#include "generated/default/online/peer_records.h"
#include "generated/default/online/voice_chat.h"
#include "generated/default/users/title_lock.h"

namespace {

constexpr uint32_t kPeerAddress = 0x7F000003;
constexpr uint32_t kPeerPort = 1000;

// The transport without sockets and the guest blocks one datagram goes
// through, made once in the process's guest world.
struct Transport {
    explicit Transport(fuzz::GuestWorld& world) : guest(world.guest()) {
        transport = world.Alloc(sizeof(title::NetTransport));
        title::ConstructNetTransport(guest, transport);
        title::NetLayerPtr layer(transport);
        layer->message_socket = -1;
        layer->voice_socket = -1;
        layer->send_lock = title::CreateLock(guest);
        layer->receive_lock = title::CreateLock(guest);
        datagram = world.Alloc(title::kNetSlotSize);
        sender = world.Alloc(sizeof(title::NetAddressRecord));
        out = world.Alloc(title::kNetSlotSize);
        out_length = world.Alloc(4);
        out_peer = world.Alloc(4);
        record = world.Alloc(sizeof(title::OnlineRecord));
    }
    void WriteSender(uint32_t ipv4, uint32_t port) {
        std::memset(GuestToHost(sender), 0, sizeof(title::NetAddressRecord));
        GuestPtr<title::NetAddressRecord> record(sender);
        record->family = 2;
        record->port = uint16_t(port);
        record->ipv4 = ipv4;
    }

    Guest& guest;
    uint32_t transport = 0, datagram = 0, sender = 0, out = 0, out_length = 0, out_peer = 0, record = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    static Transport world(fuzz::GuestWorld::Get());
    if (size < 1) return 0;
    Guest& g = world.guest;
    title::NetLayerPtr layer(world.transport);
    uint32_t length = uint32_t(size - 1 > title::kNetSlotSize ? title::kNetSlotSize : size - 1);

    GuestPtr<title::NetPeer> peer(title::CreateNetPeer(g, layer, kPeerAddress, 0));
    if (!peer) std::abort();
    peer->ordered.expected = uint8_t(bytes[0] >> 2);
    peer->record.expected = uint8_t(bytes[0] >> 2);
    switch (bytes[0] & 3) {
        case 0:
            world.WriteSender(kPeerAddress, kPeerPort);
            break;
        case 1:
            world.WriteSender(kPeerAddress, kPeerPort + 1);
            break;
        default:
            world.WriteSender(title::kLocalNetAddress, kPeerPort);
            break;
    }
    std::memcpy(GuestToHost(world.datagram), bytes + 1, length);
    title::HandleNetDatagram(g, world.transport, world.datagram, length, world.sender);

    // Every take hands out at most one slot's payload and frees the slot.
    for (uint32_t i = 0; i < 2 * title::kNetSlotCount; ++i) {
        uint32_t taken =
            title::TakePeerReceivedMessage(g, layer, world.out, world.out_length, world.out_peer);
        taken |= title::TakePeerChannelMessage(g, layer, world.out, world.out_length, world.out_peer);
        if (taken && Load32(world.out_length) > title::kNetSlotPayloadCapacity) std::abort();
        if (title::TakePeerRecord(g, layer, world.out, world.out_peer, world.out_length) != 0) {
            taken = 1;
            const uint32_t length = Load32(world.out_length);
            if (length > title::kNetSlotPayloadCapacity) std::abort();
            if (title::IsWholeOnlineRecord(GuestToHost(world.out), length)) {
                GuestPtr<title::OnlineRecord> record(world.record);
                title::DecodeOnlineRecord(g, record, world.out);
                if (uint32_t(record->kind) >= title::kOnlineRecordKindCount) std::abort();
            }
        }
        if (!taken) break;
    }
    title::ReceiveVoiceDatagram(g, world.datagram, uint16_t(length));

    title::RemoveNetPeer(g, layer, 0);
    std::memset(layer->incoming_records, title::kFreeNetSlot, sizeof(layer->incoming_records));
    return 0;
}
