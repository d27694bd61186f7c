#include "generated/default/sdk/xapi/xapi_net.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "runtime/cvar/cvar.h"

TERN_DEFINE_string_LC(kel_net_loopback_address, "127.0.0.1", "Network",
                      "This instance's address inside 127.0.0.0/8; the title's sockets bind it",
                      ::tern::cvar::Lifecycle::kStartup);
// With a base of 20000, guest port 1000 is host port 21000.
TERN_DEFINE_int32_LC(kel_net_port_base, 0, "Network",
                     "Added to every port the title binds or sends to (0 to 64535)",
                     ::tern::cvar::Lifecycle::kStartup);

namespace title::xapi {

uint32_t SocketStartup(uint32_t, uint32_t) { return 0; }
uint32_t NetworkStartup(uint32_t) { return 0; }
uint32_t SocketCleanup() { return 0; }

namespace {

constexpr uint32_t kGuestLoopback = 0x7F000001;

std::atomic<int32_t> g_injected_startup_failure{0};

// Host file descriptors by handle - 1; -1 marks a closed handle.
struct HostSocketEntry {
    int fd = -1;
    uint16_t bound_port = 0;  // host port, 0 until bound
    uint32_t dropped = 0;     // datagrams the system dropped at this socket, as of the last receive
};
std::mutex g_sockets_mutex;
std::vector<HostSocketEntry> g_sockets;

// Returns a copy, so callers can make system calls without holding the mutex. A handle out of
// range gives the default entry, whose fd of -1 reads as closed. The copy can go stale, so code
// that writes back compares the descriptor again under the lock.
HostSocketEntry HostSocketOf(int32_t handle) {
    std::lock_guard lock(g_sockets_mutex);
    if (handle < 1 || size_t(handle) > g_sockets.size()) return {};
    return g_sockets[size_t(handle) - 1];
}

int HostSocket(int32_t handle) { return HostSocketOf(handle).fd; }

// This instance's address in host order; 127.0.0.1 when the flag holds no
// address of 127.0.0.0/8.
uint32_t InstanceAddress() {
    in_addr parsed{};
    std::string text = FLAGS_kel_net_loopback_address_storage_();
    if (inet_pton(AF_INET, text.c_str(), &parsed) != 1) return kGuestLoopback;
    uint32_t address = ntohl(parsed.s_addr);
    return (address >> 24) == 127 ? address : kGuestLoopback;
}

// A base outside 0 to 64535 counts as 0 rather than being clamped.
uint32_t PortBase() {
    int32_t base = FLAGS_kel_net_port_base_storage_().load();
    return base < 0 || base > 64535 ? 0 : uint32_t(base);
}

bool IsLoopback(uint32_t address) { return (address >> 24) == 127; }

// A guest address record as a host one; false when it cannot be reached from
// here. A bound socket always takes this instance's address, whatever the record names.
bool ToHost(uint32_t record, sockaddr_in& out, bool for_bind = false) {
    if (record == 0) return false;
    const uint8_t* bytes = static_cast<const uint8_t*>(GuestToHost(record));
    uint16_t family = uint16_t(bytes[0] << 8 | bytes[1]);
    // The sum is kept in 32 bits so that the range check below sees an overflow: guest port 1000
    // with base 64000 gives 65000 and passes, while guest port 2000 gives 66000 and is refused
    // instead of wrapping to 464.
    uint32_t port = uint32_t(bytes[2] << 8 | bytes[3]) + PortBase();
    uint32_t address =
        uint32_t(bytes[4]) << 24 | uint32_t(bytes[5]) << 16 | uint32_t(bytes[6]) << 8 | bytes[7];
    if (family != kNetFamilyInet || port > 65535) return false;
    // Other loopback addresses stay as they are, which is how a datagram reaches another instance.
    if (address == kGuestLoopback || for_bind) address = InstanceAddress();
    if (!IsLoopback(address)) return false;
    out = {};
    out.sin_family = AF_INET;
    out.sin_port = htons(uint16_t(port));
    out.sin_addr.s_addr = htonl(address);
    return true;
}

// A host sender as the guest sees it. Consoles talk from the port they listen
// on, so a sender counts as the machine at its address only from the port of
// the socket it reached (a peer's message socket to ours, its voice socket to
// ours). Anything else - another port of a peer's or of this instance's
// address, a foreign program on 127.0.0.1 while this instance is elsewhere, an
// address outside loopback - is reported as kStandInNetAddress, which is no
// peer's and not this machine's, so no sender check mistakes it for one.
void ToGuest(const sockaddr_in& in, uint32_t record, uint16_t receiving_port) {
    uint8_t* bytes = static_cast<uint8_t*>(GuestToHost(record));
    uint32_t address = ntohl(in.sin_addr.s_addr);
    uint32_t port = ntohs(in.sin_port);
    const bool at_listening_port = receiving_port != 0 && port == receiving_port;
    if (!IsLoopback(address) || !at_listening_port ||
        (address == kGuestLoopback && address != InstanceAddress())) {
        address = kStandInNetAddress;
        port = 0;
    } else if (address == InstanceAddress()) {
        address = kGuestLoopback;
    }
    if (port >= PortBase()) port -= PortBase();
    std::memset(bytes, 0, kNetAddressRecordSize);
    // Byte 0 stays zero from the memset, which makes the big-endian family word 2.
    bytes[1] = uint8_t(kNetFamilyInet);
    bytes[2] = uint8_t(port >> 8);
    bytes[3] = uint8_t(port);
    bytes[4] = uint8_t(address >> 24);
    bytes[5] = uint8_t(address >> 16);
    bytes[6] = uint8_t(address >> 8);
    bytes[7] = uint8_t(address);
}

}  // namespace

void InjectNetStartupFailure(int32_t code) { g_injected_startup_failure = code; }

// The exchange clears the code as it is read, so an injected failure is seen by one call and the
// next one succeeds.
int32_t NetDll_XNetStartup(Guest&, uint32_t, uint32_t) { return g_injected_startup_failure.exchange(0); }

namespace {
std::atomic<uint32_t> g_injected_online_failure{0};
constexpr uint32_t kDefaultXnAddrFlags = kXnAddrEthernet | kXnAddrOnline;
std::mutex g_xnaddr_mutex;
// One pending answer is the starting state, so the first address read reports pending and the
// second gives the flags.
uint32_t g_xnaddr_pending_reads = 1;
uint32_t g_xnaddr_flags = kDefaultXnAddrFlags;
constexpr uint64_t kMachineIdPrefix = 0xFA00000000000000ull;
}  // namespace

uint32_t XOnlineStartup(uint32_t) { return g_injected_online_failure.exchange(0); }
void InjectOnlineStartupFailure(uint32_t code) { g_injected_online_failure = code; }

void FillTitleXnAddr(uint32_t xnaddr) {
    std::memset(GuestToHost(xnaddr), 0, kXnAddrSize);
    const uint32_t address = InstanceAddress();
    Store32(xnaddr, address);
    Store32(xnaddr + 12, address);  // the hardware bytes end in the address: one per instance
}

// Each call made while reads are pending uses one up, even with a null `xnaddr`, and leaves the
// record untouched. The flags are copied under the lock so that the record can be filled after it
// is released.
uint32_t NetDll_XNetGetTitleXnAddr(Guest&, uint32_t, uint32_t xnaddr) {
    uint32_t flags = 0;
    {
        std::lock_guard lock(g_xnaddr_mutex);
        if (g_xnaddr_pending_reads > 0) {
            --g_xnaddr_pending_reads;
            return kXnAddrPending;
        }
        flags = g_xnaddr_flags;
    }
    if (xnaddr != 0) FillTitleXnAddr(xnaddr);
    return flags;
}

void SetTitleXnAddrAnswer(uint32_t pending_reads, uint32_t flags) {
    std::lock_guard lock(g_xnaddr_mutex);
    g_xnaddr_pending_reads = pending_reads;
    g_xnaddr_flags = flags;
}

void ResetTitleXnAddrAnswer() { SetTitleXnAddrAnswer(1, kDefaultXnAddrFlags); }

int32_t NetDll_XNetXnAddrToMachineId(Guest&, uint32_t, uint32_t xnaddr, uint32_t out) {
    const uint32_t address = xnaddr != 0 ? Load32(xnaddr) : 0;
    if (address == 0 || out == 0) return int32_t(kErrorInvalidNetAddress);
    Store64(out, kMachineIdPrefix | address);
    return 0;
}

int32_t NetDll_XNetXnAddrToInAddr(Guest&, uint32_t, uint32_t xnaddr, uint32_t, uint32_t out) {
    uint32_t address = xnaddr != 0 ? Load32(xnaddr) : 0;
    if (address == 0 || out == 0) return int32_t(kErrorInvalidNetAddress);
    if (address == InstanceAddress()) address = kGuestLoopback;
    Store32(out, address);
    return 0;
}

int32_t NetDll_WSAStartup(Guest&, uint32_t, uint32_t, uint32_t data) {
    if (data != 0) std::memset(GuestToHost(data), 0, kNetWinsockStartupSize);
    return 0;
}

// Only IPv4 datagram sockets are made, and each accepted protocol opens the same plain UDP socket.
// The new socket is unbound, so it cannot send until NetDll_bind succeeds.
int32_t NetDll_socket(Guest&, uint32_t, uint32_t family, uint32_t type, uint32_t protocol) {
    if (family != kNetFamilyInet || type != kNetSocketDatagram) return -1;
    if (protocol != 0 && protocol != kNetProtocolUdp && protocol != kNetProtocolVoiceData) return -1;
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
    if (fd < 0) return -1;
    // Each receive then says how many datagrams the full queue has turned away so far.
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_RXQ_OVFL, &on, sizeof(on));
    std::lock_guard lock(g_sockets_mutex);
    // The lowest closed slot is used first, so a handle value can come back after a close. Index 0
    // gives handle 1.
    for (size_t i = 0; i < g_sockets.size(); ++i) {
        if (g_sockets[i].fd < 0) {
            g_sockets[i] = {fd, 0, 0};
            return int32_t(i + 1);
        }
    }
    g_sockets.push_back({fd, 0, 0});
    return int32_t(g_sockets.size());
}

