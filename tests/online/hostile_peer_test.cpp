// Hostile senders against a live session over real loopback sockets. This
// process is one machine of the session (127.0.0.2) with its transport,
// online manager worker and voice chat running; the other machines are played
// in this process by raw sockets served on threads, which acknowledge what
// they are sent as a console would. Every case checks that the session's
// state, member list and peer list come through unchanged and that the
// process still answers its real peer.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "generated/default/online/net_service_pass.h"
#include "generated/default/online/net_transport.h"
#include "generated/default/online/online_data.h"
#include "generated/default/online/online_manager.h"
#include "generated/default/online/online_session.h"
#include "generated/default/online/peer_records.h"
#include "generated/default/online/voice_chat.h"
#include "generated/default/sdk/voice/voice_engine.h"
#include "generated/default/sdk/xapi/xapi_net.h"
#include "generated/default/sdk/xapi/xapi_session.h"
#include "generated/default/sdk/xapi/xapi_session_search.h"
#include "generated/default/sdk/xapi/xapi_time.h"
#include "generated/default/sdk/xapi/xapi_users.h"
#include "runtime/cvar/cvar.h"
#include "runtime/kernel/kernel_state.h"
#include "tests/online/client_join.h"
#include "tests/online/online_listener_recorder.h"
#include "tests/online/voice_chat_fixture.h"
#include "tests/support/loopback_udp.h"
#include "tests/support/wait_until.h"

TERN_DECLARE_string(kel_session_directory);

namespace hostile_peer {

using namespace title;
using Bytes = std::vector<uint8_t>;

constexpr uint32_t kThisIp = 0x7F000002;    // this process
constexpr uint32_t kPeerIp = 0x7F000003;    // the real peer: a client, or the host we joined
constexpr uint32_t kSecondIp = 0x7F000004;  // a second client
constexpr uint32_t kThirdIp = 0x7F000005;   // a third client, only named
constexpr uint32_t kForeignIp = 0x7F000001;
constexpr uint16_t kStrangerPort = 2000;
constexpr uint64_t kPeerXuid = 0x00090000000000AA;
constexpr uint64_t kSecondXuid = 0x00090000000000BB;
constexpr uint64_t kThirdXuid = 0x00090000000000CC;
constexpr uint64_t kMachinePrefix = 0xFA00000000000000ull;

Bytes BigEndian(uint64_t value, int bytes) {
    Bytes out;
    out.resize(size_t(bytes));
    for (int i = 0; i < bytes; ++i) out[size_t(i)] = uint8_t(value >> (8 * (bytes - 1 - i)));
    return out;
}

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

// An encoded record behind a datagram header of `type`.
Bytes RecordDatagram(uint8_t type, uint8_t sequence, uint32_t kind, const Bytes& payload) {
    const Bytes record = Concat({BigEndian(kind, 4), payload});
    return Concat({{type, sequence}, BigEndian(record.size(), 2), record});
}

Bytes JoinRequestPayload(uint32_t ip, uint64_t xuid) {
    Bytes name(16, 0);
    name[0] = 'p';
    return Concat({BigEndian(kMachinePrefix | ip, 8), name, BigEndian(xuid, 8), {0, 0}, Bytes(6, 0)});
}

Bytes MemberInfoPayload(uint32_t ip, uint64_t xuid, uint32_t peer_address) {
    Bytes name(16, 0);
    name[0] = 'm';
    return Concat({BigEndian(kMachinePrefix | ip, 8),
                   name,
                   BigEndian(xuid, 8),
                   {0, 0, 0, 0},
                   BigEndian(peer_address, 4),
                   Bytes(8, 0)});
}

// A record another machine sent us: its kind and payload, and whether it came
// once (0x40) or on the record channel (0x41).
struct Received {
    uint32_t kind;
    Bytes payload;
    bool one_shot;
};

// Another console played by raw sockets at `ip` (message and voice ports): a
// thread acknowledges its record and ordered channels, answers probes and
// keeps every record it gets.
class FakeConsole {
  public:
    FakeConsole(uint32_t ip, uint16_t base)
        : ip_(ip), base_(base), message_(ip, uint16_t(base + 1000)), voice_(ip, uint16_t(base + 1001)) {
        if (valid()) serving_ = std::thread([this] { Serve(); });
    }
    ~FakeConsole() {
        stop_ = true;
        if (serving_.joinable()) serving_.join();
    }
    bool valid() const { return message_.valid() && voice_.valid(); }

