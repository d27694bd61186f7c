#pragma once
// The service pass of the network transport: one call receives and files
// every waiting datagram, acknowledges, sends what was queued, resends what
// was not acknowledged, probes silent peers, marks peers lost and runs the
// voice pump. All timing of the peer layer is counted in passes.
//
// Every datagram is outside input. One is taken only when it is whole: an
// acknowledgement, a probe or a probe reply is exactly 4 bytes, a data
// datagram at least 4 bytes with a declared payload length that fits in what
// arrived. Peers are recognised by their whole address record, port included.
//
// Locks: the receive half holds the receive lock for one datagram at a time;
// what a datagram means for the send side (its peer was heard from, a send
// slot was acknowledged) is applied after it under the send lock, so the two
// are never held together. The send half holds the send lock; the voice pump
// holds the send lock only while it walks the peer list.
//
// A pass reads at most kMaxDatagramsPerPass datagrams from each socket: a
// flood waits in the socket (or is dropped there) rather than holding the
// pass, the sends and the takes of the main thread up. A pass that leaves
// datagrams waiting, or in which the system turned datagrams away at the full
// socket, counts no idle pass and gives up no unacknowledged send: what the
// flood crowded out may have been the peers' own, so a session keeps its
// members through a flood of any length. A pass that leaves
// datagrams waiting counts no idle pass and gives up no unacknowledged send:
// what the flood crowded out may have been the peers' own, so a session
// keeps its members through a flood of any length.

#include <cstdint>

#include "generated/default/online/net_transport.h"
#include "generated/default/title_function.h"

namespace title {

inline constexpr uint32_t kMaxDatagramsPerPass = 1024;

// A closed transport's pass does nothing.
void ServiceNetTransport(Guest& g, uint32_t transport);
// 1 when a datagram was received (whatever became of it), 0 when nothing was
// waiting or there is no message socket. The caller holds both locks (the
// pass itself holds only the receive lock, see above).
uint32_t ReceiveNetDatagram(Guest& g, uint32_t transport);
// The handling of one received datagram of `length` bytes at guest `datagram`
// (at most 1024) from the 16-byte address record at `sender`, as
// ReceiveNetDatagram does after the receive. The caller holds both locks.
void HandleNetDatagram(Guest& g, uint32_t transport, uint32_t datagram, uint32_t length, uint32_t sender);
// The send half. The caller holds the send lock.
void SendPendingDatagrams(Guest& g, uint32_t transport);
// Its first phase: sends every record of the outgoing record area and frees
// its slot; false when a send failed (the rest wait). The caller holds the
// send lock.
bool SendRecordArea(Guest& g, uint32_t transport);

}  // namespace title
