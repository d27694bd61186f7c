// The online manager in one guest world: its records arrive in the peer
// layer's incoming area with the sender the test names, the passes are run by
// the test, the platform's session service completes each request on its
// second poll, and the listener records its calls.

#include "generated/default/online/online_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "generated/default/core/alloc.h"
#include "generated/default/online/leaderboard_service.h"
#include "generated/default/online/online_data.h"
#include "generated/default/sdk/xapi/xapi_config.h"
#include "generated/default/sdk/xapi/xapi_net.h"
#include "generated/default/sdk/xapi/xapi_overlapped.h"
#include "generated/default/sdk/xapi/xapi_session.h"
#include "generated/default/sdk/xapi/xapi_time.h"
#include "generated/default/sdk/xapi/xapi_users.h"
#include "tests/online/net_layer_fixture.h"
#include "tests/online/online_listener_recorder.h"

namespace {

using namespace title;
using Wire = std::vector<uint8_t>;
using test::Ipv4;
using test::kLoopback;

// The constructor gives this XUID to the profile in user slot 0, so records that name it speak
// about the machine under test, whether it plays host or client.
constexpr uint64_t kHostPlayerXuid = 0x0009000000000101;
constexpr uint64_t kOwnMachine = 0xFA0000007F000001;
constexpr uint32_t kClientAddress = Ipv4(10, 0, 0, 5);
constexpr uint64_t kJoinerXuid = 0x0009000000000202;
constexpr uint64_t kClientMachine = 0xFA0000000A000005;
// No test adds a member at this address, so a record sent from it can only be judged as coming
// from an outsider.
constexpr uint32_t kStrangerAddress = Ipv4(10, 9, 9, 9);

// A fake leaderboard service whose writes stay pending while the test says so.
int g_leaderboard_services = 0;
// Deletion does nothing, because the fake service and its table are plain blocks from the
// fixture's Alloc and hold nothing to release.
void FakeDeleteLeaderboards(Guest&, uint32_t, uint32_t) {}
TITLE_FUNCTION_SYNTHETIC(FakeDeleteLeaderboards);
// The count lets a test tell whether the manager kept servicing statistics while it waited for
// writes.
void FakeServiceLeaderboards(Guest&, uint32_t) { ++g_leaderboard_services; }
TITLE_FUNCTION_SYNTHETIC(FakeServiceLeaderboards);

// Puts the most significant byte first: i = 0 shifts by 56 and i = 7 by 0, so 0x0102 ends in the
// bytes 01 02.
Wire Be64(uint64_t v) {
    Wire b(8);
    for (int i = 0; i < 8; ++i) b[size_t(i)] = uint8_t(v >> (56 - 8 * i));
    return b;
}

// The kind is a four-byte big-endian number of which only the low byte is filled in. A kind above
// 255 would lose its upper bytes here, so the test for 0xFFFFFFFF writes its bytes by hand.
Wire Record(OnlineRecordKind kind, Wire payload) {
    Wire bytes = {0, 0, 0, uint8_t(kind)};
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    return bytes;
}

// A record about one member: its XUID, then one byte, padded to `size`.
Wire About(uint64_t xuid, uint8_t byte = 0, size_t size = 8) {
    // With the default size of 8 the extra byte is dropped and only the XUID is sent. With size 16
    // the XUID takes bytes 0 to 7, the extra byte is at 8 and zeros follow. Tests use the short
    // form on purpose for a member value that lacks its value byte.
    Wire payload = Be64(xuid);
    if (size > 8) {
        payload.push_back(byte);
        payload.resize(size);
    }
    return payload;
}

// Lays out the 40 bytes as machine id at 0, name at 8, XUID at 24, headset byte at 32 and private
// wish at 33, then zeros. A field inserted in the middle would shift all those behind it.
Wire JoinRequestPayload(uint64_t machine, uint64_t xuid, bool wishes_private) {
    Wire p = Be64(machine);
    Wire name(16, 0);
    std::memcpy(name.data(), "joiner", 6);
    p.insert(p.end(), name.begin(), name.end());
    Wire x = Be64(xuid);
    p.insert(p.end(), x.begin(), x.end());
    p.push_back(0);  // headset
    p.push_back(wishes_private ? 1 : 0);
    p.resize(40);
    return p;
}

// A queued record split for checking. The four kind bytes are taken off, so payload[0] is the
// first byte after the kind, and payload offsets in the tests count from there.
struct SentRecord {
    uint32_t destination;
    uint32_t kind;
    Wire payload;
};

// Runs one manager without its worker thread or sockets. A test puts records in with Deliver,
// drives the manager with Pass, and then reads what it queued through Sent, what it told the
// listener through StateChanges and the recorded events, and what it asked of the platform through
// CountCalls.
class OnlineManagerTest : public test::NetLayerFixture {
  protected:
    OnlineManagerTest() {
        // The platform services keep their state outside the fixture, so they are reset before
        // this test's sign-in and profile are set. Resetting afterwards would wipe those settings
        // again.
        xapi::ResetSessionService();
        xapi::ResetConsoleConfig();
        xapi::ResetUserSlots();
        xapi::ResetTitleXnAddrAnswer();
        xapi::SetSigninState(0, xapi::kSignedInLocally);
        xapi::UserSlotProfile profile;
        profile.online_id = kHostPlayerXuid;
        profile.name = "host player";
        xapi::SetUserSlotProfile(0, profile);
        // At 1000 ticks a second one step of now_ms_ is one millisecond, so a test passes time by
        // adding to the field. The lambda captures this fixture and must not outlive it.
        xapi::SetPerformanceClock([this] { return now_ms_; }, 1000);
        // The manager finds the peer layer through this guest global, so it has to be set before
        // any call that sends or receives. The destructor sets it back to 0.
        Store32(online_data::kCachedNetTransport, layer().address());
        // No sockets: the service passes leave every queued record where the test reads it.
        layer()->message_socket = -1;
        layer()->voice_socket = -1;
        test::ClearListenerEvents();
        m_ = New<OnlineManager>();
        ConstructOnlineManager(guest(), m_);
        m_->listener = test::MakeRecordingListener(Alloc(16), Alloc(40));
        // InitializeOnlineManager is not run here, so the machine id it would read from the
        // platform is filled in by hand.
        m_->machine_id = kOwnMachine;
        g_leaderboard_services = 0;
    }
    ~OnlineManagerTest() override {
        // The clock goes first, since its lambda points into this object.
        xapi::SetPerformanceClock(nullptr, 0);
        xapi::ResetSessionService();
        xapi::ResetUserSlots();
        xapi::ResetConsoleConfig();
        xapi::ResetTitleXnAddrAnswer();
        Store32(online_data::kCachedNetTransport, 0);
    }

