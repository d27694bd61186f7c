#pragma once
// The console's network start-up and socket calls over the host's UDP sockets.
//
// SocketStartup, NetworkStartup and SocketCleanup are what the title's system
// services call when they come up and go down; they only answer success (0).
//
// The NetDll_ calls are the network exports the transport uses, each with the
// caller kind (1: title) first and Winsock-style arguments after it, pointers
// being guest addresses and address records the 16-byte big-endian IPv4
// socket address. Every socket is a real non-blocking-capable UDP socket (the
// voice-and-data protocol 254 is plain UDP here) bound to this instance's
// loopback address, never to "any", and all traffic stays inside 127.0.0.0/8:
//   - the guest address 127.0.0.1 is this instance's address (flag
//     kel_net_loopback_address, default 127.0.0.1); a datagram from that
//     address arrives with sender 127.0.0.1;
//   - guest port p is host port kel_net_port_base + p (default 0), so
//     several instances on one host can each use the ports 1000 and 1001;
//   - a sender is reported at its own address only when it sent from the
//     port of the socket it reached (where a console's socket of that kind
//     listens); every other sender reads kStandInNetAddress, port 0.
// A socket sends only once bound, so none ever listens on every interface.
// Socket handles start at 1: 0 is never handed out.

#include <cstdint>

#include "generated/default/title_function.h"

namespace title::xapi {

uint32_t SocketStartup(uint32_t version, uint32_t data);
uint32_t NetworkStartup(uint32_t parameters);
uint32_t SocketCleanup();

constexpr uint32_t kNetCallerTitle = 1;
constexpr uint32_t kNetFamilyInet = 2;
constexpr uint32_t kNetSocketDatagram = 2;
constexpr uint32_t kNetProtocolUdp = 17;
constexpr uint32_t kNetProtocolVoiceData = 254;
constexpr uint32_t kNetCommandNonBlocking = 0x8004667E;  // FIONBIO
constexpr uint32_t kNetAddressRecordSize = 16;
constexpr uint32_t kNetWinsockStartupSize = 400;
// The sender of a datagram that did not come from a console's listening port:
// the broadcast address, which the transport never takes as a peer and which
// is not this machine's. Nothing is ever sent to it.
constexpr uint32_t kStandInNetAddress = 0xFFFFFFFF;

// 0, or a nonzero error code (also when a start-up failure was injected).
int32_t NetDll_XNetStartup(Guest& g, uint32_t caller, uint32_t parameters);
int32_t NetDll_WSAStartup(Guest& g, uint32_t caller, uint32_t version, uint32_t data);
// A handle of 1 or more, or -1.
int32_t NetDll_socket(Guest& g, uint32_t caller, uint32_t family, uint32_t type, uint32_t protocol);
// Only FIONBIO with a pointer to a 32-bit enable word; 0 or -1.
int32_t NetDll_ioctlsocket(Guest& g, uint32_t caller, int32_t socket, uint32_t command, uint32_t argument);
// 0 or -1. Any address binds this instance's loopback address.
int32_t NetDll_bind(Guest& g, uint32_t caller, int32_t socket, uint32_t address, uint32_t address_length);
// Bytes sent, or -1 (also for a destination outside 127.0.0.0/8, and from a
// socket that is not bound).
int32_t NetDll_sendto(Guest& g, uint32_t caller, int32_t socket, uint32_t data, uint32_t length,
                      uint32_t flags, uint32_t destination, uint32_t destination_length);
// Bytes received (at most `length`; the rest of a longer datagram is lost),
// or -1 when nothing is waiting or on error. `sender` (16 bytes) may be 0;
// `sender_length` is the guest address of a 32-bit length word, or 0.
int32_t NetDll_recvfrom(Guest& g, uint32_t caller, int32_t socket, uint32_t buffer, uint32_t length,
                        uint32_t flags, uint32_t sender, uint32_t sender_length);
// How many datagrams the system has turned away at the socket because its queue was full, as of the
// last datagram received from it (0 for a socket that is not open).
uint32_t NetSocketDroppedCount(int32_t socket);
int32_t NetDll_closesocket(Guest& g, uint32_t caller, int32_t socket);
int32_t NetDll_WSACleanup(Guest& g, uint32_t caller);
int32_t NetDll_XNetCleanup(Guest& g, uint32_t caller);

// For tests: the result the next NetDll_XNetStartup gives (0: none injected).
void InjectNetStartupFailure(int32_t code);

// The online library's start-up: 0, or the injected failure (once).
uint32_t XOnlineStartup(uint32_t parameters);
void InjectOnlineStartupFailure(uint32_t code);

// The 36-byte title network address (big-endian): +0 the IPv4 address, +4
// the online address, +8 the online port, +10 six hardware bytes, +16 twenty
// online bytes. This instance's address is its IPv4 address (host value).
constexpr uint32_t kXnAddrSize = 36;
constexpr uint32_t kXnAddrPending = 0;
constexpr uint32_t kXnAddrEthernet = 0x02;
constexpr uint32_t kXnAddrOnline = 0x80;
constexpr uint32_t kErrorInvalidNetAddress = 10022;
// Fills `xnaddr` with this instance's address.
void FillTitleXnAddr(uint32_t xnaddr);
// Answers pending (0) while the address is not yet known, then the flags;
// the address is filled once it is known.
uint32_t NetDll_XNetGetTitleXnAddr(Guest& g, uint32_t caller, uint32_t xnaddr);
// For tests: how many reads still answer pending, then the flags answered
// (the default: one pending read, then ethernet and online).
void SetTitleXnAddrAnswer(uint32_t pending_reads, uint32_t flags);
void ResetTitleXnAddrAnswer();
// The machine id of an address into the 64-bit word at `out`: 0, or
// kErrorInvalidNetAddress for an address with no IPv4 part.
int32_t NetDll_XNetXnAddrToMachineId(Guest& g, uint32_t caller, uint32_t xnaddr, uint32_t out);
// The IPv4 address (network order) a peer of that title address is reached
// at into the word at `out`: this instance's own address is the loopback
// address 127.0.0.1. 0, or kErrorInvalidNetAddress for no IPv4 part.
int32_t NetDll_XNetXnAddrToInAddr(Guest& g, uint32_t caller, uint32_t xnaddr, uint32_t key_id, uint32_t out);

}  // namespace title::xapi
