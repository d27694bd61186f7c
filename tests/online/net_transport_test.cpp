// The network transport and its service pass over real UDP sockets on
// loopback: this instance is 127.0.0.2, the other machine a raw socket on
// 127.0.0.3, and guest ports are moved by a free port base.

#include "generated/default/online/net_transport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "generated/default/online/net_service_pass.h"
#include "generated/default/online/online_data.h"
#include "generated/default/online/online_manager.h"
#include "generated/default/online/online_session.h"
#include "generated/default/online/voice_chat.h"
#include "generated/default/sdk/voice/voice_engine.h"
#include "generated/default/sdk/xapi/xapi_net.h"
#include "runtime/cvar/cvar.h"
#include "tests/online/voice_chat_fixture.h"
#include "tests/support/loopback_udp.h"

namespace {

using namespace title;
using Bytes = std::vector<uint8_t>;

constexpr uint32_t kInstance = 0x7F000002;  // 127.0.0.2
constexpr uint32_t kOther = 0x7F000003;     // 127.0.0.3
// Neither the message port 1000 nor the voice port 1001, so a datagram from here has a peer's
// address but not its port.
constexpr uint16_t kStrangerPort = 2000;

class NetTransportTest : public test::VoiceChatFixture {
  protected:
    void SetUp() override {
        // The base must leave all three guest ports free at both addresses, because the tests bind
        // raw sockets next to the transport's own. A result of 0 means none was found.
        base_ = test::FindFreePortBase({kInstance, kOther}, {1000, 1001, kStrangerPort});
        ASSERT_NE(base_, 0) << "no free port base";
        // The address and the port base have to be set before a test opens the transport, so that
        // its sockets are bound to them.
        tern::cvar::SetFlagByName("kel_net_loopback_address", "127.0.0.2");
        tern::cvar::SetFlagByName("kel_net_port_base", std::to_string(base_));
    }
    void TearDown() override {
        // The manager some tests install is unhooked before the transport is shut down.
        Store32(online_data::kOnlineManagerInstance, 0);
        ShutdownNetTransport(guest());
        // Flags are set by name for the whole process and outlast the fixture, so they are given
        // values that later tests can start from.
        tern::cvar::SetFlagByName("kel_net_loopback_address", "127.0.0.1");
        tern::cvar::SetFlagByName("kel_net_port_base", "0");
    }

    // Creates and opens the transport.
    uint32_t Open() {
        // The pointer is kept in transport_, which layer() and Pass() use. A test must therefore
        // call Open before either of them.
        transport_ = GetCachedNetTransport(guest());
        InitNetTransport(guest(), transport_, 0);
        return transport_;
    }
    NetLayerPtr layer() { return NetLayerPtr(transport_); }
    // Maps a guest port to the real one: with a base of 20000, guest port 1000 is 21000.
    uint16_t Port(uint16_t guest_port) const { return uint16_t(base_ + guest_port); }

    // The other machine's message and voice sockets, and a stranger on another
    // port of its address.
    test::RawUdpSocket OtherMessage() { return test::RawUdpSocket(kOther, Port(1000)); }

    // Port 0 gives the peer the transport's port, 1000, which is where OtherMessage listens once
    // the base is added.
    GuestPtr<NetPeer> AddOtherPeer() { return GuestPtr<NetPeer>(CreateNetPeer(guest(), layer(), kOther, 0)); }