    OnlineManagerPtr m() { return m_; }
    // A record in guest memory, decoded from its wire bytes.
    GuestPtr<OnlineRecord> AsRecord(const Wire& wire) {
        GuestPtr<OnlineRecord> record(Alloc(sizeof(OnlineRecord)));
        // Padding to the full wire size lets the decoder read every field even when the record
        // carries no payload, as with MatchEnd. The length is lost that way, so tests of short
        // records go through Deliver instead.
        Wire padded = wire;
        padded.resize(kOnlineRecordMaxWireSize);
        return DecodeOnlineRecord(guest(), record, Bytes(padded));
    }
    uint32_t State() { return m_->state; }
    GuestPtr<OnlineSessionBase> Base() { return GuestPtr<OnlineSessionBase>(uint32_t(m_->session)); }
    // Gives -1 when there is no session, which keeps that case apart from a session with 0
    // members.
    int32_t Members() { return m_->session != 0u ? SessionCountMembers(guest(), Base()) : -1; }
    void Pass() { RunOnlineWorkerPass(guest(), m_); }

    // Files a received record as the transport would for a one-shot record.
    void Deliver(const Wire& bytes, uint32_t sender) {
        // Takes the lowest free slot, so records delivered into an empty area lie there in the
        // order of the calls.
        for (uint32_t i = 0; i < kNetSlotCount; ++i) {
            if (layer()->incoming_records[i].type != kFreeNetSlot) continue;
            Fill(layer()->incoming_records[i], kOneShotRecordDatagram, 0, bytes);
            // The sender is kept beside the record and not in its bytes. The manager's checks on
            // who may say what depend on this address, which is why each test names it.
            layer()->incoming_senders[i] = sender;
            return;
        }
        // FAIL returns only from this helper. The calling test carries on, but is already marked
        // as failed.
        FAIL() << "incoming area full";
    }

    void HostInLobby(uint32_t public_slots = 4, uint32_t private_slots = 2) {
        HostSession(guest(), m_, 0, 1, public_slots, private_slots);
        // Creation needs several passes because the platform completes a request on its second
        // poll. The limit of four turns a host that never gets there into a failed assertion
        // instead of an endless loop.
        for (int i = 0; i < 4 && State() != kOnlineLobby; ++i) Pass();
        ASSERT_EQ(State(), uint32_t(kOnlineLobby));
        ASSERT_EQ(Members(), 1);
    }
    // The host in the lobby with one client at kClientAddress.
    void HostWithClient() {
        // The client joins through the normal path of a delivered request and a pass, so the
        // member, its slot and its peer are set up by the manager itself.
        HostInLobby();
        Deliver(Record(OnlineRecordKind::JoinRequest, JoinRequestPayload(kClientMachine, kJoinerXuid, false)),
                kClientAddress);
        Pass();
        ASSERT_EQ(Members(), 2);
        // Drops the join reply, the member descriptions and the callbacks of the setup, so a test
        // counts only what it causes itself.
        ClearSent();
        test::ClearListenerEvents();
    }
    // A client whose session was created and which waits for the host's reply.
    void ClientJoining(uint32_t host_address) {
        // Builds by hand the state a client is in once it has chosen a host: a session that knows
        // the host's address, a join stamp and the joining state. The passes then finish the
        // creation and send the join request.
        OnlineSessionPtr session(Alloc(sizeof(OnlineSession)));
        ConstructOnlineSession(guest(), session, m_->listener);
        // The host address lies at a byte offset inside the session info block, so it is written
        // through the raw guest address.
        Store32(session.address() + uint32_t(offsetof(OnlineSession, session_info)) +
                    xapi::kSessionInfoHostAddress,
                host_address);
        m_->session = session.address();
        m_->user_index = 0;
        // The time-out is measured from this stamp. Taking it from the test's clock means no time
        // has passed until a test advances now_ms_.
        m_->join_stamp = xapi::TickCount();
        CreateOnlineSession(guest(), session, 0, 1, 4, 2);
        m_->state = uint32_t(kOnlineJoining);
        // The request goes out only after the platform has created the session, which takes more
        // than one pass. Stopping at the first request leaves exactly one queued.
        for (int i = 0; i < 4 && Sent(OnlineRecordKind::JoinRequest).empty(); ++i) Pass();
        ASSERT_EQ(Sent(OnlineRecordKind::JoinRequest).size(), 1u);
    }

