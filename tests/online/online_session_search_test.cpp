// The manager's session search, the probe walk over the hosts it found,
// invitations and the notifications it follows. Sessions are listed in a
// temporary session directory; the platform completes each request on its
// second poll and the listener records its calls.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "generated/default/online/online_data.h"
#include "generated/default/online/online_manager.h"
#include "generated/default/online/system_notifications.h"
#include "generated/default/sdk/xapi/xapi_config.h"
#include "generated/default/sdk/xapi/xapi_event.h"
#include "generated/default/sdk/xapi/xapi_net.h"
#include "generated/default/sdk/xapi/xapi_overlapped.h"
#include "generated/default/sdk/xapi/xapi_session.h"
#include "generated/default/sdk/xapi/xapi_session_search.h"
#include "generated/default/sdk/xapi/xapi_time.h"
#include "generated/default/sdk/xapi/xapi_users.h"
#include "runtime/cvar/cvar.h"
#include "tests/online/net_layer_fixture.h"
#include "tests/online/online_listener_recorder.h"

// The fixture points this flag's storage at its own temporary directory and empties it again on
// teardown, so listings stay private to one test.
TERN_DECLARE_string(kel_session_directory);

namespace {

using namespace title;
namespace fs = std::filesystem;

// Event numbers handed to ListenerEventsOf for the two listener reports that these tests count by
// number.
constexpr uint32_t kInvitationAccepted = 6, kConnectionLost = 8;

// Session info of a host at 10.0.0.<host>, session id <host>.
xapi::SessionInfoBytes InfoOf(uint8_t host) {
    xapi::SessionInfoBytes info{};
    info[7] = host;
    info[8] = 10;
    info[11] = host;
    return info;
}

// Builds a manager over the message layer with user 0 signed in, a recording listener, a clock the
// test moves by hand and an empty session directory. Tests start a request, call Pass to let the
// manager poll it, then read the recorded listener events and the platform calls.
class SessionSearchTest : public test::NetLayerFixture {
  protected:
    SessionSearchTest() {
        // The process id and the test name make the path unique, so test processes running side by
        // side do not see each other's listings. Anything left under the same name is removed
        // before the directory is created.
        directory_ =
            fs::temp_directory_path() / ("kel-sessions-" + std::to_string(getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(directory_);
        fs::create_directories(directory_);
        FLAGS_kel_session_directory_storage_() = directory_.string();
        xapi::ResetSessionService();
        xapi::ResetUserSlots();
        xapi::ResetConsoleConfig();
        xapi::ResetTitleXnAddrAnswer();
        xapi::SetSigninState(0, xapi::kSignedInLocally);
        xapi::UserSlotProfile profile;
        profile.online_id = 0x0009000000000101;
        profile.info_flags = 1;  // signed in online
        xapi::SetUserSlotProfile(0, profile);
        // The clock reports now_ms_ at 1000 ticks a second, so one tick is one millisecond. The
        // lambda holds this, which is why the destructor must take the clock away before the
        // fixture is gone.
        xapi::SetPerformanceClock([this] { return now_ms_; }, 1000);
        Store32(online_data::kCachedNetTransport, layer().address());
        layer()->message_socket = -1;
        layer()->voice_socket = -1;
        test::ClearListenerEvents();
        m_ = New<OnlineManager>();
        ConstructOnlineManager(guest(), m_);
        m_->listener = test::MakeRecordingListener(Alloc(16), Alloc(40));
        // HandleOnlineNotification is given no manager and depends on this global, so Notify has
        // no effect on m_ unless the address is stored here.
        Store32(online_data::kOnlineManagerInstance, m_.address());
    }
    ~SessionSearchTest() override {
        Store32(online_data::kOnlineManagerInstance, 0);
        xapi::SetPerformanceClock(nullptr, 0);
        xapi::ResetSessionService();
        xapi::ResetUserSlots();
        xapi::ResetConsoleConfig();
        Store32(online_data::kCachedNetTransport, 0);
        FLAGS_kel_session_directory_storage_().clear();
        fs::remove_all(directory_);
    }

    void Pass() { UpdateOnlineManager(guest(), m_); }
    // The listing names this running process as its owner. That matters because a search leaves
    // out listings whose process is gone.
    void List(uint8_t host) { ASSERT_TRUE(xapi::ListSessionInDirectory(InfoOf(host), getpid())); }
    // Searches and passes until the search has been reported.
    void Search(uint32_t user_mask = 1) {
        // A request completes on its second poll, so four passes are enough, and the bound makes a
        // stuck search fail instead of hanging. The events are cleared at the end so that a later
        // count of search reports starts from zero.
        StartSessionSearch(guest(), m_, 0, user_mask);
        for (int i = 0; i < 4 && test::ListenerEventsOf(test::kSearchComplete).empty(); ++i) Pass();
        ASSERT_EQ(test::ListenerEventsOf(test::kSearchComplete).size(), 1u);
        test::ClearListenerEvents();
    }
    void Notify(uint32_t id, uint32_t parameter) {
        // The handler takes guest addresses rather than values: the id sits in the first word and
        // the parameter in the second, four bytes on.
        const uint32_t words = Alloc(8);
        Store32(words, id);
        Store32(words + 4, parameter);
        HandleOnlineNotification(guest(), words, words + 4, 0);
    }
    std::vector<xapi::SessionCall> SearchCalls() {
        std::vector<xapi::SessionCall> out;
        for (auto& call : xapi::SessionCalls())
            if (call.message == xapi::kMsgSessionSearch) out.push_back(call);
        return out;
    }
    void SetFinished(uint32_t index) {
        const uint32_t entry =
            uint32_t(m_->qos_results) + xapi::kQosResultsHeader + xapi::kQosEntrySize * index;
        Store8(entry, xapi::kQosEntryFinished);
    }
    void Refuse() {
        GuestPtr<OnlineRecord> record(Alloc(sizeof(OnlineRecord)));
        std::memset(record.get(), 0, sizeof(OnlineRecord));
        record->kind = uint32_t(OnlineRecordKind::JoinReply);
        Store32(record.address() + uint32_t(offsetof(OnlineRecord, payload)), kJoinRefusedFull);
        OnJoinReply(guest(), m_, record, test::Ipv4(10, 0, 0, 2));
    }
    uint64_t CurrentSessionId() {
        // The id is the first eight bytes of the session info. The manager must hold a session
        // here, so tests that cannot be sure of it assert that the session is nonzero first.
        return Load64(uint32_t(m_->session) + uint32_t(offsetof(OnlineSession, session_info)));
    }

    fs::path directory_;
    uint64_t now_ms_ = 50000;
    OnlineManagerPtr m_;
};

// The mask 0b110101 has bits 0, 2, 4 and 5 set. Only bits 0 and 2 lie in the low four, so the
// search is sent for 2 users, while the manager still keeps the whole mask.
TEST_F(SessionSearchTest, SearchCountsTheUsersOfTheLowFourBitsAndReplacesTheEarlierSearchEvent) {
    StartSessionSearch(guest(), m_, 1, 0b110101);
    const uint32_t first_event = m_->search_event;
    ASSERT_TRUE(xapi::IsEventOpen(first_event));
    auto calls = SearchCalls();
    ASSERT_EQ(calls.size(), 2u);  // the size query, then the search
    EXPECT_FALSE(calls[0].overlapped);
    EXPECT_TRUE(calls[1].overlapped);
    EXPECT_EQ(calls[1].words[xapi::kSearchUser / 4], 1u);
    EXPECT_EQ(calls[1].words[xapi::kSearchMaxResults / 4], 25u);
    EXPECT_EQ(calls[1].words[xapi::kSearchUserCount / 4], 2u);
    EXPECT_EQ(calls[1].words[xapi::kSearchContextCount / 4], 2u);
    EXPECT_EQ(m_->user_mask, 0b110101u);
    // Searching alone leaves the manager idle; it is the later probe that moves it to joining.
    EXPECT_EQ(m_->state, uint32_t(kOnlineIdle));

    // Starting again while the first search is still pending must close that search's event,
    // otherwise each restart would leave one open.
    StartSessionSearch(guest(), m_, 1, 1);
    EXPECT_FALSE(xapi::IsEventOpen(first_event));
    EXPECT_TRUE(xapi::IsEventOpen(m_->search_event));
}

TEST_F(SessionSearchTest, AnEmptySearchReportsNoneAndProbesNothing) {
    StartSessionSearch(guest(), m_, 0, 1);
    for (int i = 0; i < 3; ++i) Pass();
    auto done = test::ListenerEventsOf(test::kSearchComplete);
    ASSERT_EQ(done.size(), 1u);
    // The argument of the search report is the number of hosts found.
    EXPECT_EQ(done[0].a, 0u);
    EXPECT_FALSE(xapi::IsEventOpen(m_->search_event));
    // With no results there is nobody to ask, so no lookup is issued and the manager does not
    // enter the walk.
    ProbeSearchResults(guest(), m_);
    EXPECT_TRUE(xapi::QosLookupCalls().empty());
    EXPECT_EQ(m_->state, uint32_t(kOnlineIdle));
    EXPECT_EQ(m_->searching, 0);
}

TEST_F(SessionSearchTest, AFailedSearchReportsAJoinFailure) {
    // The platform's session-full result has to reach the listener as a join failure with the
    // matching reason.
    xapi::ScriptRequestResult(xapi::kMsgSessionSearch, {0, kSessionFullResult, 1});
    StartSessionSearch(guest(), m_, 0, 1);
    for (int i = 0; i < 3; ++i) Pass();
    auto failed = test::ListenerEventsOf(test::kJoinFailed);
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0].a, kJoinFailedSessionFull);
}

// The walk takes the found hosts in order, with candidate as its position. It joins a host that
// answered, passes over one that stays silent too long or refuses, and reports to the listener
// only when the list is used up.
TEST_F(SessionSearchTest, WalkWaitsForTheProbeSkipsRefusalsAndEndsWhenTheListRunsOut) {
    List(1);
    List(2);
    List(3);
    Search();
    // Only the second host still listens when the probe runs.
    xapi::WithdrawSessionFromDirectory(1);
    // The hosts are withdrawn after the search and before the probe, so all three are still in the
    // results and in the lookup, but hosts 1 and 3 can never answer.
    xapi::WithdrawSessionFromDirectory(3);
    ProbeSearchResults(guest(), m_);
    ASSERT_EQ(xapi::QosLookupCalls().size(), 1u);
    EXPECT_EQ(xapi::QosLookupCalls()[0].count, 3u);
    EXPECT_EQ(xapi::QosLookupCalls()[0].probes, 8u);
    EXPECT_EQ(m_->state, uint32_t(kOnlineJoining));
    EXPECT_EQ(m_->searching, 1);

    Pass();  // the probe's event
    EXPECT_EQ(m_->candidate, 0);
    // Five seconds in steps of one stay below the ten-second limit, so the walk must neither skip
    // the first host nor open a session.
    for (int i = 0; i < 5; ++i) {
        now_ms_ += 1000;
        Pass();
    }
    EXPECT_EQ(m_->candidate, 0) << "the walk waits at the unanswered first host";
    EXPECT_EQ(m_->session, 0u);

    // Ten seconds without an answer: passed over, and the second host joined.
    now_ms_ += 6001;
    // The clock has now moved 5 * 1000 + 6001 = 11001 ms since the probe, which is past the limit.
    Pass();
    Pass();
    EXPECT_EQ(m_->candidate, 1);
    ASSERT_NE(m_->session, 0u);
    EXPECT_EQ(CurrentSessionId(), 2u);

    test::ClearListenerEvents();
    // A refusal during the walk is not the final outcome: the candidate moves from 1 to 2 and the
    // listener hears of no join failure.
    Refuse();
    now_ms_ += 1;
    Pass();
    EXPECT_EQ(m_->candidate, 2);
    EXPECT_TRUE(test::ListenerEventsOf(test::kJoinFailed).empty());

    // Host 3 was withdrawn as well, so its silence uses up the list. The listener then gets a
    // search report with 0, and the return to idle brings no separate state report.
    now_ms_ += 10001;
    Pass();
    Pass();
    auto done = test::ListenerEventsOf(test::kSearchComplete);
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0].a, 0u);
    EXPECT_EQ(m_->state, uint32_t(kOnlineIdle));
    EXPECT_EQ(m_->searching, 0);
    EXPECT_EQ(m_->candidate, -1);
    EXPECT_TRUE(test::ListenerEventsOf(test::kStateChanged).empty());
}