    void SendOneShot(uint32_t kind, const Bytes& payload) const {
        message_.SendTo(kThisIp, uint16_t(base_ + 1000), RecordDatagram(0x40, 0, kind, payload));
    }
    // On its record channel, in sequence.
    void SendRecord(uint32_t kind, const Bytes& payload) {
        message_.SendTo(kThisIp, uint16_t(base_ + 1000), RecordDatagram(0x41, sequence_++, kind, payload));
    }
    // The last record sent again, as a console resends what was not acknowledged.
    void ResendRecord(uint32_t kind, const Bytes& payload) const {
        message_.SendTo(kThisIp, uint16_t(base_ + 1000),
                        RecordDatagram(0x41, uint8_t(sequence_ - 1), kind, payload));
    }
    void SendVoice(const Bytes& payload) const {
        voice_.SendTo(kThisIp, uint16_t(base_ + 1001), Concat({{0, 0}, payload}));
    }
    // A one-shot record from a machine we already count as a peer takes the
    // next sequence of its record channel on our side.
    void SkipSequence() { ++sequence_; }
    std::vector<Received> Records() {
        std::lock_guard lock(mutex_);
        return received_;
    }
    void ClearRecords() {
        std::lock_guard lock(mutex_);
        received_.clear();
    }
    // Waits for a record of `kind` whose payload starts with `prefix`.
    bool WaitRecord(uint32_t kind, const Bytes& prefix = {}, int timeout_ms = 5000) {
        return test::WaitUntil(
            [&] {
                for (const Received& r : Records()) {
                    if (r.kind == kind && r.payload.size() >= prefix.size() &&
                        std::equal(prefix.begin(), prefix.end(), r.payload.begin()))
                        return true;
                }
                return false;
            },
            std::chrono::milliseconds(timeout_ms));
    }

  private:
    void Serve() {
        while (!stop_) {
            auto datagram = message_.Receive(5);
            if (!datagram || datagram->size() < 4) continue;
            const uint8_t type = (*datagram)[0];
            const uint8_t sequence = (*datagram)[1];
            if ((type & 0x70) == 0x70) {
                if (type == 0x70) message_.SendTo(kThisIp, uint16_t(base_ + 1000), {0xF0, sequence, 0, 0});
                continue;
            }
            if (type & 0x80) continue;  // an acknowledgement of ours
            if (type == 0x20 || type == 0x41 || (type & 0x11) == 0x11)
                message_.SendTo(kThisIp, uint16_t(base_ + 1000), {uint8_t(type + 0x80), sequence, 0, 0});
            if ((type & 0xFE) != 0x40 || datagram->size() < 8) continue;
            const Bytes& d = *datagram;
            Received r{uint32_t(d[4]) << 24 | uint32_t(d[5]) << 16 | uint32_t(d[6]) << 8 | d[7],
                       Bytes(d.begin() + 8, d.end()), type == 0x40};
            std::lock_guard lock(mutex_);
            received_.push_back(std::move(r));
        }
    }

    uint32_t ip_;
    uint16_t base_;
    test::RawUdpSocket message_;
    test::RawUdpSocket voice_;
    uint8_t sequence_ = 0;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::vector<Received> received_;
    std::thread serving_;
};

// What must come through every attack unchanged.
struct SessionSnapshot {
    uint32_t state = 0;
    std::vector<uint64_t> members;                     // XUIDs in list order
    std::vector<std::pair<uint32_t, uint32_t>> peers;  // IPv4 and port in list order
    bool operator==(const SessionSnapshot&) const = default;
};

void PrintTo(const SessionSnapshot& s, std::ostream* out) {
    *out << "state " << s.state << ", members";
    for (uint64_t x : s.members) *out << ' ' << std::hex << x << std::dec;
    *out << ", peers";
    for (auto [ip, port] : s.peers) *out << ' ' << std::hex << ip << std::dec << ':' << port;
}

class HostilePeer;

struct HostileCase {
    const char* name;
    bool we_host;  // else this process joined the real peer's session
    // Sends the attack; a legitimate change that comes with it goes into `expected`.
    void (HostilePeer::*attack)(SessionSnapshot& expected);
};

void PrintTo(const HostileCase& c, std::ostream* out) { *out << c.name; }

class HostilePeer : public test::VoiceChatFixture, public ::testing::WithParamInterface<HostileCase> {
  public:
    void SetUp() override {
        base_ = test::FindFreePortBase({kThisIp, kPeerIp, kSecondIp, kThirdIp, kForeignIp},
                                       {1000, 1001, kStrangerPort, kStrangerPort + 1});
        ASSERT_NE(base_, 0) << "no free port base";
        directory_ = std::filesystem::temp_directory_path() /
                     ("kel_hostile_peer_" + std::to_string(::getpid()) + "_" + std::to_string(base_));
        std::filesystem::create_directories(directory_);
        FLAGS_kel_session_directory_storage_() = directory_.string();
        tern::cvar::SetFlagByName("kel_net_loopback_address", "127.0.0.2");
        tern::cvar::SetFlagByName("kel_net_port_base", std::to_string(base_));
        xapi::ResetSessionService();
        xapi::ResetTitleXnAddrAnswer();
        Start(1);
        xapi::UserSlotProfile profile;
        profile.online_id = kLocal[0];
        profile.name = "this";
        xapi::SetUserSlotProfile(0, profile);
        test::ClearListenerEvents();
        kernel_ = std::make_unique<tern::system::KernelState>(&memory());
        InitNetTransport(guest(), GetCachedNetTransport(guest()), 0);
        m_ = OnlineManagerPtr(GetOnlineManager(guest()));
        StartWorker(guest(), m_, test::MakeRecordingListener(Alloc(16), Alloc(40)));
        started_ = true;
        peer_ = std::make_unique<FakeConsole>(kPeerIp, base_);
        ASSERT_TRUE(peer_->valid());
    }
    void TearDown() override {
        third_.reset();
        second_.reset();
        peer_.reset();
        if (started_) {
            DestroyOnlineManager(guest());
            ShutdownNetTransport(guest());
        }
        kernel_.reset();
        xapi::ForgetHostedSessions();
        FLAGS_kel_session_directory_storage_().clear();
        std::error_code error;
        std::filesystem::remove_all(directory_, error);
        tern::cvar::SetFlagByName("kel_net_loopback_address", "127.0.0.1");
        tern::cvar::SetFlagByName("kel_net_port_base", "0");
    }