    // The search walk at the first of three results, none of whose hosts
    // has answered the probe yet.
    void PretendWalking() {
        // A header of count and pointer takes 8 bytes, and three results of 92 bytes follow, 284
        // bytes in all. The pointer stored at offset 4 leads to the first result right behind the
        // header.
        const uint32_t results = Alloc(8 + 3 * 92);
        std::memset(GuestToHost(results), 0, 8 + 3 * 92);
        Store32(results, 3);
        Store32(results + 4, results + 8);
        const uint32_t qos = Alloc(8 + 3 * 24);
        // The zeroed entries stand for probes without an answer. Only the count in front is set,
        // and it matches the three search results.
        std::memset(GuestToHost(qos), 0, 8 + 3 * 24);
        Store32(qos, 3);
        m_->search_results = results;
        m_->qos_results = qos;
        m_->candidate = 0;
        m_->searching = 1;
    }

    // Queued records sit in two places: the send slots of each peer, and the shared outgoing area
    // whose destinations are stored beside it. Both are read without removing anything, so a
    // second call returns the same records until ClearSent.
    std::vector<SentRecord> Sent() {
        std::vector<SentRecord> out;
        auto read = [&out](uint32_t destination, const NetSlot& slot) {
            if (slot.type == kFreeNetSlot) return;
            SentRecord r{destination, 0, {}};
            r.kind = uint32_t(slot.payload[0]) << 24 | uint32_t(slot.payload[1]) << 16 |
                     uint32_t(slot.payload[2]) << 8 | slot.payload[3];
            // The slot's length includes the four kind bytes, so a record of length 12 gives 8
            // bytes of payload. Each used slot must hold at least those four bytes.
            r.payload.assign(slot.payload + 4, slot.payload + uint16_t(slot.length));
            out.push_back(std::move(r));
        };
        // The result is ordered by where records are stored, not by when they were sent. A test
        // that expects several destinations has to sort them first.
        for (uint32_t p = 0; p < PeerCount(); ++p) {
            auto peer = PeerAt(p);
            for (const auto& slot : peer->record.send) read(peer->address.ipv4, slot);
        }
        for (uint32_t s = 0; s < kNetSlotCount; ++s)
            read(layer()->outgoing_destinations[s], layer()->outgoing_records[s]);
        return out;
    }
    std::vector<SentRecord> Sent(OnlineRecordKind kind) {
        std::vector<SentRecord> out;
        for (auto& r : Sent())
            if (r.kind == uint32_t(kind)) out.push_back(r);
        return out;
    }
    void ClearSent() {
        for (uint32_t p = 0; p < PeerCount(); ++p) {
            auto peer = PeerAt(p);
            for (auto& slot : peer->record.send) slot.type = kFreeNetSlot;
            // Both counters return to 0 together with the freed slots, so no dropped record still
            // counts as sent and waiting for its acknowledgement.
            peer->record.sequence = 0;
            peer->record.acknowledged = 0;
        }
        for (auto& slot : layer()->outgoing_records) slot.type = kFreeNetSlot;
    }
    // Each pair is the old state followed by the new one, in the order the listener was told.
    std::vector<std::pair<uint32_t, uint32_t>> StateChanges() {
        std::vector<std::pair<uint32_t, uint32_t>> out;
        for (const auto& e : test::ListenerEventsOf(test::kStateChanged)) out.emplace_back(e.a, e.b);
        return out;
    }
    uint32_t CountCalls(uint32_t message) {
        uint32_t n = 0;
        // The comparison adds 1 for a match and 0 otherwise.
        for (const auto& c : xapi::SessionCalls()) n += c.message == message;
        return n;
    }
    // A leaderboard service that only counts its passes; writes pending as given.
    GuestPtr<LeaderboardService> FakeLeaderboards(bool writes_pending) {
        GuestPtr<LeaderboardService> service(Alloc(sizeof(LeaderboardService)));
        // Room for eight four-byte entries, of which only entry 0 for deletion and the service
        // entry are filled. A manager call through another entry would find no function stored
        // here.
        const uint32_t table = Alloc(4 * 8);
        Store32(table, GuestAddressOf<&FakeDeleteLeaderboards>());
        Store32(table + 4 * kServiceLeaderboardsSlot, GuestAddressOf<&FakeServiceLeaderboards>());
        service->cache.vtable = table;
        service->cache.writes_pending = writes_pending ? 1 : 0;
        // The manager refers to the service by guest address. The service is also returned so a
        // test can clear writes_pending later.
        m_->leaderboards = service.address();
        return service;
    }
    bool Reported(const std::string& text) {
        return std::any_of(reports().begin(), reports().end(),
                           [&](const Report& r) { return r.text.find(text) != std::string::npos; });
    }

    // Time stands still unless a test adds to this. A stamp taken from it is not 0, so it differs
    // from the 0 that a cleared join_stamp holds.
    uint64_t now_ms_ = 500000;

  private:
    OnlineManagerPtr m_;
};

TEST_F(OnlineManagerTest, HostReachesTheLobbyWithItselfAsLocalHostMember) {
    HostInLobby();
    // Hosting goes from state 0 through 1 to 3, the lobby, and each step is reported exactly once.
    EXPECT_EQ(StateChanges(), (std::vector<std::pair<uint32_t, uint32_t>>{{0, 1}, {1, 3}}));
    auto added = test::ListenerEventsOf(test::kMemberAdded);
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0].xuid, kHostPlayerXuid);
    EXPECT_EQ(added[0].local, 1);
    EXPECT_EQ(added[0].is_host, 1);
    EXPECT_EQ(uint32_t(m()->own.peer_address), kLoopback) << "this machine's address from the session info";
    EXPECT_STREQ(m()->own.gamer_name, "host player");
}

