/*
 * Builds a peer message layer in guest memory without opening a socket, so tests can drive its
 * queues directly. The constructor sets the address, port and both locks first, because adding a
 * peer relies on them. Tests then add peers, place datagrams in slots with Fill, and compare what
 * comes out through Payload.
 */
#pragma once
// A peer message layer in guest memory with its transport fields and locks
// set as the transport sets them, and helpers to fill and read its slots.

#include <cstring>
#include <vector>

#include "generated/default/online/net_message_layer.h"
#include "generated/default/online/online_data.h"
#include "generated/default/users/title_lock.h"
#include "tests/support/guest_fixture.h"

namespace test {

constexpr uint32_t kLoopback = 0x7F000001;  // 127.0.0.1

inline constexpr uint32_t Ipv4(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
    return uint32_t(a) << 24 | uint32_t(b) << 16 | uint32_t(c) << 8 | d;
}

class NetLayerFixture : public GuestFixture {
  protected:
    NetLayerFixture() {
        // Construction comes first, and the fields a transport would supply are written over its
        // result afterwards.
        title::ConstructNetMessageLayer(guest(), layer_);
        layer_->local_address = kLoopback;
        layer_->port = title::kDefaultNetPort;
        layer_->send_lock = title::CreateLock(guest());
        layer_->receive_lock = title::CreateLock(guest());
    }

    title::NetLayerPtr layer() { return layer_; }

    GuestPtr<title::NetPeer> AddPeer(uint32_t ipv4, uint32_t port = 0) {
        return GuestPtr<title::NetPeer>(title::CreateNetPeer(guest(), layer_, ipv4, port));
    }
    uint32_t PeerCount() {
        // The layer is asked for index 0, 1, 2 and so on until it returns 0, so the count is the
        // first index without a peer.
        uint32_t count = 0;
        while (title::GetNetPeerAt(guest(), layer_, count)) ++count;
        return count;
    }
    GuestPtr<title::NetPeer> PeerAt(uint32_t index) {
        return GuestPtr<title::NetPeer>(title::GetNetPeerAt(guest(), layer_, index));
    }

    // A guest copy of `bytes`.
    uint32_t Bytes(const std::vector<uint8_t>& bytes) {
        // The 16 spare bytes keep the requested size above zero even for an empty vector.
        uint32_t a = Alloc(uint32_t(bytes.size()) + 16);
        if (!bytes.empty()) std::memcpy(GuestToHost(a), bytes.data(), bytes.size());
        return a;
    }
    static std::vector<uint8_t> Pattern(size_t size, uint8_t seed) {
        std::vector<uint8_t> bytes(size);
        // Values step by 7 and wrap at 256: seed 250 gives 250, 1, 8.
        for (size_t i = 0; i < size; ++i) bytes[i] = uint8_t(seed + i * 7);
        return bytes;
    }
    static std::vector<uint8_t> Payload(const title::NetSlot& slot) {
        return std::vector<uint8_t>(slot.payload, slot.payload + uint16_t(slot.length));
    }
    // Files a received datagram in `slot` as the service pass would.
    static void Fill(title::NetSlot& slot, uint8_t type, uint8_t sequence,
                     const std::vector<uint8_t>& payload) {
        // The payload must fit the slot, since the copy checks no length.
        slot.type = type;
        slot.sequence = sequence;
        slot.length = uint16_t(payload.size());
        std::memcpy(slot.payload, payload.data(), payload.size());
    }

  private:
    // Allocated before the constructor body runs, which hands this address to the layer's
    // constructor.
    title::NetLayerPtr layer_{Alloc(sizeof(title::NetMessageLayer))};
};

}  // namespace test