    void Pass() { ServiceNetTransport(guest(), transport_); }
    // Runs passes first..last and returns the pass numbers in which `socket`
    // received a datagram of type `type`.
    std::vector<int> PassesWithDatagram(int first, int last, const test::RawUdpSocket& socket, uint8_t type) {
        std::vector<int> passes;
        // The socket is drained after each pass, so a datagram is credited to the pass that sent
        // it. Two of the wanted type in one pass would list that pass twice.
        for (int pass = first; pass <= last; ++pass) {
            Pass();
            for (const Bytes& datagram : socket.Drain()) {
                if (!datagram.empty() && datagram[0] == type) passes.push_back(pass);
            }
        }
        return passes;
    }
    uint32_t QueueOrdered(const Bytes& payload) {
        uint32_t data = Alloc(uint32_t(payload.size()) + 4);
        std::memcpy(GuestToHost(data), payload.data(), payload.size());
        // Always queues to peer 0, so the peer meant to receive it must have been added first.
        QueuePeerChannelMessage(guest(), layer(), data, uint32_t(payload.size()), 0);
        return data;
    }
    // A voice datagram: two zero bytes, then the payload.
    static Bytes VoiceDatagram(const std::vector<Bytes>& records) {
        Bytes datagram = {0, 0};
        for (const Bytes& record : records) datagram.insert(datagram.end(), record.begin(), record.end());
        return datagram;
    }
    // Voice data the voice chat handed to the voice engine, by sender.
    std::vector<std::pair<uint64_t, Bytes>> Heard() {
        std::vector<std::pair<uint64_t, Bytes>> heard;
        for (const auto& chat : voice::IncomingChatData(Engine())) heard.emplace_back(chat.remote, chat.data);
        return heard;
    }
    static uint32_t InUse(const NetSlot* slots) {
        uint32_t count = 0;
        for (uint32_t i = 0; i < kNetSlotCount; ++i) count += slots[i].type != kFreeNetSlot;
        return count;
    }

    // An online manager whose session has these remote members (XUID, peer
    // address): voice is taken only in a member's name from its address.
    void RemoteMembers(const std::vector<std::pair<uint64_t, uint32_t>>& members) {
        // Only the session is filled in on the manager. The global is stored last, once the
        // members are in the list.
        OnlineManagerPtr m(Alloc(sizeof(OnlineManager)));
        OnlineSessionPtr session(Alloc(sizeof(OnlineSession)));
        ConstructOnlineSession(guest(), session, 0);
        for (const auto& [xuid, address] : members) {
            GuestPtr<SessionMember> member(Alloc(sizeof(SessionMember)));
            member->xuid = xuid;
            member->peer_address = address;
            PushPointerQueue(guest(), session.At(&OnlineSession::base).At(&OnlineSessionBase::members),
                             member.address());
        }
        m->session = session.address();
        Store32(online_data::kOnlineManagerInstance, m.address());
    }