TEST_F(OnlineManagerTest, JoinRequestIsAnsweredByTheHostsStateAndFreeSlots) {
    // One host situation and the answer it must give. The filled counts include the host's own
    // slot, so 4 public slots with 1 filled leave three free.
    struct Case {
        const char* name;
        uint32_t public_slots, private_slots;
        uint32_t filled_public, filled_private;
        bool ready;     // host in state 4
        bool creating;  // the session not created yet
        bool wishes_private;
        uint32_t result;
        bool took_private;
    };
    // A private wish falls back to a public slot: with 1 of 1 private and 1 of 4 public slots
    // filled the join is accepted and took_private is false. It is refused as full only when both
    // kinds are used up, as with 1 of 1 and 2 of 2.
    const Case cases[] = {
        {"lobby, public slot", 4, 2, 1, 0, false, false, false, kJoinAccepted, false},
        {"ready host", 4, 2, 1, 0, true, false, false, kJoinRefusedNotAccepting, false},
        {"session still being created", 4, 2, 0, 0, false, true, false, kJoinRefusedNoSession, false},
        {"private wish, private full, public free", 4, 1, 1, 1, false, false, true, kJoinAccepted, false},
        {"private wish, private free", 4, 1, 1, 0, false, false, true, kJoinAccepted, true},
        {"private wish, both full", 2, 1, 2, 1, false, false, true, kJoinRefusedFull, false},
        {"public full", 2, 1, 2, 0, false, false, false, kJoinRefusedFull, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case's session is deleted through its virtual destructor, and the manager's
        // pointer is then cleared by hand. Left in place, it would lead the next case to a deleted
        // object.
        if (m()->session != 0u) CallVirtual(guest(), m()->session, 0, 1u);
        m()->session = 0u;
        m()->state = 0u;
        ClearSent();
        if (c.creating) {
            // No pass follows the call, so the platform has not completed the creation when the
            // join request arrives.
            HostSession(guest(), m(), 0, 1, c.public_slots, c.private_slots);
        } else {
            HostInLobby(c.public_slots, c.private_slots);
            // Only the counters are overwritten. The session can thus be full while it still has
            // one member, and the member checks below compare with the count taken just before the
            // request.
            SessionSetSlotCount(guest(), Base(), kFilledPublicSlots, c.filled_public);
            SessionSetSlotCount(guest(), Base(), kFilledPrivateSlots, c.filled_private);
        }
        if (c.ready) m()->state = uint32_t(kOnlineReady);
        const uint32_t state = State();
        const int32_t members = Members();
        test::ClearListenerEvents();
        // The handler is called directly because a pass would also advance the session, and in the
        // case of an unfinished creation that would change the very condition being tested.
        OnJoinRequest(guest(), m(),
                      AsRecord(Record(OnlineRecordKind::JoinRequest,
                                      JoinRequestPayload(kClientMachine, kJoinerXuid, c.wishes_private))),
                      kClientAddress);
        auto replies = Sent(OnlineRecordKind::JoinReply);
        ASSERT_EQ(replies.size(), 1u);
        EXPECT_EQ(replies[0].destination, kClientAddress);
        // Joins the first and last byte of the big-endian result. The known codes fit in the last
        // byte, and a stray value in the first would make the comparison fail.
        const uint32_t result = uint32_t(replies[0].payload[0]) << 24 | uint32_t(replies[0].payload[3]);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(State(), state);
        if (c.result != kJoinAccepted) {
            EXPECT_EQ(Members(), members);
            EXPECT_TRUE(test::ListenerEventsOf(test::kMemberAdded).empty());
            continue;
        }
        ASSERT_EQ(Members(), members + 1);
        GuestPtr<SessionMember> joiner(SessionFindMemberByXuid(guest(), Base(), kJoinerXuid));
        ASSERT_TRUE(joiner);
        EXPECT_EQ(uint32_t(joiner->peer_address), kClientAddress);
        EXPECT_EQ(joiner->took_private_slot, c.took_private ? 1 : 0);
        EXPECT_EQ(test::ListenerEventsOf(test::kMemberAdded).size(), 1u);
        // The newcomer's description goes to every member, the newcomer included.
        std::vector<uint32_t> info_to;
        for (auto& r : Sent(OnlineRecordKind::MemberInfo)) info_to.push_back(r.destination);
        std::sort(info_to.begin(), info_to.end());
        EXPECT_EQ(info_to, (std::vector<uint32_t>{kClientAddress, kLoopback}));
    }
}

TEST_F(OnlineManagerTest, JoinRequestToAClientIsRefusedAsNoJoinableSession) {
    ClientJoining(Ipv4(10, 0, 0, 1));
    // The lobby state is one in which a host accepts joins, so the refusal has to come from this
    // machine not being the host.
    m()->state = uint32_t(kOnlineLobby);
    ClearSent();
    Deliver(Record(OnlineRecordKind::JoinRequest, JoinRequestPayload(kClientMachine, kJoinerXuid, false)),
            kStrangerAddress);
    Pass();
    auto replies = Sent(OnlineRecordKind::JoinReply);
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].payload[3], kJoinRefusedNoSession);
    EXPECT_EQ(Members(), 0);
}