int32_t NetDll_ioctlsocket(Guest&, uint32_t, int32_t socket, uint32_t command, uint32_t argument) {
    int fd = HostSocket(socket);
    if (fd < 0 || command != kNetCommandNonBlocking || argument == 0) return -1;
    int flags = fcntl(fd, F_GETFL);
    if (flags < 0) return -1;
    // Only the non-blocking bit changes; the descriptor's other status flags are written back as
    // read.
    flags = Load32(argument) != 0 ? flags | O_NONBLOCK : flags & ~O_NONBLOCK;
    return fcntl(fd, F_SETFL, flags) == 0 ? 0 : -1;
}

int32_t NetDll_bind(Guest&, uint32_t, int32_t socket, uint32_t address, uint32_t address_length) {
    int fd = HostSocket(socket);
    sockaddr_in host{};
    if (fd < 0 || address_length < kNetAddressRecordSize || !ToHost(address, host, true)) return -1;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&host), sizeof(host)) != 0) return -1;
    std::lock_guard lock(g_sockets_mutex);
    // The mutex was free during the bind, so the slot may have been closed or given to another
    // socket since. The port is recorded only if the slot still holds the same descriptor.
    if (size_t(socket) <= g_sockets.size() && g_sockets[size_t(socket) - 1].fd == fd)
        g_sockets[size_t(socket) - 1].bound_port = ntohs(host.sin_port);
    return 0;
}