    // Stays 0 until SetUp finds a base, the value its check takes as failure.
    uint16_t base_ = 0;
    uint32_t transport_ = 0;
};

TEST_F(NetTransportTest, OpensBothSocketsAtTheLocalAddressAndPort) {
    Open();
    // The guest sees kLocalNetAddress as its own address, while the real sockets sit at 127.0.0.2.
    EXPECT_EQ(uint32_t(layer()->local_address), kLocalNetAddress);
    EXPECT_EQ(uint32_t(layer()->port), 1000u);
    EXPECT_GT(int32_t(layer()->message_socket), 0);
    EXPECT_GT(int32_t(layer()->voice_socket), 0);
    EXPECT_NE(uint32_t(layer()->send_lock), 0u);
    EXPECT_NE(uint32_t(layer()->receive_lock), 0u);
    EXPECT_EQ(GetCachedNetTransport(guest()), transport_);
    // Both guest ports are taken on this instance's address.
    EXPECT_FALSE(test::RawUdpSocket(kInstance, Port(1000)).valid());
    // A second bind to an address and port in use fails, so an invalid raw socket shows that the
    // transport holds the port. After the shutdown the same bind succeeds.
    EXPECT_FALSE(test::RawUdpSocket(kInstance, Port(1001)).valid());

    ShutdownNetTransport(guest());
    EXPECT_EQ(Load32(online_data::kNetTransportSingleton), 0u);
    EXPECT_EQ(Load32(online_data::kCachedNetTransport), 0u);
    EXPECT_TRUE(test::RawUdpSocket(kInstance, Port(1000)).valid()) << "the message socket is closed";
    EXPECT_TRUE(test::RawUdpSocket(kInstance, Port(1001)).valid()) << "the voice socket is closed";
}

TEST_F(NetTransportTest, ShutdownWithoutTransportOnlyClearsTheGlobals) {
    // This value is no transport. With the singleton still empty, the shutdown has to clear it
    // without following it.
    Store32(online_data::kCachedNetTransport, 0x1234);
    ShutdownNetTransport(guest());
    EXPECT_EQ(Load32(online_data::kCachedNetTransport), 0u);
}

TEST_F(NetTransportTest, FailedStartUpLeavesAClosedTransportWithLocks) {
    // The failure has to be injected before Open, because start-up is part of opening.
    xapi::InjectNetStartupFailure(10050);
    Open();
    EXPECT_EQ(int32_t(layer()->message_socket), -1);
    EXPECT_EQ(int32_t(layer()->voice_socket), -1);
    EXPECT_NE(uint32_t(layer()->send_lock), 0u) << "queue operations still serialise";
    EXPECT_NE(uint32_t(layer()->receive_lock), 0u);
    EXPECT_FALSE(IsNetTransportOpen(guest(), transport_));
    EXPECT_GE(ReportCount(), 1u);

    GuestPtr<NetPeer> peer = AddOtherPeer();
    ASSERT_TRUE(peer);
    QueueOrdered({1, 2, 3});
    Start(1);
    // One byte above the threshold, so an open transport would send this voice on its next pass
    // without waiting for time to go by.
    Queue(0, kVoiceSendAboveBytes + 1);  // due at once
    // 400 passes is more than the 360 after which a silent peer is lost and the 226 after which an
    // unacknowledged message is given up. On an open transport both would have happened.
    for (int pass = 0; pass < 400; ++pass) Pass();
    EXPECT_EQ(peer->ordered.slot_states[0], kResendState) << "a closed transport's pass does nothing";
    EXPECT_EQ(uint32_t(peer->idle_passes), 0u);
    EXPECT_EQ(peer->lost, 0);
    EXPECT_EQ(State()->fill[0], 0u) << "no voice pump ran";
    EXPECT_EQ(CollectLocalVoiceData(guest()), 1u) << "the voice is still waiting";

    ShutdownNetTransport(guest());
    EXPECT_EQ(Load32(online_data::kNetTransportSingleton), 0u);
}

TEST_F(NetTransportTest, UnacknowledgedOrderedMessageIsResentUntilAcknowledged) {
    Open();
    test::RawUdpSocket other = OtherMessage();
    ASSERT_TRUE(other.valid());
    GuestPtr<NetPeer> peer = AddOtherPeer();
    QueueOrdered({7, 8, 9});

    // The first send is in pass 1 and the resend 32 passes later, in pass 33.
    EXPECT_EQ(PassesWithDatagram(1, 33, other, kOrderedDatagram), (std::vector<int>{1, 33}));
    // An acknowledgement is the datagram's type with the top bit set, 0x20 becoming 0xA0, followed
    // by the sequence it answers and a zero length.
    ASSERT_TRUE(other.SendTo(kInstance, Port(1000), {0xA0, 0, 0, 0}));
    // Without the acknowledgement the next resend would fall in pass 65, well inside this range.
    EXPECT_TRUE(PassesWithDatagram(34, 300, other, kOrderedDatagram).empty());
    EXPECT_EQ(peer->ordered.send[0].type, kFreeNetSlot);
    // The field holds the number after the acknowledged one: sequence 0 makes it 1.
    EXPECT_EQ(peer->ordered.acknowledged, 1);
    EXPECT_EQ(peer->lost, 0);
}

TEST_F(NetTransportTest, NeverAcknowledgedOrderedMessageIsSentEightTimesThenThePeerIsLost) {
    Open();
    test::RawUdpSocket other = OtherMessage();
    GuestPtr<NetPeer> peer = AddOtherPeer();
    Bytes payload = {1, 2, 3, 4, 5};
    QueueOrdered(payload);

    std::vector<int> sent;
    // The eighth send falls in pass 1 + 7 * 32 = 225, so the loop ends just before the peer is
    // given up.
    for (int pass = 1; pass <= 225; ++pass) {
        Pass();
        for (const Bytes& datagram : other.Drain()) {
            // A silent peer is also probed, in passes 64, 128 and 192, and those datagrams must
            // not be counted as sends.
            if (datagram[0] != kOrderedDatagram) continue;
            sent.push_back(pass);
            // The header is four bytes: type, sequence, then the payload length with its high byte
            // first, here 0 and 5.
            EXPECT_EQ(datagram, (Bytes{0x20, 0, 0, 5, 1, 2, 3, 4, 5}));
        }
    }
    EXPECT_EQ(sent, (std::vector<int>{1, 33, 65, 97, 129, 161, 193, 225}));
    EXPECT_EQ(peer->ordered.send[0].type, kOrderedDatagram);
    EXPECT_EQ(peer->lost, 0);
    // The message is dropped in the pass right after the eighth send, not after another 32 passes.
    Pass();  // 226
    EXPECT_EQ(peer->ordered.send[0].type, kFreeNetSlot);
    EXPECT_EQ(peer->ordered.slot_states[0], 0);
    EXPECT_EQ(peer->lost, 1);
}

TEST_F(NetTransportTest, SilentPeerIsProbedAndLostAfter360Passes) {
    Open();
    test::RawUdpSocket other = OtherMessage();
    GuestPtr<NetPeer> peer = AddOtherPeer();
    // Probes go out every 64 passes. The peer is still kept after 360 silent passes and is lost in
    // the 361st, so a probe in pass 384 is never reached.
    EXPECT_EQ(PassesWithDatagram(1, 360, other, 0x70), (std::vector<int>{64, 128, 192, 256, 320}));
    EXPECT_EQ(peer->lost, 0);
    Pass();
    EXPECT_EQ(peer->lost, 1);
}

TEST_F(NetTransportTest, AnyDatagramFromThePeerResetsItsIdlePasses) {
    Open();
    test::RawUdpSocket other = OtherMessage();
    GuestPtr<NetPeer> peer = AddOtherPeer();
    for (int pass = 0; pass < 100; ++pass) Pass();
    other.SendTo(kInstance, Port(1000), {0xF0, 0, 0, 0});  // probe reply
    Pass();
    // The count stood at 100. The datagram sets it to 0 early in the pass, and the send half of
    // the same pass raises it to 1.
    EXPECT_EQ(uint32_t(peer->idle_passes), 1u) << "reset in the receive half, counted in the send half";
}

TEST_F(NetTransportTest, ProbesAreAnsweredOnlyForPeers) {
    Open();
    test::RawUdpSocket other = OtherMessage();
    test::RawUdpSocket stranger(kOther, Port(kStrangerPort));
    ASSERT_TRUE(stranger.valid());
    AddOtherPeer();

    stranger.SendTo(kInstance, Port(1000), {0x70, 0, 0, 0});
    other.SendTo(kInstance, Port(1000), {0x70, 5, 0, 0});
    other.SendTo(kInstance, Port(1000), {0x70, 6, 0, 0, 0});  // a probe is exactly 4 bytes
    Pass();
    EXPECT_TRUE(stranger.Drain().empty()) << "another port of a peer's address is not that peer";
    // The single reply is 0x70 with the top bit set and repeats sequence 5. The five-byte probe
    // with sequence 6 gets no answer.
    EXPECT_EQ(other.Drain(), (std::vector<Bytes>{{0xF0, 5, 0, 0}}));
}

TEST_F(NetTransportTest, RecordToThisMachineComesBackWithSender127001) {
    Open();
    NetSlot& slot = layer()->outgoing_records[0];
    slot.type = kOneShotRecordDatagram;
    slot.sequence = 0;
    slot.length = uint16_t(3);
    slot.payload[0] = 0xAB;
    slot.payload[1] = 0xCD;
    slot.payload[2] = 0xEF;
    // The destination is the value that stands for this machine, which the transport must turn
    // into its own address when sending.
    layer()->outgoing_destinations[0] = Load32(online_data::kThisMachineAddress);
    // A pass receives before it sends, so the record cannot come back in the pass that sent it.
    // That is why a second one is needed.
    Pass();  // sent to itself
    // A one-shot record frees its slot as soon as it is sent, as no acknowledgement will come for
    // it.
    EXPECT_EQ(slot.type, kFreeNetSlot);
    Pass();  // received
    const NetSlot& filed = layer()->incoming_records[0];
    ASSERT_EQ(filed.type, kOneShotRecordDatagram);
    EXPECT_EQ(uint32_t(filed.length), 3u);
    EXPECT_EQ(filed.payload[2], 0xEF);
    EXPECT_EQ(uint32_t(layer()->incoming_senders[0]), kLocalNetAddress);
}

TEST_F(NetTransportTest, OrderedDatagramArrivingTwiceIsFiledOnceAndAcknowledgedTwice) {
    Open();
    test::RawUdpSocket other = OtherMessage();
    GuestPtr<NetPeer> peer = AddOtherPeer();
    Bytes datagram = {0x20, 0, 0, 2, 0x11, 0x22};
    other.SendTo(kInstance, Port(1000), datagram);
    other.SendTo(kInstance, Port(1000), datagram);
    Pass();
    // The copy is acknowledged too. If the first acknowledgement were lost, the sender would
    // otherwise keep resending and finally drop the peer.
    EXPECT_EQ(other.Drain(), (std::vector<Bytes>{{0xA0, 0, 0, 0}, {0xA0, 0, 0, 0}}));
    EXPECT_EQ(InUse(peer->ordered.receive), 1u);

    uint32_t out = Alloc(1024), out_length = Alloc(4), out_peer = Alloc(4);
    EXPECT_EQ(TakePeerChannelMessage(guest(), layer(), out, out_length, out_peer), 1u);
    EXPECT_EQ(Load32(out_length), 2u);
    // The first take moved the expected number to 1, and no second copy is left to be taken.
    EXPECT_EQ(TakePeerChannelMessage(guest(), layer(), out, out_length, out_peer), 0u);
}

TEST_F(NetTransportTest, OldSequenceIsAcknowledgedButNotFiled) {
    Open();
    test::RawUdpSocket other = OtherMessage();
    GuestPtr<NetPeer> peer = AddOtherPeer();
    peer->ordered.expected = 250;
    other.SendTo(kInstance, Port(1000), {0x20, 3, 0, 1, 0x44});
    Pass();
    EXPECT_EQ(other.Drain(), (std::vector<Bytes>{{0xA0, 3, 0, 0}}));
    EXPECT_EQ(InUse(peer->ordered.receive), 0u);
}

TEST_F(NetTransportTest, MessageChannelAcknowledgesOnlyWhenAskedAndFilesEveryCopy) {
    Open();
    test::RawUdpSocket other = OtherMessage();
    GuestPtr<NetPeer> peer = AddOtherPeer();
    other.SendTo(kInstance, Port(1000), {0x10, 0, 0, 1, 0x01});
    other.SendTo(kInstance, Port(1000), {0x11, 4, 0, 1, 0x02});
    other.SendTo(kInstance, Port(1000), {0x11, 4, 0, 1, 0x02});
    Pass();
    // Only type 0x11 is answered, with 0x91; type 0x10 asks for no acknowledgement. All three
    // datagrams are filed, since this channel does not compare sequences to find repeats.
    EXPECT_EQ(other.Drain(), (std::vector<Bytes>{{0x91, 4, 0, 0}, {0x91, 4, 0, 0}}));
    EXPECT_EQ(InUse(peer->message.receive), 3u);
}

TEST_F(NetTransportTest, MalformedAndStrangersDatagramsAreNotTaken) {
    struct Case {
        const char* name;
        bool from_stranger;
        Bytes datagram;
    };
    // Each entry breaks one rule. Bytes 2 and 3 are the length, high byte first, so 0x04 and 0x00
    // declare 1024, more than the 1020 a slot holds. The datagram with three data bytes declared
    // and two sent is refused as well.
    const Case cases[] = {
        {"shorter than a header", false, {0x20, 0, 0}},
        {"declares more than arrived", false, {0x20, 0, 0, 3, 1, 2}},
        {"declares more than a slot holds", false, {0x20, 0, 0x04, 0x00, 1}},
        {"acknowledgement longer than a header", false, {0xA0, 0, 0, 0, 0}},
        {"record acknowledgement longer than a header", false, {0xC1, 0, 0, 0, 0}},
        {"ordered data from another port of the peer's address", true, {0x20, 0, 0, 1, 1}},
        {"message data from another port of the peer's address", true, {0x11, 0, 0, 1, 1}},
        {"sequenced record from a stranger", true, {0x41, 0, 0, 1, 1}},
        {"no family bits", false, {0x00, 0, 0, 0}},
    };
    Open();
    test::RawUdpSocket other = OtherMessage();
    test::RawUdpSocket stranger(kOther, Port(kStrangerPort));
    GuestPtr<NetPeer> peer = AddOtherPeer();
    // Sequence 0 now waits for its acknowledgement. The overlong 0xA0 datagram names that same
    // sequence, so accepting it would free this slot.
    QueueOrdered({1});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        (c.from_stranger ? stranger : other).SendTo(kInstance, Port(1000), c.datagram);
        Pass();
        // The queued message is sent to this socket in the first pass, and draining keeps it from
        // piling up.
        other.Drain();
        EXPECT_TRUE(stranger.Drain().empty());
        EXPECT_EQ(InUse(peer->ordered.receive) + InUse(peer->message.receive) + InUse(peer->record.receive),
                  0u);
        EXPECT_EQ(InUse(layer()->incoming_records), 0u);
        EXPECT_EQ(peer->ordered.send[0].type, kOrderedDatagram) << "no acknowledgement was applied";
    }
}