    // This process hosts; the real peer and a second client join it.
    void HostWithTwoClients() {
        CallVirtual(guest(), m_.address(), kHostSessionSlot, 0u, 1u, 4u, 2u);
        ASSERT_TRUE(WaitFor([&] { return OnlineState() == kOnlineLobby; }));
        second_ = std::make_unique<FakeConsole>(kSecondIp, base_);
        ASSERT_TRUE(second_->valid());
        for (auto [console, ip, xuid, members] : {std::tuple{peer_.get(), kPeerIp, kPeerXuid, 2},
                                                  std::tuple{second_.get(), kSecondIp, kSecondXuid, 3}}) {
            console->SendOneShot(uint32_t(OnlineRecordKind::JoinRequest), JoinRequestPayload(ip, xuid));
            ASSERT_TRUE(console->WaitRecord(uint32_t(OnlineRecordKind::JoinReply), {0, 0, 0, 0}))
                << "a stranger's join request is taken";
            ASSERT_TRUE(
                WaitFor([&, members = members] { return Snapshot().members.size() == size_t(members); }));
        }
    }
    // This process joins the real peer's session as a client.
    void JoinThePeer() {
        test::BeginClientJoin(guest(), m_, Alloc(sizeof(OnlineSession)), kPeerIp);
        ASSERT_TRUE(peer_->WaitRecord(uint32_t(OnlineRecordKind::JoinRequest)));
        Bytes reply(72, 0);
        const Bytes host_fields = Concat({BigEndian(kMachinePrefix | kPeerIp, 8), BigEndian(0x1234, 8)});
        std::copy(host_fields.begin(), host_fields.end(), reply.begin() + 8);
        const Bytes xuid = BigEndian(kPeerXuid, 8);
        std::copy(xuid.begin(), xuid.end(), reply.begin() + 40);
        reply[55] = 4;  // public slots
        peer_->SendOneShot(uint32_t(OnlineRecordKind::JoinReply), reply);
        ASSERT_TRUE(WaitFor([&] { return OnlineState() == kOnlineLobby; }));
        // Then the host tells us who we are, as it does, on its record channel.
        peer_->SendRecord(uint32_t(OnlineRecordKind::MemberInfo),
                          MemberInfoPayload(kThisIp, kLocal[0], kThisIp));
        ASSERT_TRUE(WaitFor([&] { return Snapshot().members.size() == 2; }));
    }

