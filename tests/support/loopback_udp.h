#pragma once
// Real UDP sockets on 127.0.0.0/8 for network tests: a raw socket that plays
// another machine, and the choice of a port base under which every port a
// test needs is free.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace test {

inline sockaddr_in HostAddress(uint32_t ipv4, uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(ipv4);
    return address;
}

// Bytes that wait unread in the UDP socket of this machine bound to
// `ipv4`:`port` (host values); 0 when there is none. A worker that has read
// everything sent to it shows 0.
inline size_t UnreadUdpBytes(uint32_t ipv4, uint16_t port) {
    char local[32];
    // The kernel prints the address as it stores it: in network order, read as a number.
    std::snprintf(local, sizeof local, "%08X:%04X", htonl(ipv4), unsigned(port));
    std::ifstream table("/proc/net/udp");
    for (std::string line; std::getline(table, line);) {
        const size_t at = line.find(local);
        if (at == std::string::npos) continue;
        // local_address rem_address st tx_queue:rx_queue
        char rem[32], state[8], queues[32];
        if (std::sscanf(line.c_str() + at + std::string(local).size(), "%31s %7s %31s", rem, state, queues) !=
            3)
            return 0;
        const char* colon = std::strchr(queues, ':');
        return colon ? size_t(std::strtoul(colon + 1, nullptr, 16)) : 0;
    }
    return 0;
}

class RawUdpSocket {
  public:
    // Bound to `ipv4`:`port` (host values); valid() tells whether that worked.
    RawUdpSocket(uint32_t ipv4, uint16_t port) : fd_(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in address = HostAddress(ipv4, port);
        if (fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~RawUdpSocket() {
        if (fd_ >= 0) ::close(fd_);
    }
    RawUdpSocket(const RawUdpSocket&) = delete;
    RawUdpSocket& operator=(const RawUdpSocket&) = delete;

    bool valid() const { return fd_ >= 0; }

    bool SendTo(uint32_t ipv4, uint16_t port, const std::vector<uint8_t>& bytes) const {
        sockaddr_in address = HostAddress(ipv4, port);
        return ::sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&address),
                        sizeof(address)) == ssize_t(bytes.size());
    }
    // The next datagram, waiting at most `timeout_ms` (0: only what is already there).
    std::optional<std::vector<uint8_t>> Receive(int timeout_ms = 0) const {
        pollfd waiting{fd_, POLLIN, 0};
        if (::poll(&waiting, 1, timeout_ms) <= 0) return std::nullopt;
        std::vector<uint8_t> bytes(2048);
        ssize_t received = ::recv(fd_, bytes.data(), bytes.size(), MSG_DONTWAIT);
        if (received < 0) return std::nullopt;
        bytes.resize(size_t(received));
        return bytes;
    }
    // Every datagram already waiting.
    std::vector<std::vector<uint8_t>> Drain() const {
        std::vector<std::vector<uint8_t>> all;
        while (auto bytes = Receive()) all.push_back(*bytes);
        return all;
    }

  private:
    int fd_;
};

// A port base under which every port in `ports` is free on every address in
// `addresses` (host values); 0 when none was found.
inline uint16_t FindFreePortBase(std::initializer_list<uint32_t> addresses,
                                 std::initializer_list<uint16_t> ports) {
    uint32_t start = 20000 + uint32_t(::getpid()) * 97 % 30000;
    for (uint32_t attempt = 0; attempt < 64; ++attempt) {
        uint32_t base = 20000 + (start + attempt * 211) % 40000;
        bool free = true;
        for (uint32_t address : addresses) {
            for (uint16_t port : ports) free = free && RawUdpSocket(address, uint16_t(base + port)).valid();
        }
        if (free) return uint16_t(base);
    }
    return 0;
}

}  // namespace test