TEST_F(NetTransportTest, OneShotRecordFromAStrangerIsFiledWithItsAddressOnlyFromItsListeningPort) {
    Open();
    test::RawUdpSocket newcomer(0x7F000004, Port(1000));
    test::RawUdpSocket stranger(kOther, Port(kStrangerPort));
    ASSERT_TRUE(newcomer.valid());
    AddOtherPeer();
    newcomer.SendTo(kInstance, Port(1000), {0x40, 0, 0, 2, 5, 6});
    // A pass after each datagram files the newcomer's record in slot 0 before the other arrives,
    // so the slot numbers below are fixed.
    Pass();
    stranger.SendTo(kInstance, Port(1000), {0x40, 0, 0, 2, 5, 6});
    Pass();
    EXPECT_TRUE(newcomer.Drain().empty()) << "one-shot records are not acknowledged";
    EXPECT_TRUE(stranger.Drain().empty());
    ASSERT_EQ(layer()->incoming_records[0].type, kOneShotRecordDatagram);
    EXPECT_EQ(uint32_t(layer()->incoming_senders[0]), 0x7F000004u);
    ASSERT_EQ(layer()->incoming_records[1].type, kOneShotRecordDatagram);
    EXPECT_EQ(uint32_t(layer()->incoming_senders[1]), xapi::kStandInNetAddress)
        << "another port of a peer's address is not that peer";
}