TEST_F(SessionSearchTest, AProbeAnswerLetsTheWalkJoinThatHost) {
    List(4);
    Search();
    // The host is still listed, so its answer arrives and the join starts without the clock moving
    // at all, unlike the silent host in the walk above.
    ProbeSearchResults(guest(), m_);
    Pass();
    Pass();
    ASSERT_NE(m_->session, 0u);
    EXPECT_EQ(CurrentSessionId(), 4u);
    EXPECT_NE(m_->join_stamp, 0u);
}

TEST_F(SessionSearchTest, AListingOfAProcessThatIsGoneIsNotFound) {
    List(5);
    // No running process is expected to have this id, so of the two listings only host 5 counts
    // and the report says 1.
    ASSERT_TRUE(xapi::ListSessionInDirectory(InfoOf(6), 0x7FFFFFF0));
    StartSessionSearch(guest(), m_, 0, 1);
    for (int i = 0; i < 3; ++i) Pass();
    auto done = test::ListenerEventsOf(test::kSearchComplete);
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0].a, 1u);
}

TEST_F(SessionSearchTest, AHostedSessionIsListedWhileItsHostListens) {
    HostSession(guest(), m_, 0, 1, 4, 0);
    // The loop is bounded so that a session that never reaches the lobby fails the checks below
    // instead of hanging the test.
    for (int i = 0; i < 4 && m_->state != uint32_t(kOnlineLobby); ++i) UpdateOnlineManager(guest(), m_);
    const uint64_t id = CurrentSessionId();
    const uint32_t id_word = Alloc(8);
    Store64(id_word, id);
    xapi::NetDll_XNetQosListen(guest(), 1, id_word, 0, 0, 0, xapi::kQosListenEnable);
    char name[32];
    // The file name is the id as 16 hex digits padded with zeros: id 9 would give
    // 0000000000000009.session.
    std::snprintf(name, sizeof(name), "%016llx.session", static_cast<unsigned long long>(id));
    EXPECT_TRUE(fs::exists(directory_ / name));
    xapi::NetDll_XNetQosListen(guest(), 1, id_word, 0, 0, 0, xapi::kQosListenRelease);
    EXPECT_FALSE(fs::exists(directory_ / name));
}

