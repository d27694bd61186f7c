// The network calls over host UDP sockets: handles, the protocols taken, the
// mapping of addresses and ports, and what stays refused.

#include "generated/default/sdk/xapi/xapi_net.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/cvar/cvar.h"
#include "tests/support/guest_fixture.h"
#include "tests/support/loopback_udp.h"

namespace {

using namespace title::xapi;
using Bytes = std::vector<uint8_t>;

constexpr uint32_t kInstance = 0x7F000005;  // 127.0.0.5
constexpr uint32_t kOther = 0x7F000006;
constexpr uint32_t kTitle = kNetCallerTitle;

class NetCalls : public test::GuestFixture {
  protected:
    void SetUp() override {
        // Looks for a base at which guest ports 1000 and 1001 are free on both addresses, so that
        // tests can bind real host ports without meeting other programs.
        base_ = test::FindFreePortBase({kInstance, kOther}, {1000, 1001});
        ASSERT_NE(base_, 0);
        tern::cvar::SetFlagByName("kel_net_loopback_address", "127.0.0.5");
        tern::cvar::SetFlagByName("kel_net_port_base", std::to_string(base_));
    }
    void TearDown() override {
        for (int32_t socket : opened_) NetDll_closesocket(guest(), kTitle, socket);
        // These flags belong to the whole process, so they are put back for whichever tests run
        // next.
        tern::cvar::SetFlagByName("kel_net_loopback_address", "127.0.0.1");
        tern::cvar::SetFlagByName("kel_net_port_base", "0");
    }
    int32_t Socket(uint32_t protocol) {
        int32_t socket = NetDll_socket(guest(), kTitle, kNetFamilyInet, kNetSocketDatagram, protocol);
        // Only real handles are kept: a refused socket is -1, and 0 is not a handle.
        if (socket > 0) opened_.push_back(socket);
        return socket;
    }
    // Builds a 16-byte address record: family 2 at offset 0, the port at 2 and the IPv4 address at
    // 4. The guest stores are big-endian, which is also network order, so no swapping is needed.
    uint32_t Record(uint32_t ipv4, uint16_t port) {
        uint32_t record = Alloc(16);
        Store16(record, 2);
        Store16(record + 2, port);
        Store32(record + 4, ipv4);
        return record;
    }
    int32_t Bind(int32_t socket, uint16_t port) {
        // The record holds address 0, yet the socket ends up on this instance's own loopback
        // address, as the port test checks from the host side.
        return NetDll_bind(guest(), kTitle, socket, Record(0, port), kNetAddressRecordSize);
    }
    // Without this, a receive with nothing waiting would hang the test instead of answering -1.
    void NonBlocking(int32_t socket) {
        uint32_t enable = Alloc(4);
        Store32(enable, 1);
        ASSERT_EQ(NetDll_ioctlsocket(guest(), kTitle, socket, kNetCommandNonBlocking, enable), 0);
    }