// Voice.

TEST_F(NetTransportTest, VoiceWithoutPeersIsBuiltButNotSent) {
    Open();
    Start(1);
    test::RawUdpSocket other_voice(kOther, Port(1001));
    Queue(0, kVoiceSendAboveBytes + 1);
    // The clock moves after the start, so last_send can equal now_ms_ only if this pass wrote it.
    now_ms_ += 5;
    Pass();
    EXPECT_EQ(State()->fill[0], 0u) << "the payload was built";
    EXPECT_EQ(State()->last_send, now_ms_);
    // Nothing is left to collect: the voice was used up although nobody received it, so it is not
    // sent late to a peer added afterwards.
    EXPECT_EQ(CollectLocalVoiceData(guest()), 0u);
    EXPECT_TRUE(other_voice.Drain().empty());
}

TEST_F(NetTransportTest, VoiceGoesToRemotePeersOnlyAndComesBackFromPeersOnly) {
    Open();
    Start(1);
    AddRemoteTalker(guest(), kRemoteA, 1);
    AddRemoteTalker(guest(), kRemoteB, 1);
    test::RawUdpSocket other_voice(kOther, Port(1001));
    test::RawUdpSocket stranger(0x7F000004, Port(1001));
    ASSERT_TRUE(stranger.valid());
    // This machine is put first in the peer list, so sending has to skip it and go on to the other
    // peer.
    CreateNetPeer(guest(), layer(), Load32(online_data::kThisMachineAddress), 0);  // this machine
    AddOtherPeer();
    Queue(0, {1, 2, 3});
    // Three bytes are far from the size threshold, so it is the elapsed time that makes this voice
    // due.
    now_ms_ += kVoiceSendAfterMilliseconds + 1;
    Pass();
    // One datagram carries all the records: a not-muted record for each remote talker, in the
    // order they were added, then the voice data.
    EXPECT_EQ(other_voice.Drain(), (std::vector<Bytes>{VoiceDatagram({
                                       RecordBytes(kLocal[0], kVoiceNotMuted, IdBytes(kRemoteA)),
                                       RecordBytes(kLocal[0], kVoiceNotMuted, IdBytes(kRemoteB)),
                                       RecordBytes(kLocal[0], kVoiceData, {1, 2, 3}),
                                   })}));
    EXPECT_TRUE(Heard().empty()) << "this machine sent itself nothing";

    // Both senders are registered talkers: a record is taken only from the
    // address of the member it names.
    RemoteMembers({{kRemoteA, kOther}, {kRemoteB, 0x7F000005}});
    // The middle record names kRemoteB but comes from kRemoteA's address, so it alone is dropped,
    // and the record after it is still read.
    other_voice.SendTo(
        kInstance, Port(1001),
        VoiceDatagram({RecordBytes(kRemoteA, kVoiceData, {7, 8}), RecordBytes(kRemoteB, kVoiceData, {6}),
                       RecordBytes(kRemoteA, kVoiceData, {5})}));
    other_voice.SendTo(kInstance, Port(1001), {0});  // no payload
    stranger.SendTo(kInstance, Port(1001), VoiceDatagram({RecordBytes(kRemoteB, kVoiceData, {9})}));
    Pass();
    EXPECT_EQ(Heard(), (std::vector<std::pair<uint64_t, Bytes>>{{kRemoteA, {7, 8}}, {kRemoteA, {5}}}));
}