    SessionSnapshot Snapshot() {
        SessionSnapshot s;
        OnlineManagerLock hold(guest(), m_);
        s.state = m_->state;
        if (m_->session != 0u) {
            auto base = online_manager::SessionBaseOf(m_);
            for (int32_t i = 0; i < SessionCountMembers(guest(), base); ++i)
                s.members.push_back(GuestPtr<SessionMember>(SessionGetMember(guest(), base, i))->xuid);
        }
        NetLayerPtr layer(GetCachedNetTransport(guest()));
        for (uint32_t i = 0; GetNetPeerAt(guest(), layer, i) != 0; ++i) {
            GuestPtr<NetPeer> peer(GetNetPeerAt(guest(), layer, i));
            s.peers.emplace_back(uint32_t(peer->address.ipv4), uint32_t(peer->address.port));
        }
        return s;
    }
    uint32_t OnlineState() {
        OnlineManagerLock hold(guest(), m_);
        return m_->state;
    }
    // The members this machine counts as its own players.
    size_t LocalMembers() {
        OnlineManagerLock hold(guest(), m_);
        size_t local = 0;
        if (m_->session == 0u) return 0;
        auto base = online_manager::SessionBaseOf(m_);
        for (int32_t i = 0; i < SessionCountMembers(guest(), base); ++i)
            local += GuestPtr<SessionMember>(SessionGetMember(guest(), base, i))->local != 0;
        return local;
    }
    // The real peer pings us on its record channel and hears the echo.
    bool AnswersThePeer() {
        const auto echoes = [&] {
            size_t n = 0;
            for (const Received& r : peer_->Records())
                n += r.kind == uint32_t(OnlineRecordKind::SessionPing) && !r.payload.empty() &&
                     r.payload[0] == 1;
            return n;
        };
        const size_t before = echoes();
        peer_->SendRecord(uint32_t(OnlineRecordKind::SessionPing), {0});
        return test::WaitUntil([&] { return echoes() > before; }, std::chrono::seconds(20));
    }
    // Lets the worker take whatever was sent: nothing waits unread on this
    // process's message and voice ports, seen twice in a row.
    void Settle() {
        int empty = 0;
        EXPECT_TRUE(test::WaitUntil(
            [&] {
                const bool none = test::UnreadUdpBytes(kThisIp, uint16_t(base_ + 1000)) == 0 &&
                                  test::UnreadUdpBytes(kThisIp, uint16_t(base_ + 1001)) == 0;
                empty = none ? empty + 1 : 0;
                return empty >= 2;
            },
            std::chrono::seconds(20)))
            << "datagrams stayed unread";
    }
    static bool WaitFor(const std::function<bool()>& done, int timeout_ms = 20000) {
        return test::WaitUntil(done, std::chrono::milliseconds(timeout_ms));
    }
    // A raw socket at `ip`:base + `port` sending one-shot records to us.
    void SendFrom(uint32_t ip, uint16_t port, uint32_t kind, const Bytes& payload) {
        test::RawUdpSocket socket(ip, uint16_t(base_ + port));
        ASSERT_TRUE(socket.valid());
        ASSERT_TRUE(socket.SendTo(kThisIp, uint16_t(base_ + 1000), RecordDatagram(0x40, 0, kind, payload)));
    }
    // What steers this machine when a sender passes for a member or for itself.
    void SendSteeringRecords(uint32_t ip, uint16_t port) {
        SendFrom(ip, port, uint32_t(OnlineRecordKind::MemberLeft), BigEndian(kPeerXuid, 8));
        SendFrom(ip, port, uint32_t(OnlineRecordKind::MemberLeft), BigEndian(kLocal[0], 8));
        SendFrom(ip, port, uint32_t(OnlineRecordKind::LobbyReady), {});
        SendFrom(ip, port, uint32_t(OnlineRecordKind::MatchStart), {});
    }
    bool Muted(uint64_t remote) {
        // The worker writes the mutes under the voice chat's lock.
        std::lock_guard lock(VoiceChatLock());
        for (const auto& entry : State()->mutes[0])
            if (uint64_t(entry) == remote) return true;
        return false;
    }
    std::vector<uint64_t> HeardFrom() {
        std::vector<uint64_t> out;
        for (const auto& chat : voice::IncomingChatData(Engine())) out.push_back(chat.remote);
        return out;
    }