TEST_F(OnlineManagerTest, RefusedJoinEndsTheJoinOutsideASearchAndMovesTheSearchOnInside) {
    const uint32_t host = Ipv4(10, 0, 0, 1);
    struct Case {
        // The code in the host's reply differs from the reason the listener gets: 1 is reported as
        // 0, 2 as 2 and 3 as 1. Codes such as 4, which the client does not know, are ignored and
        // it keeps waiting.
        uint32_t result;
        bool searching;
        std::vector<uint32_t> failed;  // OnJoinFailed reasons
        uint32_t state;
    };
    const Case cases[] = {
        {1, false, {0}, kOnlineIdle},   {2, false, {2}, kOnlineIdle},
        {3, false, {1}, kOnlineIdle},   {2, true, {}, kOnlineJoining},
        {4, false, {}, kOnlineJoining}, {0xFFFFFFFF, false, {}, kOnlineJoining},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "result " << c.result << (c.searching ? " searching" : ""));
        m()->session = 0u;
        ClearSent();
        ClientJoining(host);
        // The searching case leaves the flag set, and the cases after it need it cleared before
        // the reply is handled.
        m()->searching = 0;
        // The walk is set up after the join request is out, so the reply is taken as the answer to
        // the current candidate.
        if (c.searching) PretendWalking();
        test::ClearListenerEvents();
        Wire reply(72, 0);
        // Only the first and last byte are filled, so 4 travels as 00 00 00 04 and 0xFFFFFFFF as
        // FF 00 00 FF, which is an unknown code too.
        reply[0] = uint8_t(c.result >> 24);
        reply[3] = uint8_t(c.result);
        Deliver(Record(OnlineRecordKind::JoinReply, reply), host);
        Pass();
        EXPECT_EQ(State(), c.state);
        std::vector<uint32_t> failed;
        for (auto& e : test::ListenerEventsOf(test::kJoinFailed)) failed.push_back(e.a);
        EXPECT_EQ(failed, c.failed);
        if (c.searching) {
            // The refusal ended that join: the walk is at the next result.
            EXPECT_EQ(m()->candidate, 1);
            // A stamp of 0 means no join is under way, so the old join's time-out cannot strike
            // the next candidate.
            EXPECT_EQ(uint32_t(m()->join_stamp), 0u);
        }
        EXPECT_NE(m()->session, 0u) << "the session object stays current";
    }
}

TEST_F(OnlineManagerTest, JoinWithoutReplyTimesOutAfterTenSecondsUnlessSearching) {
    ClientJoining(Ipv4(10, 0, 0, 1));
    PretendWalking();
    // One millisecond past the limit, so the wait has definitely run out.
    now_ms_ += kJoinTimeoutMs + 1;
    Pass();
    EXPECT_EQ(State(), uint32_t(kOnlineJoining)) << "the search walk has its own time-out";
    // The clock is not moved again. Clearing the flag alone lets the time already passed end the
    // join on the next pass.
    m()->searching = 0;
    Pass();
    EXPECT_EQ(State(), uint32_t(kOnlineIdle));
    // A time-out also removes the session, whereas a refusal leaves the session object in place.
    EXPECT_EQ(m()->session, 0u);
    ASSERT_EQ(test::ListenerEventsOf(test::kJoinFailed).size(), 1u);
    EXPECT_EQ(test::ListenerEventsOf(test::kJoinFailed)[0].a, kJoinFailedNoSession);
}

TEST_F(OnlineManagerTest, RecordsFromMachinesWithoutASayChangeNothing) {
    HostWithClient();
    // The malformed records below use this sender, which is entitled to speak for the session, so
    // it is their length or kind that must get them dropped and not their origin.
    const uint32_t legit_host = kLoopback;
    struct Case {
        const char* name;
        Wire bytes;
        uint32_t sender;
    };
    const Case hostile[] = {
        {"join reply from a stranger", Record(OnlineRecordKind::JoinReply, Wire(72, 0)), kStrangerAddress},
        {"match start from a stranger", Record(OnlineRecordKind::MatchStart, {}), kStrangerAddress},
        {"match start from a client", Record(OnlineRecordKind::MatchStart, {}), kClientAddress},
        {"match end from a stranger", Record(OnlineRecordKind::MatchEnd, {}), kStrangerAddress},
        {"lobby ready from a stranger", Record(OnlineRecordKind::LobbyReady, {}), kStrangerAddress},
        {"arbitration request from a client", Record(OnlineRecordKind::ArbitrationRequest, {}),
         kClientAddress},
        {"member info from a stranger", Record(OnlineRecordKind::MemberInfo, Wire(48, 1)), kStrangerAddress},
        {"member left naming the host from a stranger",
         Record(OnlineRecordKind::MemberLeft, About(kHostPlayerXuid)), kStrangerAddress},
        {"member left naming the host from a client",
         Record(OnlineRecordKind::MemberLeft, About(kHostPlayerXuid)), kClientAddress},
        {"member left of an unknown player", Record(OnlineRecordKind::MemberLeft, About(0x77)),
         kClientAddress},
        {"match finished for the host from a client",
         Record(OnlineRecordKind::MatchFinished, About(kHostPlayerXuid)), kClientAddress},
        {"short member left", Record(OnlineRecordKind::MemberLeft, Wire(4, 0)), legit_host},
        {"short member value", Record(OnlineRecordKind::MemberValue, About(kJoinerXuid, 1, 8)),
         kClientAddress},
        {"kind 13", Record(OnlineRecordKind(13), Wire(72, 0)), legit_host},
        {"kind 0xFFFFFFFF", Wire{0xFF, 0xFF, 0xFF, 0xFF, 0}, legit_host},
        {"two bytes", Wire{0, 0}, legit_host},
    };
    // All sixteen records and the valid one after them wait for the same pass, so the incoming
    // area needs 17 free slots. It also shows that a dropped record does not stop the pass from
    // reading those behind it.
    for (const Case& c : hostile) Deliver(c.bytes, c.sender);
    // A legitimate record behind them is still handled.
    Deliver(Record(OnlineRecordKind::LobbyReady, {}), kClientAddress);
    Pass();
    EXPECT_EQ(StateChanges(), (std::vector<std::pair<uint32_t, uint32_t>>{{kOnlineLobby, kOnlineReady}}));
    EXPECT_TRUE(test::ListenerEventsOf(test::kMemberLeaving).empty());
    EXPECT_TRUE(test::ListenerEventsOf(test::kMemberAdded).empty());
    EXPECT_EQ(Members(), 2);
    EXPECT_TRUE(Sent(OnlineRecordKind::MemberLeft).empty()) << "nothing relayed";
    // Neither match start, from the stranger or from the client, may reach the platform session.
    EXPECT_EQ(CountCalls(xapi::kMsgSessionStart), 0u);
}