// ---- invitations ----

xapi::InvitationRecord InvitationFrom(uint8_t host_last_byte, uint8_t first_byte, bool game_invite) {
    // The session info inside the record has the layout used by InfoOf, so InvitationFrom(7, 10,
    // true) describes session 9 at 10.0.0.7. The flag goes into the last byte of its word because
    // guest words are big-endian.
    xapi::InvitationRecord record{};
    record[xapi::kInvitationSessionInfo + 7] = 9;  // session id 9
    record[xapi::kInvitationSessionInfo + 8] = first_byte;
    record[xapi::kInvitationSessionInfo + 11] = host_last_byte;
    record[xapi::kInvitationGameInvite + 3] = game_invite ? 1 : 0;
    return record;
}

TEST_F(SessionSearchTest, AnInvitationToThisMachineIsKeptButNotReported) {
    xapi::PostAcceptedInvitation(1, InvitationFrom(1, 127, false));
    Notify(kNotifyInvitationAccepted, 1);
    EXPECT_NE(m_->invitation, 0u);
    EXPECT_EQ(m_->invitation_pending, 0);
    EXPECT_TRUE(test::ListenerEventsOf(kInvitationAccepted).empty());
}

TEST_F(SessionSearchTest, AnAcceptedInvitationIsReportedAndJoinedWhenAccepted) {
    xapi::PostAcceptedInvitation(2, InvitationFrom(7, 10, true));
    Notify(kNotifyInvitationAccepted, 2);
    EXPECT_EQ(m_->invitation_pending, 1);
    EXPECT_EQ(m_->user_index, 2);
    // User 2 becomes the only user in the mask: 1 << 2 = 4.
    EXPECT_EQ(m_->user_mask, 4u);
    EXPECT_EQ(test::ListenerEventsOf(kInvitationAccepted).size(), 1u);

    AcceptInvitation(guest(), m_, 0);  // another user: nothing changes
    EXPECT_EQ(m_->invitation_join_requested, 0);
    // Accepting only records the request. The next pass opens the session and clears the
    // invitation with both of its flags, so a further pass has nothing left to join.
    AcceptInvitation(guest(), m_, 2);
    EXPECT_EQ(m_->invitation_join_requested, 1);
    Pass();
    EXPECT_EQ(m_->state, uint32_t(kOnlineJoining));
    ASSERT_NE(m_->session, 0u);
    EXPECT_EQ(CurrentSessionId(), 9u);
    EXPECT_EQ(m_->own.private_slot_wish, 1);
    EXPECT_EQ(m_->invitation, 0u);
    EXPECT_EQ(m_->invitation_pending, 0);
    EXPECT_EQ(m_->invitation_join_requested, 0);
}