    // The attacks, each with its own expectations.
    void StrangerOnAPeersAddress(SessionSnapshot&) { SendSteeringRecords(kPeerIp, kStrangerPort); }
    void OwnAddressAtAnotherPort(SessionSnapshot&) { SendSteeringRecords(kThisIp, kStrangerPort + 1); }
    void ForeignLocalPort(SessionSnapshot&) { SendSteeringRecords(kForeignIp, 1000); }
    // A member without its peer would stand at the next member's peer: the
    // host names a player at the refused address, then a real third machine.
    void MemberInfoWithARefusedAddress(SessionSnapshot& expected) {
        peer_->SendRecord(uint32_t(OnlineRecordKind::MemberInfo),
                          MemberInfoPayload(kSecondIp, kSecondXuid, 0xFFFFFFFF));
        peer_->SendRecord(uint32_t(OnlineRecordKind::MemberInfo),
                          MemberInfoPayload(kThirdIp, kThirdXuid, kThirdIp));
        expected.members.push_back(kThirdXuid);
        expected.peers.emplace_back(kThirdIp, 1000);
    }
    void RepeatedJoinRequest(SessionSnapshot&) {
        peer_->ClearRecords();
        peer_->SendOneShot(uint32_t(OnlineRecordKind::JoinRequest), JoinRequestPayload(kPeerIp, kPeerXuid));
        peer_->SkipSequence();
        EXPECT_TRUE(peer_->WaitRecord(uint32_t(OnlineRecordKind::JoinReply), {0, 0, 0, 0}))
            << "a client whose reply was lost can still join";
        EXPECT_TRUE(
            peer_->WaitRecord(uint32_t(OnlineRecordKind::MemberInfo), BigEndian(kMachinePrefix | kPeerIp, 8)))
            << "it learns who it is again";
    }
    void FifoInTheSessionFolder(SessionSnapshot&) {
        const std::string fifo = (directory_ / "0000000000000001.session").string();
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        const uint32_t block = Alloc(xapi::kSearchBlockSize);
        Store32(block + xapi::kSearchMaxResults, 25);
        Store32(block + xapi::kSearchUserCount, 1);
        auto search =
            std::async(std::launch::async, [block] { return xapi::SessionSearchRequest(0, block); });
        const bool finished = search.wait_for(std::chrono::seconds(3)) == std::future_status::ready;
        if (!finished) {
            // Let the stuck search go: a writer that comes and goes releases its open.
            const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0) ::close(writer);
            search.wait();
        }
        EXPECT_TRUE(finished) << "the search hung on a FIFO";
        EXPECT_EQ(Load32(block + xapi::kSearchSize), xapi::kSearchResultsHeader + xapi::kSearchResultSize)
            << "our own listing is still found";
    }
    void VoiceInAnotherMembersName(SessionSnapshot&) {
        peer_->SendVoice(Concat({RecordBytes(kSecondXuid, kVoiceMuted, IdBytes(kLocal[0])),
                                 RecordBytes(kSecondXuid, kVoiceData, {1, 2})}));
        Settle();
        EXPECT_FALSE(Muted(kSecondXuid)) << "a mute in another member's name";
        EXPECT_TRUE(HeardFrom().empty()) << "voice in another member's name";
        // Its own is still taken.
        peer_->SendVoice(RecordBytes(kPeerXuid, kVoiceMuted, IdBytes(kLocal[0])));
        EXPECT_TRUE(WaitFor([&] { return Muted(kPeerXuid); }));
    }

    // A third machine asks to join naming the second client's machine id
    // (anyone can compute it): the host passes on the id its address gives,
    // or the second client would count the newcomer as its own player.
    void JoinRequestClaimingAnotherMachinesId(SessionSnapshot& expected) {
        third_ = std::make_unique<FakeConsole>(kThirdIp, base_);
        ASSERT_TRUE(third_->valid());
        second_->ClearRecords();
        third_->SendOneShot(uint32_t(OnlineRecordKind::JoinRequest),
                            JoinRequestPayload(kSecondIp, kThirdXuid));
        EXPECT_TRUE(third_->WaitRecord(uint32_t(OnlineRecordKind::JoinReply), {0, 0, 0, 0}));
        EXPECT_TRUE(second_->WaitRecord(uint32_t(OnlineRecordKind::MemberInfo),
                                        BigEndian(kMachinePrefix | kThirdIp, 8)))
            << "the newcomer's id is the one its address gives";
        const Bytes claimed = BigEndian(kMachinePrefix | kSecondIp, 8);
        for (const Received& r : second_->Records()) {
            if (r.kind == uint32_t(OnlineRecordKind::MemberInfo) && r.payload.size() >= 8)
                EXPECT_FALSE(std::equal(claimed.begin(), claimed.end(), r.payload.begin()))
                    << "the claimed id was passed on";
        }
        expected.members.push_back(kThirdXuid);
        expected.peers.emplace_back(kThirdIp, 1000);
    }
    // The host names a stranger with this machine's id: only a player signed
    // in here is this machine's own.
    void MemberInfoWithThisMachinesIdForAStranger(SessionSnapshot& expected) {
        ASSERT_EQ(LocalMembers(), 1u);
        peer_->SendRecord(uint32_t(OnlineRecordKind::MemberInfo),
                          MemberInfoPayload(kThisIp, kThirdXuid, kThirdIp));
        ASSERT_TRUE(WaitFor([&] { return Snapshot().members.size() == expected.members.size() + 1; }));
        EXPECT_EQ(LocalMembers(), 1u) << "the stranger counts as a local player";
        expected.members.push_back(kThirdXuid);
        expected.peers.emplace_back(kThirdIp, 1000);
    }