TEST_F(OnlineManagerTest, RecordsAboutAMemberComeFromItTheHostOrThisMachine) {
    HostWithClient();
    // The client's own value change: applied and told.
    Deliver(Record(OnlineRecordKind::MemberValue, About(kJoinerXuid, 3, 16)), kClientAddress);
    Pass();
    GuestPtr<SessionMember> client(SessionFindMemberByXuid(guest(), Base(), kJoinerXuid));
    ASSERT_TRUE(client);
    // The value 3 is the byte right after the XUID, at payload offset 8, which exists because the
    // record was built with size 16.
    EXPECT_EQ(client->value, 3);
    EXPECT_EQ(test::ListenerEventsOf(test::kMemberValueChanged).size(), 1u);

    // A client may announce its own leaving. The same kind of record from the same sender is
    // ignored when it names the host.
    Deliver(Record(OnlineRecordKind::MemberLeft, About(kJoinerXuid)), kClientAddress);
    Pass();
    auto leaving = test::ListenerEventsOf(test::kMemberLeaving);
    ASSERT_EQ(leaving.size(), 1u);
    EXPECT_EQ(leaving[0].xuid, kJoinerXuid);
    EXPECT_EQ(Members(), 1);
}

TEST_F(OnlineManagerTest, ClientAddsItselfAsLocalFromItsOwnMemberInfo) {
    const uint32_t host = Ipv4(10, 0, 0, 1);
    ClientJoining(host);
    // The leading zeros are the result code for an accepted join. The host's XUID goes to bytes 40
    // to 47, from which the client adds the host as a member.
    Wire reply(72, 0);
    Wire hx = Be64(0x0009000000000999);
    std::copy(hx.begin(), hx.end(), reply.begin() + 40);
    reply[55] = 4;  // maximum public slots
    reply[59] = 2;
    Deliver(Record(OnlineRecordKind::JoinReply, reply), host);
    Pass();
    ASSERT_EQ(State(), uint32_t(kOnlineLobby));
    // Builds a 48-byte member description with the machine id at 0, the XUID at 24 and the
    // address, high byte first, at 36. The gaps stay zero.
    auto info = [](uint64_t machine, uint64_t xuid, uint32_t address) {
        Wire p = Be64(machine);
        p.resize(24);
        Wire x = Be64(xuid);
        p.insert(p.end(), x.begin(), x.end());
        p.resize(36);
        p.push_back(uint8_t(address >> 24));
        p.push_back(uint8_t(address >> 16));
        p.push_back(uint8_t(address >> 8));
        p.push_back(uint8_t(address));
        p.resize(48);
        return Record(OnlineRecordKind::MemberInfo, p);
    };
    // The machine id and XUID are this machine's own, so the client must recognise itself and add
    // a local member. The second description matches neither and becomes a remote one.
    Deliver(info(kOwnMachine, kHostPlayerXuid, Ipv4(10, 0, 0, 7)), host);
    Deliver(info(0xFA00000000000333, 0x333, Ipv4(10, 0, 0, 8)), host);
    Pass();
    auto added = test::ListenerEventsOf(test::kMemberAdded);
    // The host comes from the join reply and the other two from the descriptions, in the order
    // they were delivered.
    ASSERT_EQ(added.size(), 3u);
    EXPECT_EQ(added[0].is_host, 1);
    EXPECT_EQ(added[1].xuid, kHostPlayerXuid);
    EXPECT_EQ(added[1].local, 1);
    EXPECT_EQ(added[2].local, 0);
    // The local player is found under id 0 although the host was added to the session before it.
    GuestPtr<SessionMember> self(SessionFindMemberById(guest(), Base(), 0));
    ASSERT_TRUE(self);
    EXPECT_EQ(uint64_t(self->xuid), kHostPlayerXuid);
}

TEST_F(OnlineManagerTest, RankedHostAloneRegistersAtOnceAndSendsNothing) {
    m()->ranked = 1;
    HostInLobby();
    // The ready state is set by hand, because no other member is there to send the LobbyReady
    // record that would bring the host to it.
    m()->state = uint32_t(kOnlineReady);
    ClearSent();
    StartMatch(guest(), m());
    EXPECT_EQ(State(), uint32_t(kOnlineRegistered));
    EXPECT_EQ(uint32_t(GuestPtr<OnlineSession>(uint32_t(m()->session))->base.state), kSessionRegistering);
    // With no clients there is nobody to ask or wait for, so registration starts within the
    // StartMatch call itself.
    EXPECT_TRUE(Sent().empty());
}