TEST_F(NetTransportTest, FailedVoiceSendEndsThePass) {
    Open();
    Start(1);
    AddRemoteTalker(guest(), kRemoteA, 1);
    test::RawUdpSocket other_voice(kOther, Port(1001));
    // Added first, so the failure comes before the reachable peer has its turn.
    CreateNetPeer(guest(), layer(), 0x0A000001, 0);  // 10.0.0.1: unreachable from loopback
    AddOtherPeer();
    RemoteMembers({{kRemoteA, kOther}});
    // This datagram waits in the socket before the pass starts, so it would be heard if the pass
    // still got as far as receiving.
    other_voice.SendTo(kInstance, Port(1001), VoiceDatagram({RecordBytes(kRemoteA, kVoiceData, {5})}));
    Queue(0, kVoiceSendAboveBytes + 1);
    Pass();
    EXPECT_TRUE(other_voice.Drain().empty()) << "no later peer";
    EXPECT_TRUE(Heard().empty()) << "no receive";
    EXPECT_GE(ReportCount(), 1u);
    // The second pass gets to the receive half. The failed pass left the datagram in the socket,
    // and it is delivered now.
    Pass();
    EXPECT_EQ(Heard(), (std::vector<std::pair<uint64_t, Bytes>>{{kRemoteA, {5}}}));
}

TEST_F(NetTransportTest, FailedChannelSendToTheFirstPeerLeavesLaterPeersUntouched) {
    Open();
    test::RawUdpSocket other = OtherMessage();
    GuestPtr<NetPeer> unreachable(CreateNetPeer(guest(), layer(), 0x0A000001, 0));
    GuestPtr<NetPeer> second = AddOtherPeer();
    uint32_t data = Alloc(4);
    QueuePeerChannelMessage(guest(), layer(), data, 1, 0);
    QueuePeerChannelMessage(guest(), layer(), data, 1, 1);
    Pass();
    // A send that fails outright loses the peer in the same pass, without the eight tries an
    // unanswered message gets.
    EXPECT_EQ(unreachable->lost, 1);
    // The second peer's message is still queued and was not sent, so a later pass can send it.
    EXPECT_EQ(second->ordered.slot_states[0], kResendState);
    EXPECT_TRUE(other.Drain().empty());
}

}  // namespace