    uint16_t base_ = 0;
    std::filesystem::path directory_;
    std::unique_ptr<FakeConsole> peer_;
    std::unique_ptr<FakeConsole> second_;
    std::unique_ptr<FakeConsole> third_;

  protected:
    OnlineManagerPtr m_;

  private:
    std::unique_ptr<tern::system::KernelState> kernel_;
    bool started_ = false;
};

TEST_P(HostilePeer, SessionMembersAndPeersStayAndThePeerIsStillServed) {
    const HostileCase& c = GetParam();
    if (c.we_host) {
        HostWithTwoClients();
    } else {
        JoinThePeer();
    }
    if (HasFatalFailure()) return;
    Settle();
    const SessionSnapshot before = Snapshot();
    SessionSnapshot expected = before;
    (this->*c.attack)(expected);
    if (HasFatalFailure()) return;
    Settle();
    // A datagram read may still be on its way through the manager: a change
    // an attack is expected to make is waited for.
    test::WaitUntil([&] { return Snapshot() == expected; }, std::chrono::seconds(20));
    EXPECT_EQ(Snapshot(), expected);
    EXPECT_TRUE(AnswersThePeer()) << "the real peer is no longer served";
}

const HostileCase kCases[] = {
    {"StrangerOnAPeersAddressAtAnotherPort", true, &HostilePeer::StrangerOnAPeersAddress},
    {"OwnAddressAtAnotherPort", true, &HostilePeer::OwnAddressAtAnotherPort},
    {"ForeignLocalPort", true, &HostilePeer::ForeignLocalPort},
    {"MemberInfoWithARefusedAddress", false, &HostilePeer::MemberInfoWithARefusedAddress},
    {"RepeatedJoinRequestIsAnsweredAgain", true, &HostilePeer::RepeatedJoinRequest},
    {"FifoInTheSessionFolder", true, &HostilePeer::FifoInTheSessionFolder},
    {"VoiceInAnotherMembersName", true, &HostilePeer::VoiceInAnotherMembersName},
    {"JoinRequestClaimingAnotherMachinesId", true, &HostilePeer::JoinRequestClaimingAnotherMachinesId},
    {"MemberInfoWithThisMachinesIdForAStranger", false,
     &HostilePeer::MemberInfoWithThisMachinesIdForAStranger},
};

INSTANTIATE_TEST_SUITE_P(Cases, HostilePeer, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<HostileCase>& info) { return info.param.name; });

// With its message port held by another program the transport does not open,
// and nothing of this process ever listens on every interface.
class BusyMessagePort : public test::GuestFixture {};

// Local ports of this process's UDP sockets bound to 0.0.0.0.
std::vector<unsigned> PortsOnEveryInterface() {
    std::vector<std::string> inodes;
    for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        const std::string target = std::filesystem::read_symlink(fd.path(), error).string();
        if (target.rfind("socket:[", 0) == 0) inodes.push_back(target.substr(8, target.size() - 9));
    }
    std::vector<unsigned> ports;
    FILE* table = std::fopen("/proc/net/udp", "r");
    if (!table) return ports;
    char line[512];
    std::fgets(line, sizeof(line), table);
    while (std::fgets(line, sizeof(line), table)) {
        unsigned address = 0, port = 0;
        char inode[32] = {};
        if (std::sscanf(line, " %*d: %8X:%4X %*s %*s %*s %*s %*s %*s %*s %31s", &address, &port, inode) != 3)
            continue;
        if (address == 0 && std::find(inodes.begin(), inodes.end(), inode) != inodes.end())
            ports.push_back(port);
    }
    std::fclose(table);
    return ports;
}

TEST_F(BusyMessagePort, TransportStaysClosedAndNothingListensOnEveryInterface) {
    const uint16_t base = test::FindFreePortBase({kThisIp}, {1000, 1001});
    ASSERT_NE(base, 0);
    tern::cvar::SetFlagByName("kel_net_loopback_address", "127.0.0.2");
    tern::cvar::SetFlagByName("kel_net_port_base", std::to_string(base));
    test::RawUdpSocket squatter(kThisIp, uint16_t(base + 1000));
    ASSERT_TRUE(squatter.valid());
    const uint32_t transport = GetCachedNetTransport(guest());
    InitNetTransport(guest(), transport, 0);
    NetLayerPtr layer(transport);
    EXPECT_FALSE(IsNetTransportOpen(guest(), transport));
    EXPECT_LT(int32_t(layer->message_socket), 0) << "the unbound socket is closed";

    // A record for this machine and a pass: a socket kept open would be bound
    // to every interface by its first send.
    StackBuffer record_buffer(guest(), sizeof(OnlineRecord));
    auto record = record_buffer.As<OnlineRecord>();
    record->kind = uint32_t(OnlineRecordKind::LobbyReady);
    QueuePeerRecord(guest(), layer, record, kLocalNetAddress);
    for (int pass = 0; pass < 3; ++pass) ServiceNetTransport(guest(), transport);
    EXPECT_TRUE(PortsOnEveryInterface().empty());
    ShutdownNetTransport(guest());
    tern::cvar::SetFlagByName("kel_net_loopback_address", "127.0.0.1");
    tern::cvar::SetFlagByName("kel_net_port_base", "0");
}

