/*
 * Owns the life of the peer transport and of its two datagram sockets, one for peer messages and
 * one for voice. GetNetTransport makes the single object with no sockets, InitNetTransport opens
 * it through its virtual table and creates its locks, and ShutdownNetTransport closes and deletes
 * it, so the calls belong in that order. In between, the service pass moves peer datagrams through
 * the thin socket wrappers here and ends by running the pump, which sends local voice to the other
 * peers and then files what arrived. The pump takes the send lock itself while it walks the shared
 * peer list.
 */
#include "generated/default/online/net_transport.h"

#include <cstring>

#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/online/online_data.h"
#include "generated/default/online/net_service_pass.h"
#include "generated/default/online/online_manager.h"
#include "generated/default/online/voice_chat.h"
#include "generated/default/sdk/xapi/xapi_net.h"
#include "generated/default/title_data.h"
#include "generated/default/users/title_lock.h"
#include "runtime/logging/logging.h"

namespace title {

using namespace online_data;
using namespace xapi;

namespace {

constexpr uint32_t kNetStartupRecordSize = 13;
constexpr uint8_t kNetStartupBypassSecurity = 1;
// Winsock's version word has the major number in the low byte and the minor in the high byte, so
// 0x0002 asks for 2.0.
constexpr uint32_t kSocketVersion = 0x0002;

GuestPtr<NetTransport> Transport(uint32_t transport) { return GuestPtr<NetTransport>(transport); }

// A 16-byte address record for `ipv4`:`port` on the guest stack.
void WriteAddressRecord(uint32_t record, uint32_t ipv4, uint32_t port) {
    GuestPtr<NetAddressRecord> address(record);
    // Clearing first also zeroes the eight trailing bytes, which matter beyond the socket call:
    // peers are recognised by comparing whole 16-byte records.
    std::memset(GuestToHost(record), 0, sizeof(NetAddressRecord));
    address->family = uint16_t(kNetFamilyInet);
    address->port = uint16_t(port);
    // The address is already in network order, so it is stored as it is; callers must not swap it.
    address->ipv4 = ipv4;
}

// Address 0 binds the port on every local interface. False means the bind was refused; the socket
// is still open then and stays the caller's to close.
bool BindSocket(Guest& g, int32_t socket, uint32_t port) {
    StackBuffer record(g, sizeof(NetAddressRecord));
    WriteAddressRecord(record.address(), 0, port);
    return NetDll_bind(g, kNetCallerTitle, socket, record.address(), kNetAddressRecordSize) >= 0;
}

// Leaves a transport whose opening failed closed: nothing of it stays open.
void LeaveClosed(Guest& g, uint32_t transport) {
    GuestPtr<NetTransport> t = Transport(transport);
    for (be<int32_t>* socket : {&t->layer.message_socket, &t->layer.voice_socket}) {
        if (int32_t(*socket) > 0) CloseNetSocket(g, transport, uint32_t(int32_t(*socket)));
        *socket = -1;
    }
}

}  // namespace

// The base constructor must run first: it installs its own virtual table, which is replaced here,
// and leaves the locks null, by which InitNetTransport knows to create them. The sockets are not
// set here; GetNetTransport does that.
void ConstructNetTransport(Guest& g, uint32_t transport) {
    ConstructNetMessageLayer(g, NetLayerPtr(transport));
    GuestPtr<NetTransport> t = Transport(transport);
    t->layer.vtable = kNetTransportVtable;
    t->layer.local_address = kLocalNetAddress;
    t->layer.port = kDefaultNetPort;
}
TITLE_FUNCTION_SYNTHETIC(ConstructNetTransport);

// Creates the transport on first use. When memory runs out the singleton stays 0 and 0 is
// returned, so callers must test for it, and the next call tries again.
uint32_t GetNetTransport(Guest& g) {
    uint32_t transport = Load32(kNetTransportSingleton);
    if (transport != 0) return transport;
    transport = AllocTracked(g, sizeof(NetTransport));
    if (transport != 0) {
        ConstructNetTransport(g, transport);
        // Until it is opened the transport has no sockets.
        Transport(transport)->layer.message_socket = -1;
        Transport(transport)->layer.voice_socket = -1;
    }
    Store32(kNetTransportSingleton, transport);
    return transport;
}
TITLE_FUNCTION_SYNTHETIC(GetNetTransport);

// Keeps a second copy of the singleton's address. ShutdownNetTransport has to clear both words, or
// this one would go on handing out the deleted transport. A 0 is not remembered as a result: the
// next call asks GetNetTransport again.
uint32_t GetCachedNetTransport(Guest& g) {
    uint32_t cached = Load32(kCachedNetTransport);
    if (cached == 0) {
        cached = GetNetTransport(g);
        Store32(kCachedNetTransport, cached);
    }
    return cached;
}
TITLE_FUNCTION_SYNTHETIC(GetCachedNetTransport);

void InitNetTransport(Guest& g, uint32_t transport, uint32_t command_line) {
    if (transport == 0) return;
    NetLayerPtr layer(transport);
    // The open runs through the virtual table and gives 0 for success. On a failure it may leave a
    // socket behind, which LeaveClosed below closes.
    int32_t result = int32_t(CallVirtual<uint32_t>(g, transport, kOpenNetTransportSlot, command_line));
    if (result == 0) ClearPointerQueue(g, layer.At(&NetMessageLayer::peers));
    // The locks exist in every case, so that the queue and take operations of
    // a closed transport still serialise instead of running unlocked.
    if (layer->send_lock == 0u) layer->send_lock = CreateLock(g);
    // Locks are created only where the field is null, so a repeated call keeps the locks that
    // other threads may already be using.
    if (layer->receive_lock == 0u) layer->receive_lock = CreateLock(g);
    if (layer->send_lock == 0u || layer->receive_lock == 0u) {
        AssertMsgValue(g, 0, kNetLockFailedMessage);
        // A missing lock counts as a failed open even when both sockets are bound, so the branch
        // below closes them again.
        result = -1;
    }
    if (result != 0) {
        LeaveClosed(g, transport);
        // Said plainly: a second instance whose ports another holds plays on
        // without any network, which nothing else tells the player.
        TERN_LOG_WARN("title", "network: the peer transport did not open (result {}; its port {} may be taken by "
                      "another program or instance); online play is off",
                      result, uint32_t(layer->port));
    }
}
TITLE_FUNCTION_SYNTHETIC(InitNetTransport);

// Open means both sockets and both locks are present. A socket of 0 passes this test, as only
// negative values mean no socket; the service pass and the pump both rely on it before they touch
// a lock.
bool IsNetTransportOpen(Guest&, uint32_t transport) {
    if (transport == 0) return false;
    NetLayerPtr layer(transport);
    return int32_t(layer->message_socket) >= 0 && int32_t(layer->voice_socket) >= 0 &&
           layer->send_lock != 0u && layer->receive_lock != 0u;
}

// The order matters: the sockets are closed while the socket library is still up, then the library
// is shut down, and the delete comes last because the earlier calls go through the object's
// virtual table. Both address words are cleared even when there was no transport.
void ShutdownNetTransport(Guest& g) {
    uint32_t transport = Load32(kNetTransportSingleton);
    if (transport != 0) {
        NetLayerPtr layer(transport);
        if (int32_t(layer->message_socket) != 0) {
            CallVirtual(g, transport, kCloseNetSocketSlot, uint32_t(int32_t(layer->message_socket)));
        }
        layer->message_socket = 0;
        if (int32_t(layer->voice_socket) > 0) {
            CallVirtual(g, transport, kCloseNetSocketSlot, uint32_t(int32_t(layer->voice_socket)));
        }
        layer->voice_socket = -1;
        CallVirtual(g, transport, kCloseNetTransportSlot);
        // Slot 0 is the delete entry; bit 0 of the flags makes it free the memory as well as
        // destroy the layer, so `transport` must not be used after this.
        CallVirtual<uint32_t>(g, transport, 0, 1u);
    }
    Store32(kNetTransportSingleton, 0);
    Store32(kCachedNetTransport, 0);
}
TITLE_FUNCTION_SYNTHETIC(ShutdownNetTransport);

// Brings things up in the order they depend on each other: network startup, socket startup,
// message socket, voice socket. Any failure returns nonzero at once and leaves earlier steps
// standing; InitNetTransport then closes whichever socket was opened. The third argument, the
// command line, is ignored.
uint32_t OpenNetTransport(Guest& g, uint32_t transport, uint32_t) {
    GuestPtr<NetTransport> t = Transport(transport);
    // Both fields are set to -1 before anything can fail, so that an early return never leaves a
    // stale socket number for LeaveClosed to close.
    t->layer.message_socket = -1;
    t->layer.voice_socket = -1;
    {
        StackBuffer startup(g, kNetStartupRecordSize);
        uint8_t* record = static_cast<uint8_t*>(GuestToHost(startup.address()));
        // The startup record begins with its own size, 13, followed by the flag byte.
        record[0] = kNetStartupRecordSize;
        record[1] = kNetStartupBypassSecurity;
        int32_t result = NetDll_XNetStartup(g, kNetCallerTitle, startup.address());
        if (result != 0) {
            AssertMsgValue(g, 0, kNetStartupFailedMessage, result);
            return uint32_t(result);
        }
    }
    int32_t result =
        NetDll_WSAStartup(g, kNetCallerTitle, kSocketVersion, t.At(&NetTransport::socket_startup).address());
    if (result != 0) {
        AssertMsgValue(g, 0, kSocketStartupFailedMessage, result);
        return uint32_t(result);
    }
    // Without its message socket the transport carries no peer traffic: it
    // does not count as open, rather than running with a socket that is
    // bound nowhere.
    OpenMessageSocket(g, transport, uint32_t(t->layer.port));
    // OpenMessageSocket returns nothing; its outcome is read from the field, which is negative
    // when either creating or binding the socket failed.
    if (int32_t(t->layer.message_socket) < 0) return uint32_t(-1);

    int32_t voice =
        NetDll_socket(g, kNetCallerTitle, kNetFamilyInet, kNetSocketDatagram, kNetProtocolVoiceData);
    // Stored before it is tested and bound, so that a failed bind below still leaves the number
    // where LeaveClosed finds it.
    t->layer.voice_socket = voice;
    if (voice < 0) {
        AssertMsgValue(g, 0, kVoiceSocketFailedMessage, kVoiceNetPort);
        return uint32_t(-1);
    }
    SetSocketNonBlocking(g, transport, uint32_t(voice), 1);
    if (!BindSocket(g, voice, kVoiceNetPort)) {
        AssertMsgValue(g, 0, kVoiceSocketFailedMessage, kVoiceNetPort);
        return uint32_t(-1);
    }
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(OpenNetTransport);

void OpenMessageSocket(Guest& g, uint32_t transport, uint32_t port) {
    NetLayerPtr layer(transport);
    int32_t socket = NetDll_socket(g, kNetCallerTitle, kNetFamilyInet, kNetSocketDatagram, kNetProtocolUdp);
    layer->message_socket = socket;
    if (socket < 0) {
        AssertMsgValue(g, 0, kMessageSocketFailedMessage, port);
        return;
    }
    // Non-blocking is essential: the service pass receives while it holds the receive lock and
    // stops when nothing is waiting. A blocking socket would hold up the pass, and every take with
    // it, until a datagram came.
    SetSocketNonBlocking(g, transport, uint32_t(socket), 1);
    if (!BindSocket(g, socket, port)) {
        // Another program holds the port: a socket kept unbound would be
        // bound by the system to every interface on its first send.
        AssertMsgValue(g, 0, kMessageSocketFailedMessage, port);
        CloseNetSocket(g, transport, uint32_t(socket));
        layer->message_socket = -1;
    }
}
TITLE_FUNCTION_SYNTHETIC(OpenMessageSocket);

// The socket call reads its setting from guest memory, hence the 4-byte stack word; nonzero turns
// non-blocking mode on.
void SetSocketNonBlocking(Guest& g, uint32_t, uint32_t socket, uint32_t enable) {
    StackBuffer value(g, 4);
    Store32(value.address(), enable);
    NetDll_ioctlsocket(g, kNetCallerTitle, int32_t(socket), kNetCommandNonBlocking, value.address());
}
TITLE_FUNCTION_SYNTHETIC(SetSocketNonBlocking);

// Reads from the message socket only. `buffer` needs room for kNetSlotSize (1024) bytes and
// `sender` for a 16-byte record. The result is the byte count, or a negative error carried in an
// unsigned value, so callers convert it back to signed before testing it.
uint32_t ReceiveFromSocket(Guest& g, uint32_t transport, uint32_t buffer, uint32_t sender) {
    StackBuffer length(g, 4);
    // The length word is both input and output: it must hold the room at `sender` before each
    // receive.
    Store32(length.address(), kNetAddressRecordSize);
    return uint32_t(NetDll_recvfrom(g, kNetCallerTitle, int32_t(NetLayerPtr(transport)->message_socket),
                                    buffer, kNetSlotSize, 0, sender, length.address()));
}
TITLE_FUNCTION_SYNTHETIC(ReceiveFromSocket);

uint32_t SendToSocket(Guest& g, uint32_t, uint32_t socket, uint32_t data, uint32_t length, uint32_t flags,
                      uint32_t destination) {
    return uint32_t(NetDll_sendto(g, kNetCallerTitle, int32_t(socket), data, length, flags, destination,
                                  kNetAddressRecordSize));
}
TITLE_FUNCTION_SYNTHETIC(SendToSocket);

void CloseNetSocket(Guest& g, uint32_t, uint32_t socket) {
    NetDll_closesocket(g, kNetCallerTitle, int32_t(socket));
}
TITLE_FUNCTION_SYNTHETIC(CloseNetSocket);

// Undoes OpenNetTransport's two startups in reverse order. It closes no sockets itself.
void CloseNetTransport(Guest& g, uint32_t) {
    NetDll_WSACleanup(g, kNetCallerTitle);
    NetDll_XNetCleanup(g, kNetCallerTitle);
}
TITLE_FUNCTION_SYNTHETIC(CloseNetTransport);

namespace {

// Copies to `out` the voice records of `payload` that their named sender may
// send from `sender`: a record speaks or mutes in one member's name, so it is
// taken only from that member's own machine. Returns the bytes kept; parsing
// stops where a record no longer fits, as the voice chat's own does.
uint16_t KeepMemberVoice(Guest& g, const uint8_t* payload, uint32_t length, uint32_t sender, uint8_t* out) {
    uint32_t kept = 0;
    // `length - offset` cannot wrap below zero, because a record that is larger than what is left
    // ends the loop before `offset` moves.
    for (uint32_t offset = 0; length - offset >= kVoiceRecordHeader;) {
        // Byte 9 of a record counts the data behind its header. If it says 20 and only 15 bytes
        // follow the header, the record does not fit and parsing ends, keeping the records already
        // copied.
        const uint32_t size = kVoiceRecordHeader + payload[offset + 9];
        if (size > length - offset) break;
        uint64_t xuid = 0;
        // The member's id is the first eight bytes, highest first: a record starting 01 02 gives
        // an id starting 0x0102.
        for (uint32_t i = 0; i < 8; ++i) xuid = xuid << 8 | payload[offset + i];
        if (IsMemberVoiceSender(g, xuid, sender)) {
            // Kept records are packed together without gaps. `kept` never passes `offset`, so
            // `out` needs no more room than the payload itself.
            std::memcpy(out + kept, payload + offset, size);
            kept += size;
        }
        offset += size;
    }
    return uint16_t(kept);
}

bool SendVoiceToPeers(Guest& g, NetLayerPtr layer, uint32_t buffer, uint16_t length, uint32_t record,
                      uint32_t local);

// Sends the due voice datagram to every other peer; false when a send failed.
bool SendVoice(Guest& g, uint32_t transport) {
    GuestPtr<NetTransport> t = Transport(transport);
    NetLayerPtr layer(transport);
    // Having nothing to send counts as success, here and for an empty payload below, so that the
    // pump still goes on to receive.
    if (!CollectLocalVoiceData(g)) return true;
    std::memset(t->voice_buffer, 0, sizeof(t->voice_buffer));
    uint32_t buffer = t.At(&NetTransport::voice_buffer).address();
    uint16_t length = WriteVoicePayload(g, buffer + kVoiceHeaderSize, uint16_t(kVoicePayloadCapacity));
    if (length == 0) return true;
    if (length > kVoicePayloadCapacity) length = uint16_t(kVoicePayloadCapacity);
    StackBuffer record(g, sizeof(NetAddressRecord));
    uint32_t local = layer.At(&NetMessageLayer::local_address).address();
    // Peer-list changes hold the send lock: the list stands still while it is walked.
    Lock(g, layer->send_lock, 1);
    const bool sent_all = SendVoiceToPeers(g, layer, buffer, length, record.address(), local);
    Unlock(g, layer->send_lock);
    return sent_all;
}

// The caller holds the send lock for the whole walk. The first failed send ends it, and the peers
// further down the list miss this datagram.
bool SendVoiceToPeers(Guest& g, NetLayerPtr layer, uint32_t buffer, uint16_t length, uint32_t record,
                      uint32_t local) {
    for (uint32_t index = 0;; ++index) {
        GuestPtr<NetPeer> peer(GetNetPeerAt(g, layer, index));
        if (!peer) return true;
        uint32_t peer_address = peer.At(&NetPeer::address).At(&NetAddressRecord::ipv4).address();
        // This machine may be in the peer list too; its entry is skipped, so local voice is not
        // sent back to itself.
        if (!IsOtherNetAddress(g, peer_address, local)) continue;
        // Only the peer's address is reused. The port in its record belongs to its message socket,
        // while voice goes to kVoiceNetPort on every machine.
        WriteAddressRecord(record, peer->address.ipv4, kVoiceNetPort);
        int32_t sent = NetDll_sendto(g, kNetCallerTitle, int32_t(layer->voice_socket), buffer,
                                     length + kVoiceHeaderSize, 0, record, kNetAddressRecordSize);
        if (sent < 0) {
            AssertMsgValue(g, 0, kVoiceSendFailedMessage, sent);
            return false;
        }
    }
}

void ReceiveVoice(Guest& g, uint32_t transport) {
    NetLayerPtr layer(transport);
    // One stack block holds four areas in a row: the datagram as received, the records kept from
    // it, the sender's address record and the 4-byte length word. A change to one size must be
    // made in the offsets below as well.
    StackBuffer buffer(g, 2 * kVoiceDatagramSize + sizeof(NetAddressRecord) + 4);
    uint32_t data = buffer.address();
    uint32_t kept = data + kVoiceDatagramSize;
    uint32_t sender = kept + kVoiceDatagramSize;
    uint32_t sender_length = sender + sizeof(NetAddressRecord);
    // Bounded as the message socket's reading is: a flood waits in the socket.
    for (uint32_t n = 0; n < kMaxDatagramsPerPass; ++n) {
        // Reset for each datagram, as the receive overwrites it with the length of the address it
        // stored.
        Store32(sender_length, kNetAddressRecordSize);
        int32_t received = NetDll_recvfrom(g, kNetCallerTitle, int32_t(layer->voice_socket), data,
                                           kVoiceDatagramSize, 0, sender, sender_length);
        if (received <= 0) return;
        // Under two bytes there is no payload.
        if (uint32_t(received) < kVoiceHeaderSize) continue;
        const uint16_t length = KeepMemberVoice(
            g, static_cast<const uint8_t*>(GuestToHost(data + kVoiceHeaderSize)),
            uint32_t(received) - kVoiceHeaderSize, uint32_t(GuestPtr<NetAddressRecord>(sender)->ipv4),
            static_cast<uint8_t*>(GuestToHost(kept)));
        // The voice chat sees only the filtered copy, without the datagram's header. A datagram
        // from which no record was kept is dropped here, and the loop goes on to the next.
        if (length != 0) ReceiveVoiceDatagram(g, kept, length);
    }
}

}  // namespace

// Runs at the end of the service pass, after that has released the send lock, which SendVoice
// takes again for its walk. A failed voice send skips receiving for this call; waiting voice stays
// in the socket until the next one.
void PumpNetTransport(Guest& g, uint32_t transport) {
    if (!IsNetTransportOpen(g, transport)) return;
    if (!SendVoice(g, transport)) return;
    ReceiveVoice(g, transport);
}
TITLE_FUNCTION_SYNTHETIC(PumpNetTransport);

namespace {
// The transport's virtual table, nine 4-byte entries in guest memory. Calls pick an entry by its
// position, so the order here must agree with the slot constants used by InitNetTransport and
// ShutdownNetTransport; the delete entry has to stay first, as the shutdown calls it as slot 0.
const TitleDatum kNetTransportVtableData[] = {
    DatumU32("online: transport vtable: delete", kNetTransportVtable,
             GuestAddressOf<&DeleteNetMessageLayer>(), DataOrigin::Chosen),
    DatumU32("online: transport vtable: open", kNetTransportVtable + 4, GuestAddressOf<&OpenNetTransport>(),
             DataOrigin::Chosen),
    DatumU32("online: transport vtable: close", kNetTransportVtable + 8, GuestAddressOf<&CloseNetTransport>(),
             DataOrigin::Chosen),
    DatumU32("online: transport vtable: close socket", kNetTransportVtable + 12,
             GuestAddressOf<&CloseNetSocket>(), DataOrigin::Chosen),
    DatumU32("online: transport vtable: non-blocking", kNetTransportVtable + 16,
             GuestAddressOf<&SetSocketNonBlocking>(), DataOrigin::Chosen),
    DatumU32("online: transport vtable: receive", kNetTransportVtable + 20,
             GuestAddressOf<&ReceiveFromSocket>(), DataOrigin::Chosen),
    DatumU32("online: transport vtable: pump", kNetTransportVtable + 24, GuestAddressOf<&PumpNetTransport>(),
             DataOrigin::Chosen),
    DatumU32("online: transport vtable: message socket", kNetTransportVtable + 28,
             GuestAddressOf<&OpenMessageSocket>(), DataOrigin::Chosen),
    DatumU32("online: transport vtable: send", kNetTransportVtable + 32, GuestAddressOf<&SendToSocket>(),
             DataOrigin::Chosen),
};
TITLE_DATA_TABLE(kNetTransportVtableData);
}  // namespace

}  // namespace title