int32_t NetDll_sendto(Guest&, uint32_t, int32_t socket, uint32_t data, uint32_t length, uint32_t,
                      uint32_t destination, uint32_t destination_length) {
    const HostSocketEntry entry = HostSocketOf(socket);
    const int fd = entry.fd;
    sockaddr_in host{};
    if (fd < 0 || destination_length < kNetAddressRecordSize || !ToHost(destination, host)) return -1;
    // The system would bind an unbound socket to every interface on its first send.
    if (entry.bound_port == 0) return -1;
    // With length 0 the data address is not translated, and an empty datagram is sent.
    ssize_t sent = ::sendto(fd, length ? GuestToHost(data) : nullptr, length, MSG_NOSIGNAL,
                            reinterpret_cast<const sockaddr*>(&host), sizeof(host));
    return sent < 0 ? -1 : int32_t(sent);
}

int32_t NetDll_recvfrom(Guest&, uint32_t, int32_t socket, uint32_t buffer, uint32_t length, uint32_t,
                        uint32_t sender, uint32_t sender_length) {
    const HostSocketEntry entry = HostSocketOf(socket);
    const int fd = entry.fd;
    if (fd < 0 || (length != 0 && buffer == 0)) return -1;
    sockaddr_in host{};
    iovec data{length ? GuestToHost(buffer) : nullptr, length};
    // Room for one control message carrying the 32-bit drop counter, aligned for the header that
    // is read from it.
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(uint32_t))];
    msghdr message{};
    message.msg_name = &host;
    message.msg_namelen = sizeof(host);
    message.msg_iov = &data;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof(control);
    ssize_t received = ::recvmsg(fd, &message, 0);
    // This includes a non-blocking socket with nothing waiting. The sender record and length word
    // are left as they were.
    if (received < 0) return -1;
    for (cmsghdr* c = CMSG_FIRSTHDR(&message); c != nullptr; c = CMSG_NXTHDR(&message, c)) {
        if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SO_RXQ_OVFL) continue;
        uint32_t dropped = 0;
        // Copied bytewise because the payload need not be aligned for a 32-bit read. The counter
        // is a running total for the socket, so it replaces the stored value instead of being
        // added.
        std::memcpy(&dropped, CMSG_DATA(c), sizeof(dropped));
        std::lock_guard lock(g_sockets_mutex);
        if (size_t(socket) <= g_sockets.size() && g_sockets[size_t(socket) - 1].fd == fd)
            g_sockets[size_t(socket) - 1].dropped = dropped;
    }
    if (sender != 0) ToGuest(host, sender, entry.bound_port);
    if (sender_length != 0) Store32(sender_length, kNetAddressRecordSize);
    return int32_t(received);
}

uint32_t NetSocketDroppedCount(int32_t socket) { return HostSocketOf(socket).dropped; }

int32_t NetDll_closesocket(Guest&, uint32_t, int32_t socket) {
    // The lock is held from the check through the close, so NetDll_socket cannot reuse the slot in
    // between and a second close of the handle finds -1 and fails.
    std::lock_guard lock(g_sockets_mutex);
    if (socket < 1 || size_t(socket) > g_sockets.size() || g_sockets[size_t(socket) - 1].fd < 0) return -1;
    ::close(g_sockets[size_t(socket) - 1].fd);
    // The default entry marks the slot free and clears the port and drop count, so the next socket
    // placed here starts unbound.
    g_sockets[size_t(socket) - 1] = {};
    return 0;
}

int32_t NetDll_WSACleanup(Guest&, uint32_t) { return 0; }
int32_t NetDll_XNetCleanup(Guest&, uint32_t) { return 0; }

}  // namespace title::xapi