TEST_F(SessionSearchTest, AcceptingWithoutAnInvitationChangesNothing) {
    // The user index matches the accepting user, so only the missing invitation can be what stops
    // the request.
    m_->user_index = 0;
    AcceptInvitation(guest(), m_, 0);
    EXPECT_EQ(m_->invitation_join_requested, 0);
}

// ---- notifications ----

TEST_F(SessionSearchTest, LinkAndSigninNotificationsReportALostConnectionOnlyDuringASession) {
    // One notification sent to a manager in a given state. The field lost is the number of
    // lost-connection reports expected, and online_after the online flag expected once it is
    // handled.
    struct Case {
        const char* name;
        uint32_t id, parameter, state;
        uint8_t online;
        bool signed_in;
        size_t lost;
        uint8_t online_after;
    };
    // A report needs both a session and a manager that was online. Idle and statistics-only states
    // still drop the online flag on a lost link but report nothing, while signing out reports the
    // loss and leaves the flag at 1.
    const Case cases[] = {
        {"link down while offline", kNotifyLinkStateChanged, 0, kOnlineLobby, 0, true, 0, 0},
        {"link down in a session", kNotifyLinkStateChanged, 0, kOnlineLobby, 1, true, 1, 0},
        {"link down while idle", kNotifyLinkStateChanged, 0, kOnlineIdle, 1, true, 0, 0},
        {"link up", kNotifyLinkStateChanged, 1, kOnlineLobby, 1, true, 0, 1},
        {"link down in a statistics session", kNotifyLinkStateChanged, 0, kOnlineStatsOnly, 1, true, 0, 0},
        {"connection changed to another status", kNotifyConnectionChanged, 5, kOnlineLobby, 1, true, 1, 0},
        {"signed out in a session", kNotifySigninChanged, 0, kOnlineLobby, 1, false, 1, 1},
        {"still signed in", kNotifySigninChanged, 0, kOnlineLobby, 1, true, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::ClearListenerEvents();
        // The manager is shared by all rows and a notification can change its online flag, so
        // these fields are set again for each row.
        m_->user_index = 0;
        m_->state = c.state;
        m_->online = c.online;
        xapi::SetSigninState(0, c.signed_in ? xapi::kSignedInLocally : xapi::kNotSignedIn);
        Notify(c.id, c.parameter);
        EXPECT_EQ(test::ListenerEventsOf(kConnectionLost).size(), c.lost);
        EXPECT_EQ(m_->online, c.online_after);
    }
}

TEST_F(SessionSearchTest, ConnectingReadsTheTitleAddressAndGoesOnline) {
    m_->online = 0;
    // Starting from zero makes a nonzero id proof that the notification filled it in.
    m_->machine_id = 0;
    Notify(kNotifyConnectionChanged, kConnectionOnline);
    EXPECT_EQ(m_->online, 1);
    EXPECT_NE(uint64_t(m_->machine_id), 0u);
}

TEST_F(SessionSearchTest, SystemUiChangeRefillsTheBlockAndTheFriendsListUsesIt) {
    // Filling the block with ones first means that a zero word afterwards can only come from the
    // refill.
    std::memset(m_->system_ui_block, 0xFF, sizeof(m_->system_ui_block));
    Notify(kNotifySystemUiChanged, 0);
    EXPECT_EQ(Load32(m_.At(&OnlineManager::system_ui_block).address()), 0u);
    m_->user_index = 3;
    ShowFriendsList(guest(), m_);
    ASSERT_EQ(xapi::FriendsUiCalls().size(), 1u);
    EXPECT_EQ(xapi::FriendsUiCalls()[0], 3u);
}

TEST_F(SessionSearchTest, NotificationsWithoutAManagerDoNothing) {
    Store32(online_data::kOnlineManagerInstance, 0);
    // Online and in the lobby is the state in which a lost link would clear the flag, so a flag
    // still at 1 shows that m_ was not reached.
    m_->online = 1;
    m_->state = kOnlineLobby;
    Notify(kNotifyLinkStateChanged, 0);
    EXPECT_EQ(m_->online, 1);
}

}  // namespace