    uint16_t base_ = 0;
    std::vector<int32_t> opened_;
};

TEST_F(NetCalls, HandlesStartAtOneAndOnlyDatagramProtocolsAreTaken) {
    struct Case {
        uint32_t family, type, protocol;
        bool taken;
    };
    // Each refused row differs from the accepted 2, 2, 17 in a single field: protocol 6, type 1 or
    // family 23.
    const Case cases[] = {
        {2, 2, 17, true}, {2, 2, 254, true}, {2, 2, 0, true},
        {2, 2, 6, false}, {2, 1, 17, false}, {23, 2, 17, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.protocol);
        int32_t socket = NetDll_socket(guest(), kTitle, c.family, c.type, c.protocol);
        if (c.taken) {
            EXPECT_GT(socket, 0) << "0 is never a handle";
            // This test calls NetDll_socket directly, so it has to list the handle for TearDown
            // itself.
            opened_.push_back(socket);
        } else {
            EXPECT_EQ(socket, -1);
        }
    }
    EXPECT_EQ(NetDll_closesocket(guest(), kTitle, 0), -1);
    EXPECT_EQ(NetDll_closesocket(guest(), kTitle, 999), -1);
}

TEST_F(NetCalls, GuestPortsAreMovedByTheBaseAndLoopbackIsThisInstance) {
    int32_t socket = Socket(kNetProtocolVoiceData);
    NonBlocking(socket);
    ASSERT_EQ(Bind(socket, 1001), 0);
    // A second host socket cannot take the same address and port, so its failure proves where the
    // guest socket sits. With a base of 20000, guest port 1001 would be host port 21001.
    EXPECT_FALSE(test::RawUdpSocket(kInstance, uint16_t(base_ + 1001)).valid()) << "bound at base + port";

    // To itself through the guest loopback address: the sender reads 127.0.0.1:1001.
    uint32_t data = Alloc(8), buffer = Alloc(1024), sender = Alloc(16), sender_length = Alloc(4);
    Store32(data, 0xCAFEF00D);
    EXPECT_EQ(NetDll_sendto(guest(), kTitle, socket, data, 4, 0, Record(0x7F000001, 1001), 16), 4);
    EXPECT_EQ(NetDll_recvfrom(guest(), kTitle, socket, buffer, 1024, 0, sender, sender_length), 4);
    EXPECT_EQ(Load32(buffer), 0xCAFEF00Du);
    EXPECT_EQ(Load32(sender + 4), 0x7F000001u);
    EXPECT_EQ(Load16(sender + 2), 1001u);
    EXPECT_EQ(Load32(sender_length), 16u);
    // A zero pointer for the sender's length is accepted, here and in the receives below.
    EXPECT_EQ(NetDll_recvfrom(guest(), kTitle, socket, buffer, 1024, 0, sender, 0), -1) << "nothing waiting";

    // Another address of 127/8 is reached as it is, and read as it is when
    // it sends from the port of the socket it reaches.
    test::RawUdpSocket other(kOther, uint16_t(base_ + 1001));
    EXPECT_EQ(NetDll_sendto(guest(), kTitle, socket, data, 4, 0, Record(kOther, 1001), 16), 4);
    EXPECT_EQ(other.Receive(1000), (Bytes{0xCA, 0xFE, 0xF0, 0x0D}));
    // Sent from the same host port it is sent to, which is what lets the guest read the real
    // address and port 1001.
    other.SendTo(kInstance, uint16_t(base_ + 1001), {1, 2});
    EXPECT_EQ(NetDll_recvfrom(guest(), kTitle, socket, buffer, 1024, 0, sender, 0), 2);
    EXPECT_EQ(Load32(sender + 4), kOther);
    EXPECT_EQ(Load16(sender + 2), 1001u);
}

TEST_F(NetCalls, SendersAwayFromTheListeningPortReadAsTheStandInAddress) {
    int32_t socket = Socket(kNetProtocolUdp);
    NonBlocking(socket);
    ASSERT_EQ(Bind(socket, 1000), 0);
    uint32_t buffer = Alloc(1024), sender = Alloc(16);
    struct Case {
        const char* name;
        uint32_t ipv4;
        uint16_t port;  // guest port
    };
    // The third row has the right port but comes from the host's 127.0.0.1. Passed on as it is, it
    // would look to the guest like this instance itself.
    const Case cases[] = {
        {"a peer's address at another port", kOther, 2000},
        {"this instance's address at another port", kInstance, 2001},
        {"a foreign program on 127.0.0.1", 0x7F000001, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::RawUdpSocket stranger(c.ipv4, uint16_t(base_ + c.port));
        ASSERT_TRUE(stranger.valid());
        stranger.SendTo(kInstance, uint16_t(base_ + 1000), {7});
        ASSERT_EQ(NetDll_recvfrom(guest(), kTitle, socket, buffer, 1024, 0, sender, 0), 1);
        EXPECT_EQ(Load32(sender + 4), kStandInNetAddress);
        EXPECT_EQ(Load16(sender + 2), 0u);
    }
    EXPECT_EQ(NetDll_sendto(guest(), kTitle, socket, buffer, 1, 0, Record(kStandInNetAddress, 0), 16), -1)
        << "nothing is sent to it";
}

TEST_F(NetCalls, AnUnboundSocketSendsNothing) {
    int32_t socket = Socket(kNetProtocolUdp);
    test::RawUdpSocket other(kOther, uint16_t(base_ + 1000));
    uint32_t data = Alloc(4);
    EXPECT_EQ(NetDll_sendto(guest(), kTitle, socket, data, 4, 0, Record(kOther, 1000), 16), -1)
        << "the system would bind it to every interface";
    // The peer is bound and listening, so silence here means that nothing went out, not just that
    // the call answered -1.
    EXPECT_FALSE(other.Receive(100).has_value());
}

TEST_F(NetCalls, TrafficLeavesNoLoopbackAndBadArgumentsAreRefused) {
    int32_t socket = Socket(kNetProtocolUdp);
    uint32_t data = Alloc(4);
    EXPECT_EQ(NetDll_sendto(guest(), kTitle, socket, data, 4, 0, Record(0x0A000001, 1000), 16), -1);
    EXPECT_EQ(NetDll_sendto(guest(), kTitle, socket, data, 4, 0, Record(0xFFFFFFFF, 1000), 16), -1);
    EXPECT_EQ(NetDll_sendto(guest(), kTitle, socket, data, 4, 0, Record(kOther, 1000), 8), -1);
    EXPECT_EQ(NetDll_sendto(guest(), kTitle, 0, data, 4, 0, Record(kOther, 1000), 16), -1);
    EXPECT_EQ(NetDll_ioctlsocket(guest(), kTitle, socket, 0x1234, data), -1);
    EXPECT_EQ(NetDll_recvfrom(guest(), kTitle, -1, data, 4, 0, 0, 0), -1);
}

TEST_F(NetCalls, InjectedStartUpFailureIsGivenOnce) {
    InjectNetStartupFailure(10050);
    // The injected code is returned unchanged and used up by this call, so the second start
    // succeeds without a reset.
    EXPECT_EQ(NetDll_XNetStartup(guest(), kTitle, 0), 10050);
    EXPECT_EQ(NetDll_XNetStartup(guest(), kTitle, 0), 0);
}

}  // namespace