// Junk from four local sockets at both of this machine's ports, as fast as they can send, until stopped.
class JunkFlood {
  public:
    explicit JunkFlood(uint16_t base) {
        for (uint32_t i = 0; i < 4; ++i) flooders_.emplace_back([this, base, i] { Send(base, i); });
    }
    ~JunkFlood() { Stop(); }
    // Ends the flood; the number of datagrams sent.
    uint64_t Stop() {
        flooding_ = false;
        for (std::thread& t : flooders_) {
            if (t.joinable()) t.join();
        }
        return sent_.load();
    }

  private:
    void Send(uint16_t base, uint32_t i) {
        test::RawUdpSocket socket(0x7F000200 + 1 + i, uint16_t(base + 1000));
        if (!socket.valid()) return;
        Bytes junk(512);
        uint32_t seed = 0x9E3779B9u * (i + 1);
        while (flooding_) {
            for (uint8_t& b : junk) b = uint8_t((seed = seed * 1664525u + 1013904223u) >> 24);
            junk.resize(1 + (seed >> 8) % 512);
            junk[0] = uint8_t(0x40 | (junk[0] & 0x31));  // mostly records and messages
            socket.SendTo(kThisIp, uint16_t(base + 1000 + (seed & 1)), junk);
            junk.resize(512);
            ++sent_;
        }
    }

    std::atomic<bool> flooding_{true};
    std::atomic<uint64_t> sent_{0};
    std::vector<std::thread> flooders_;
};

// Many machines at once, and a flood of junk, against a hosting machine.
class HostileCrowd : public HostilePeer {
  protected:
    void Host() {
        CallVirtual(guest(), m_.address(), kHostSessionSlot, 0u, 1u, 4u, 2u);
        ASSERT_TRUE(WaitFor([&] { return OnlineState() == kOnlineLobby; }));
    }
};

// Sixty machines ask to join at once: every one gets an answer (most that
// the session is full), none is left to wait for nothing.
TEST_F(HostileCrowd, SixtyJoinersAtOnceAreEachAnswered) {
    Host();
    if (HasFatalFailure()) return;
    constexpr uint32_t kJoiners = 60;
    std::vector<std::unique_ptr<test::RawUdpSocket>> joiners;
    for (uint32_t i = 0; i < kJoiners; ++i) {
        const uint32_t ip = 0x7F000100 + 1 + i;  // 127.0.1.1 on
        joiners.push_back(std::make_unique<test::RawUdpSocket>(ip, uint16_t(base_ + 1000)));
        ASSERT_TRUE(joiners.back()->valid()) << "port taken at 127.0.1." << i + 1;
    }
    for (uint32_t i = 0; i < kJoiners; ++i) {
        const uint32_t ip = 0x7F000100 + 1 + i;
        joiners[i]->SendTo(kThisIp, uint16_t(base_ + 1000),
                           RecordDatagram(0x40, 0, uint32_t(OnlineRecordKind::JoinRequest),
                                          JoinRequestPayload(ip, 0x0009000000001000ull + i)));
    }
    std::vector<bool> answered(kJoiners, false);
    size_t count = 0;
    test::WaitUntil(
        [&] {
            for (uint32_t i = 0; i < kJoiners; ++i) {
                for (const Bytes& d : joiners[i]->Drain()) {
                    if (d.size() < 8 || (d[0] & 0xFE) != 0x40) continue;
                    const uint32_t kind =
                        uint32_t(d[4]) << 24 | uint32_t(d[5]) << 16 | uint32_t(d[6]) << 8 | d[7];
                    if (kind == uint32_t(OnlineRecordKind::JoinReply) && !answered[i])
                        answered[i] = true, ++count;
                }
            }
            return count >= kJoiners;
        },
        std::chrono::seconds(60));
    std::printf("%zu of %u joiners answered\n", count, kJoiners);
    for (uint32_t i = 0; i < kJoiners; ++i) EXPECT_TRUE(answered[i]) << "joiner 127.0.1." << i + 1;
}