TEST_F(OnlineManagerTest, RankedHostAsksItsClientsToRegisterAndRegistersWhenAllAreDone) {
    m()->ranked = 1;
    HostWithClient();
    m()->state = uint32_t(kOnlineReady);
    StartMatch(guest(), m());
    auto requests = Sent(OnlineRecordKind::ArbitrationRequest);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].destination, kClientAddress);
    // The host stays ready while a client has yet to answer. Only the ArbitrationDone record
    // naming that client lets the next pass move on to registered.
    EXPECT_EQ(State(), uint32_t(kOnlineReady));
    Deliver(Record(OnlineRecordKind::ArbitrationDone, About(kJoinerXuid)), kClientAddress);
    Pass();
    EXPECT_EQ(State(), uint32_t(kOnlineRegistered));
    EXPECT_GE(CountCalls(xapi::kMsgArbitrationRegister), 1u);
}

TEST_F(OnlineManagerTest, QuitSessionSendsTheLeaveWhereItComesBack) {
    // In the lobby the host's own MemberLeft goes to its own peer address and,
    // back on the host, is relayed and empties the session.
    HostWithClient();
    QuitSession(guest(), m());
    EXPECT_EQ(State(), uint32_t(kOnlineLeaving));
    auto sent = Sent(OnlineRecordKind::MemberLeft);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].destination, kLoopback);
    ClearSent();
    // No socket carries the record, so the test returns it as the network would, with the host's
    // own address as sender.
    Deliver(Record(OnlineRecordKind::MemberLeft, About(kHostPlayerXuid)), kLoopback);
    Pass();
    EXPECT_EQ(State(), uint32_t(kOnlineLeft));
    ASSERT_EQ(Sent(OnlineRecordKind::MemberLeft).size(), 1u);
    // The relay tells the remaining client that the host has left. ClearSent above makes sure this
    // is the relayed record and not the first one.
    EXPECT_EQ(Sent(OnlineRecordKind::MemberLeft)[0].destination, kClientAddress);
    // Deleted on a later pass: back to idle.
    for (int i = 0; i < 4 && State() != kOnlineIdle; ++i) Pass();
    EXPECT_EQ(State(), uint32_t(kOnlineIdle));
    EXPECT_EQ(m()->session, 0u);
}

TEST_F(OnlineManagerTest, QuitSessionWhileEndingLoopsBackLocallyAndWithoutSessionGoesIdle) {
    HostWithClient();
    m()->state = uint32_t(kOnlineEnding);
    // With both addresses equal the test could not tell which one the leave was sent to. The value
    // is put back after the check.
    layer()->local_address = Ipv4(127, 0, 0, 9);  // tells the local address from the host's own
    QuitSession(guest(), m());
    auto sent = Sent(OnlineRecordKind::MemberLeft);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].destination, Ipv4(127, 0, 0, 9));
    layer()->local_address = kLoopback;

    // Deleting the session and clearing the pointer by hand gives a manager that is in the lobby
    // state without a session. Quitting then goes straight to idle, as no leave record could come
    // back.
    CallVirtual(guest(), m()->session, 0, 1u);
    m()->session = 0u;
    m()->state = uint32_t(kOnlineLobby);
    test::ClearListenerEvents();
    QuitSession(guest(), m());
    EXPECT_EQ(StateChanges(), (std::vector<std::pair<uint32_t, uint32_t>>{{kOnlineLobby, kOnlineIdle}}));
}

TEST_F(OnlineManagerTest, EndingWaitsForPendingStatisticsWrites) {
    HostInLobby();
    auto service = FakeLeaderboards(true);
    OnlineSessionPtr session(uint32_t(m()->session));
    StartOnlineSession(guest(), session);
    // The session is updated directly so that its start completes while the manager's own state
    // stays put. Several updates are needed because the platform answers on the second poll.
    for (int i = 0; i < 3; ++i) UpdateOnlineSession(guest(), session);
    ASSERT_EQ(uint32_t(session->base.state), kSessionInProgress);
    m()->state = uint32_t(kOnlinePlaying);
    OnMatchEnd(guest(), m(), AsRecord(Record(OnlineRecordKind::MatchEnd, {})), kLoopback);
    EXPECT_EQ(State(), uint32_t(kOnlineEnding));
    for (int i = 0; i < 5; ++i) Pass();
    EXPECT_EQ(CountCalls(xapi::kMsgSessionEnd), 0u) << "deferred pass after pass";
    EXPECT_EQ(uint32_t(session->base.state), kSessionInProgress);
    service->cache.writes_pending = 0;
    for (int i = 0; i < 6 && State() == kOnlineEnding; ++i) Pass();
    EXPECT_EQ(CountCalls(xapi::kMsgSessionEnd), 1u);
    // A single pass may carry the manager beyond leaving, so any state from there on is accepted.
    EXPECT_GE(State(), uint32_t(kOnlineLeaving));
}

TEST_F(OnlineManagerTest, LeavingAStatsSessionGivesUpOnWritesThatNeverFlush) {
    FakeLeaderboards(true);
    StartStatsSession(guest(), m(), 0, 1);
    ASSERT_EQ(State(), uint32_t(kOnlineStatsOnly));
    EXPECT_TRUE(test::ListenerEventsOf(test::kStateChanged).empty()) << "entered without a callback";
    // No pass is run here: the call itself waits for the writes, services them repeatedly, and
    // gives up after a limited wait. The service count above 1 and the report show both.
    LeaveStatsSession(guest(), m());
    EXPECT_EQ(State(), uint32_t(kOnlineIdle));
    EXPECT_EQ(m()->session, 0u);
    EXPECT_GT(g_leaderboard_services, 1);
    EXPECT_TRUE(Reported("gave up waiting for statistics writes"));
}

