#pragma once
// The network transport: the title's single network endpoint. It starts the
// platform's network stack, owns the message socket (UDP, port 1000, all peer
// traffic) and the voice socket (port 1001, voice datagrams), and carries the
// peer message layer's state. Created on first use and kept for the run.
//
// A transport whose start-up failed stays closed: both sockets read -1, its
// service passes and voice pump do nothing, and its shutdown is the usual one.

#include <cstdint>

#include "generated/default/online/net_message_layer.h"
#include "generated/default/title_function.h"

namespace title {

constexpr uint32_t kVoiceNetPort = 1001;
constexpr uint32_t kVoiceDatagramSize = 1024;
constexpr uint32_t kVoiceHeaderSize = 2;  // two zero bytes before the payload
constexpr uint32_t kVoicePayloadCapacity = kVoiceDatagramSize - kVoiceHeaderSize;
constexpr uint32_t kLocalNetAddress = 0x7F000001;  // 127.0.0.1

struct NetTransport {
    NetMessageLayer layer;
    uint8_t socket_startup[400];  // filled by the socket layer's start-up
    uint8_t voice_buffer[kVoiceDatagramSize];
};
static_assert(offsetof(NetTransport, socket_startup) == sizeof(NetMessageLayer));
static_assert(sizeof(NetTransport) == sizeof(NetMessageLayer) + 400 + 1024);

// Virtual slots of the transport (slot 0 is the deleting destructor).
enum NetTransportSlot : uint32_t {
    kOpenNetTransportSlot = 1,
    kCloseNetTransportSlot = 2,
    kCloseNetSocketSlot = 3,
    kSetSocketNonBlockingSlot = 4,
    kReceiveFromSocketSlot = 5,
    kPumpNetTransportSlot = 6,
    kOpenMessageSocketSlot = 7,
    kSendToSocketSlot = 8,
};

// The singleton, created on the first call; 0 when its allocation failed.
uint32_t GetNetTransport(Guest& g);
// The copy every caller outside the transport uses, filled on the first call.
uint32_t GetCachedNetTransport(Guest& g);
void ConstructNetTransport(Guest& g, uint32_t transport);
// Opens the transport and creates its two locks. When the opening failed, or
// a lock could not be created, the transport is left closed.
void InitNetTransport(Guest& g, uint32_t transport, uint32_t command_line);
void ShutdownNetTransport(Guest& g);

// True when the transport was opened (both sockets) and has both locks.
bool IsNetTransportOpen(Guest& g, uint32_t transport);

// The virtual operations. Results are signed values in 32 bits.
uint32_t OpenNetTransport(Guest& g, uint32_t transport, uint32_t command_line);
void CloseNetTransport(Guest& g, uint32_t transport);
void CloseNetSocket(Guest& g, uint32_t transport, uint32_t socket);
void SetSocketNonBlocking(Guest& g, uint32_t transport, uint32_t socket, uint32_t enable);
// At most 1024 bytes from the message socket into `buffer`, the sender's
// 16-byte address record into `sender`; negative when nothing is waiting.
uint32_t ReceiveFromSocket(Guest& g, uint32_t transport, uint32_t buffer, uint32_t sender);
void PumpNetTransport(Guest& g, uint32_t transport);
void OpenMessageSocket(Guest& g, uint32_t transport, uint32_t port);
uint32_t SendToSocket(Guest& g, uint32_t transport, uint32_t socket, uint32_t data, uint32_t length,
                      uint32_t flags, uint32_t destination);

}  // namespace title