// Junk from four local sockets at both of this machine's ports, as fast as
// they can send: the manager's lock and a message take (what the input
// exchange does every frame of a match) wait for no more than a few
// datagrams. How many of the real peer's pings get through the socket the
// flood fills depends on the machine (what the system drops is lost to any
// reader): it is printed, not checked.
TEST_F(HostileCrowd, AFloodOfJunkHoldsNeitherTheManagerNorTheTakes) {
    HostWithTwoClients();
    if (HasFatalFailure()) return;
    JunkFlood flood(base_);
    using Clock = std::chrono::steady_clock;
    Clock::duration longest_lock{}, longest_take{}, longest_echo{};
    const uint32_t out = Alloc(1024), out_length = Alloc(4), out_peer = Alloc(4);
    const NetLayerPtr layer(GetCachedNetTransport(guest()));
    int phases = 0, answered = 0;
    const Bytes ping{0};
    const auto flood_end = Clock::now() + std::chrono::seconds(8);
    while (Clock::now() < flood_end) {
        // One phase: the peer pings, and resends as a console does until it is
        // echoed (a datagram the flood crowds out of the socket is lost; a
        // ping given up would hold every later record of the channel back).
        peer_->ClearRecords();
        peer_->SendRecord(uint32_t(OnlineRecordKind::SessionPing), ping);
        const auto phase_start = Clock::now();
        const auto phase_end = Clock::now() + std::chrono::seconds(10);
        bool echoed = false;
        for (int step = 0; !echoed && Clock::now() < phase_end; ++step) {
            auto start = Clock::now();
            { OnlineManagerLock hold(guest(), m_); }
            longest_lock = std::max(longest_lock, Clock::now() - start);
            start = Clock::now();
            TakePeerReceivedMessage(guest(), layer, out, out_length, out_peer);
            longest_take = std::max(longest_take, Clock::now() - start);
            echoed = peer_->WaitRecord(uint32_t(OnlineRecordKind::SessionPing), {1}, 20);
            if (!echoed && step % 5 == 4) peer_->ResendRecord(uint32_t(OnlineRecordKind::SessionPing), ping);
        }
        ++phases;
        answered += echoed;
        longest_echo = std::max(longest_echo, Clock::now() - phase_start);
    }
    const uint64_t sent = flood.Stop();
    const auto ms = [](Clock::duration d) {
        return double(std::chrono::duration_cast<std::chrono::microseconds>(d).count()) / 1000.0;
    };
    std::printf(
        "flood: %llu datagrams; longest wait for the manager lock %.1f ms, for a message take %.1f ms; "
        "ping answered in %d of %d phases (the slowest after %.0f ms)\n",
        static_cast<unsigned long long>(sent), ms(longest_lock), ms(longest_take), answered, phases,
        ms(longest_echo));
    EXPECT_LT(longest_lock, std::chrono::seconds(2));
    EXPECT_LT(longest_take, std::chrono::seconds(2));
}

// A flood far longer than a silent peer is given: the peers' own datagrams drown in it, so its passes
// count towards nobody's loss, and once it ends every member is still there and served.
TEST_F(HostileCrowd, ATwentySecondFloodKeepsEveryMember) {
    HostWithTwoClients();
    if (HasFatalFailure()) return;
    const size_t members = Snapshot().members.size();
    ASSERT_EQ(members, 3u);
    JunkFlood flood(base_);
    const auto flood_end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    size_t fewest = members;
    while (std::chrono::steady_clock::now() < flood_end) {
        fewest = std::min(fewest, Snapshot().members.size());
        std::this_thread::sleep_for(std::chrono::milliseconds(100));  // a sampling rate, not a wait
    }
    const uint64_t sent = flood.Stop();
    std::printf("flood of %llu datagrams: %zu members before, at least %zu during\n",
                static_cast<unsigned long long>(sent), members, fewest);
    EXPECT_EQ(fewest, members);
    EXPECT_TRUE(WaitFor([&] { return Snapshot().members.size() == members; }));
    // The socket may still hold the flood's last datagrams, so the peer resends as a console does.
    peer_->ClearRecords();
    const Bytes ping{0};
    peer_->SendRecord(uint32_t(OnlineRecordKind::SessionPing), ping);
    bool echoed = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!echoed && std::chrono::steady_clock::now() < deadline) {
        echoed = peer_->WaitRecord(uint32_t(OnlineRecordKind::SessionPing), {1}, 200);
        if (!echoed) peer_->ResendRecord(uint32_t(OnlineRecordKind::SessionPing), ping);
    }
    EXPECT_TRUE(echoed) << "the real peer is no longer served";
}

}  // namespace hostile_peer