TEST_F(OnlineManagerTest, MemberWhosePeerIsLostLeavesThroughTheLinkCheck) {
    HostWithClient();
    // Index 1 is the client's peer. Marking it lost imitates a broken link without any leave
    // record arriving.
    PeerAt(1)->lost = 1;
    Pass();
    auto leaving = test::ListenerEventsOf(test::kMemberLeaving);
    ASSERT_EQ(leaving.size(), 1u);
    EXPECT_EQ(leaving[0].xuid, kJoinerXuid);
    EXPECT_EQ(Members(), 1);
    // A second pass finds the same peer still marked lost, but the member is gone, so nothing more
    // is reported.
    Pass();
    EXPECT_EQ(test::ListenerEventsOf(test::kMemberLeaving).size(), 1u) << "reported once";
}

TEST_F(OnlineManagerTest, SessionPingWithoutSessionIsDropped) {
    Deliver(Record(OnlineRecordKind::SessionPing, {1}), kClientAddress);
    Deliver(Record(OnlineRecordKind::LobbyReady, {}), kClientAddress);
    Pass();
    EXPECT_TRUE(test::ListenerEvents().empty());
    EXPECT_EQ(State(), uint32_t(kOnlineIdle));
}

TEST_F(OnlineManagerTest, DestroyingTheManagerDeletesAPlatformSessionOnlyWhenOneExists) {
    for (const bool created : {false, true}) {
        SCOPED_TRACE(created ? "created session" : "session never created");
        xapi::ResetSessionService();
        OnlineManagerPtr manager(Alloc(sizeof(OnlineManager)));
        ConstructOnlineManager(guest(), manager);
        // The manager deletes this session in its own destruction, so the block comes from the
        // tracked allocator and not from the fixture's Alloc.
        OnlineSessionPtr session(AllocTracked(guest(), sizeof(OnlineSession)));
        ConstructOnlineSession(guest(), session, 0);
        manager->session = session.address();
        // The state alone marks the platform session as existing. No creation is requested, so the
        // only call that can be counted is the deletion.
        if (created) session->base.state = uint32_t(kSessionCreated);
        Store32(online_data::kOnlineManagerInstance, manager.address());
        // The flag 0 destroys the manager without freeing its memory, which is what allows its
        // fields to be read afterwards.
        DeleteOnlineManager(guest(), manager, 0);
        EXPECT_EQ(CountCalls(xapi::kMsgSessionDelete), created ? 1u : 0u);
        EXPECT_EQ(manager->session, 0u);
        EXPECT_EQ(Load32(online_data::kOnlineManagerInstance), 0u);
    }
}

// The same fixture under its own suite name, for tests that go through the manager's start-up
// instead of the values filled in by the constructor.
class OnlineManagerStartTest : public OnlineManagerTest {};

TEST_F(OnlineManagerStartTest,
       InitialisationReadsTheAddressAfterPendingAnswersAndGoesOnOfflineWhenItNeverComes) {
    struct Case {
        uint32_t pending_reads;
        uint32_t flags;
        uint8_t online;
        bool gave_up;
    };
    // An address that arrives after 3 pending reads with the online flag gives an online manager.
    // Without that flag the machine id is still read but the manager stays offline. The count
    // 0xFFFFFFFF stands for an answer that never comes, where the wait must end by itself.
    const Case cases[] = {
        {3, xapi::kXnAddrEthernet | xapi::kXnAddrOnline, 1, false},
        {0, xapi::kXnAddrEthernet, 0, false},
        {0xFFFFFFFF, xapi::kXnAddrOnline, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pending_reads);
        ClearReports();
        xapi::SetTitleXnAddrAnswer(c.pending_reads, c.flags);
        // Clears what the fixture or the previous case left, so the values checked below can only
        // come from this initialisation.
        m()->online = 0;
        m()->machine_id = 0;
        // Giving up on the address still returns 0, so start-up succeeds and the title goes on
        // offline.
        EXPECT_EQ(InitializeOnlineManager(guest(), m()), 0u);
        EXPECT_EQ(m()->online, c.online);
        EXPECT_EQ(uint64_t(m()->machine_id), c.gave_up ? 0u : kOwnMachine);
        EXPECT_NE(m()->leaderboards, 0u);
        EXPECT_EQ(Reported("gave up waiting for the title address"), c.gave_up);
        // Each initialisation creates its own leaderboard service. It is deleted here and its
        // pointer cleared, so the next case starts without one and nothing refers to the deleted
        // object.
        CallVirtual(guest(), m()->leaderboards, kDeleteLeaderboardServiceSlot, 1u);
        m()->leaderboards = 0u;
    }
}

TEST_F(OnlineManagerStartTest, FailedOnlineLibraryStartsNoWorker) {
    xapi::InjectOnlineStartupFailure(0x80151000);
    StartWorker(guest(), m(), m()->listener);
    // The failure stops start-up before the thread and the leaderboard service are created, so
    // there is nothing left to shut down.
    EXPECT_EQ(m()->thread, 0u);
    EXPECT_EQ(m()->leaderboards, 0u);
    EXPECT_EQ(State(), uint32_t(kOnlineIdle));
}

}  // namespace
