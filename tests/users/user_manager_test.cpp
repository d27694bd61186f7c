// The signed-in users of the four controller slots: creation and teardown,
// refreshes on the platform's notifications, the state word, the privilege
// byte and the sign-in screen latch.

#include "generated/default/users/user_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "generated/default/core/system_services.h"
#include "generated/default/sdk/xapi/xapi_config.h"
#include "generated/default/sdk/xapi/xapi_users.h"
#include "tests/support/guest_fixture.h"

namespace {

using namespace title;
using namespace title::user_manager_data;

// What the user-state handlers heard: (user index of the record, its new state),
// and which handler with which context.
std::vector<std::pair<uint32_t, uint32_t>> g_heard;
// Keeps the calls in the order they were made, which is what the handler test compares. That
// test's notify lambda empties it before each round; the fixture does not.
std::vector<std::pair<char, uint32_t>> g_calls;

// Reads the state out of the record during the call, so the expected pairs only come out if the
// record is updated before its handlers run.
void RecordUserState(Guest&, GuestPtr<UserRecord> record, uint32_t /*context*/) {
    g_heard.emplace_back(record->controller, record->state);
}
TITLE_FUNCTION_SYNTHETIC(RecordUserState);

void HandlerA(Guest&, GuestPtr<UserRecord>, uint32_t context) { g_calls.emplace_back('A', context); }
TITLE_FUNCTION_SYNTHETIC(HandlerA);
void HandlerB(Guest&, GuestPtr<UserRecord>, uint32_t context) { g_calls.emplace_back('B', context); }
TITLE_FUNCTION_SYNTHETIC(HandlerB);

class UserManagerTest : public test::GuestFixture {
  protected:
    // The console configuration and the user slots are not members of the fixture, so they are
    // reset at both ends: a test neither inherits sign-in states nor leaves any behind.
    UserManagerTest() {
        xapi::ResetConsoleConfig();
        xapi::ResetUserSlots();
        g_heard.clear();
        // The system event dispatcher and the services object, empty, for the manager to register with.
        Store32(system_services_data::kSystemEventDispatcher, Alloc(64));
        // Dispatch later loads this word and the one above to find the handler lists, so both must
        // be set before the manager is created.
        Store32(system_services_data::kSystemServices, Alloc(64));
    }
    ~UserManagerTest() override {
        xapi::ResetConsoleConfig();
        xapi::ResetUserSlots();
    }

    // The handler can only be added once the manager exists, since adding without one is reported.
    // The refreshes made during creation therefore never appear in g_heard.
    void Create() {
        CreateUserManager(guest());
        AddUserStateHandler(guest(), 0, GuestAddressOf<&RecordUserState>(), 0);
    }
    // Assertion reports only: the manager's trace prints are not reports of a fault.
    size_t Reported() const {
        return std::count_if(reports().begin(), reports().end(), [](const Report& r) {
            return r.kind != ReportKind::DebugPrintf && r.kind != ReportKind::DebugPrintfPrefixed;
        });
    }
    // Null after DestroyUserManager, which sets the word to 0, so use the result only while a
    // manager exists.
    GuestPtr<UserManager> Manager() { return GuestPtr<UserManager>(Load32(kCreatedManager)); }
    // Follows the record without a check: it needs a manager and a user from 0 to 3, because
    // GetUserRecord otherwise returns null.
    GuestPtr<UserProfileInfo> Profile(int32_t user) { return GetUserRecord(guest(), user)->profile; }

    // Calls every handler registered with the list at owner + offset, as its owner does.
    template <class... A>
    void Dispatch(uint32_t owner_word, uint32_t offset, A... args) {
        uint32_t list = Load32(owner_word) + offset;
        // A node holds its record's address at +0 and the next node at +8; the record holds the
        // handler's address at +0 and its context at +4. The context is passed last, after the
        // event's own arguments. The next node is read after the handler returns, so a handler
        // must not free the node it was called from.
        for (uint32_t node = Load32(list); node != 0; node = Load32(node + 8)) {
            uint32_t record = Load32(node);
            CallGuest(guest(), Load32(record), args..., Load32(record + 4));
        }
    }
    // These handlers take two addresses, not two values, so the id and the parameter are first
    // stored as neighbouring words in guest memory.
    void Notify(uint32_t id, uint32_t parameter) {
        uint32_t words = Alloc(8);
        Store32(words, id);
        Store32(words + 4, parameter);
        Dispatch(system_services_data::kSystemEventDispatcher,
                 system_services_data::kDispatcherHandlersOffset, words, words + 4);
    }
    // Here the value itself is the argument, widened to a full word, with no guest memory
    // involved.
    void SystemUiShown(uint8_t shown) {
        Dispatch(system_services_data::kSystemServices, system_services_data::kServicesHandlersOffset,
                 uint32_t(shown));
    }
    // Changes only what the platform will answer. The manager's records keep their old state until
    // something refreshes them.
    void SignInAll(uint32_t state) {
        for (uint32_t i = 0; i < 4; ++i) xapi::SetSigninState(i, state);
    }
};

TEST_F(UserManagerTest, AccessorsAnswerZeroWithoutAManagerAndCreationIsOnce) {
    int opened = 0;
    xapi::SetSigninUIHandler([&](uint32_t, uint32_t) { return ++opened, 0u; });
    // Run before the first creation and again after the teardown. Since opened stays 0,
    // ShowSigninUI does not even ask the platform when there is no manager.
    auto expect_absent = [&] {
        EXPECT_EQ(GetUserState(guest(), 0), 0u);
        EXPECT_FALSE(GetUserRecord(guest(), 0));
        EXPECT_EQ(IsSigninUIActive(guest()), 0);
        ShowSigninUI(guest(), 1, 1);
        EXPECT_EQ(opened, 0);
    };
    expect_absent();
    EXPECT_EQ(Reported(), 0u);

    // Set before creation and followed by no notification, so the 1 read from slot 2 below can
    // only come from the refresh during construction.
    xapi::SetSigninState(2, xapi::kSignedInLocally);
    CreateUserManager(guest());
    uint32_t first = Load32(kCreatedManager);
    ASSERT_NE(first, 0u);
    EXPECT_EQ(Load32(kCurrentManager), first);
    EXPECT_EQ(Manager()->vtable, kUserManagerVtable);
    EXPECT_EQ(GetUserState(guest(), 2), 1u) << "each record is refreshed while the manager is built";
    EXPECT_EQ(GetUserRecord(guest(), 3)->vtable, kUserRecordVtable);

    CreateUserManager(guest());
    EXPECT_EQ(Reported(), 1u);
    EXPECT_EQ(Load32(kCreatedManager), first) << "a second creation keeps the first manager";

    // Drops the report of the second creation, so that the counts below start from zero.
    ClearReports();
    DestroyUserManager(guest());
    EXPECT_EQ(Load32(kCreatedManager), 0u);
    EXPECT_EQ(Load32(kCurrentManager), 0u);
    expect_absent();
    EXPECT_EQ(Reported(), 0u);
    DestroyUserManager(guest());
    EXPECT_EQ(Reported(), 1u) << "destroying without a manager is reported";

    // The notification handlers stay in their lists; without a manager they do nothing.
    Notify(10, 0);
    // The count stays at the 1 left by the second destroy, so neither handler reported anything.
    SystemUiShown(0);
    EXPECT_EQ(Reported(), 1u);
}

TEST_F(UserManagerTest, AUserIndexOutsideTheFourSlotsIsReportedOnceAndReadsZero) {
    Create();
    // The nearest values on either side of the valid range 0 to 3.
    for (int32_t user : {-1, 4}) {
        ClearReports();
        EXPECT_EQ(GetUserState(guest(), user), 0u);
        EXPECT_EQ(Reported(), 1u) << user;
        ClearReports();
        EXPECT_FALSE(GetUserRecord(guest(), user));
        EXPECT_EQ(Reported(), 1u) << user;
    }
}

TEST_F(UserManagerTest, OnlySignInChangesAndAHiddenSystemUiRefreshTheFourUsersInOrder) {
    Create();
    using Heard = std::vector<std::pair<uint32_t, uint32_t>>;
    const Heard all_signed_in = {{0, 1}, {1, 1}, {2, 1}, {3, 1}};
    const Heard all_signed_out = {{0, 0}, {1, 0}, {2, 0}, {3, 0}};
    struct Case {
        uint32_t id, parameter;
        uint32_t platform_state;  // every slot's sign-in state before the notification
        Heard heard;
    };
    // The rows build on each other. The first two leave the platform signed in without a refresh,
    // so the records still say signed out and the third row hears all four change to 1. The fourth
    // signs everyone out, the fifth finds nothing new, and the last hears the change back.
    // Notification 10 refreshes with parameter 7 as well as 0, while 9 does so only with 0.
    const Case cases[] = {
        {9, 1, xapi::kSignedInLocally, {}},  // the system UI was shown: nobody is refreshed
        {11, 0, xapi::kSignedInLocally, {}},
        {9, 0, xapi::kSignedInLocally, all_signed_in},
        {10, 7, xapi::kNotSignedIn, all_signed_out},
        {10, 0, xapi::kNotSignedIn, {}},  // a refresh that finds the same state notifies nobody
        {10, 0, xapi::kSignedInLocally, all_signed_in},
    };
    for (const Case& c : cases) {
        SignInAll(c.platform_state);
        g_heard.clear();
        Notify(c.id, c.parameter);
        EXPECT_EQ(g_heard, c.heard) << "notification " << c.id << " parameter " << c.parameter;
    }
    EXPECT_EQ(Reported(), 0u);
}

// Takes slot 1 from online to local to signed out without resetting it, so each step also checks
// what the step before left in the profile.
TEST_F(UserManagerTest, ARefreshFollowsTheProfileAndKeepsTheOnlineIdWhenGoingLocal) {
    Create();
    xapi::UserSlotProfile profile;
    profile.user_id = 0x0009000000001111ull;
    profile.online_id = 0x000900000000abcdull;
    profile.name = "Player One";
    profile.sponsor = 2;
    xapi::SetUserSlotProfile(1, profile);

    xapi::SetSigninState(1, xapi::kSignedInOnline);
    Notify(10, 0);
    EXPECT_EQ(GetUserState(guest(), 1), 3u);
    EXPECT_EQ(Profile(1)->online_id, profile.online_id);
    EXPECT_EQ(Profile(1)->user_id, profile.user_id);
    // The two states use different numbers: an online user has 3 in the record but 2 in the
    // profile.
    EXPECT_EQ(Profile(1)->signin_state, 2u);
    EXPECT_EQ(Profile(1)->sponsor, 2u);
    EXPECT_STREQ(Profile(1)->name, "Player One");

    xapi::SetSigninState(1, xapi::kSignedInLocally);
    Notify(10, 0);
    EXPECT_EQ(GetUserState(guest(), 1), 1u);
    EXPECT_EQ(Profile(1)->online_id, profile.online_id) << "the online id is only written while online";

    // Signing out empties the slot: the platform answers 1317, which is expected and not reported.
    xapi::SetSigninState(1, xapi::kNotSignedIn);
    Notify(10, 0);
    EXPECT_EQ(GetUserState(guest(), 1), 0u);
    EXPECT_EQ(Profile(1)->online_id, 0u);
    EXPECT_EQ(Profile(1)->user_id, 0u);
    EXPECT_STREQ(Profile(1)->name, "");
    EXPECT_EQ(Reported(), 0u);
    // Three notifications give three entries. Slots 0, 2 and 3 were refreshed each time too, but
    // they stayed signed out and so told nobody.
    EXPECT_EQ(g_heard, (std::vector<std::pair<uint32_t, uint32_t>>{{1, 3}, {1, 1}, {1, 0}}));
}

TEST_F(UserManagerTest, PlatformErrorsAreReportedAndReadAsSignedOut) {
    Create();
    struct Case {
        const char* what;
        uint32_t platform_state;
        uint32_t online_id_code;
        uint32_t state;
        size_t reports;
    };
    // Both failures cost one report, but they leave different states. The undefined sign-in state
    // 7 reads as 0, while a failed online id query leaves the user online with state 3.
    const Case cases[] = {
        {"a sign-in state the platform does not define", 7, 0, 0, 1},
        {"an online id query that fails", xapi::kSignedInOnline, 21, 3, 1},
    };
    for (const Case& c : cases) {
        xapi::UserSlotProfile profile;
        profile.online_id_code = c.online_id_code;
        xapi::SetUserSlotProfile(0, profile);
        xapi::SetSigninState(0, c.platform_state);
        ClearReports();
        // Called directly instead of through Notify, so only slot 0 is refreshed and the report
        // count belongs to this one record.
        RefreshUserRecord(guest(), Manager(), 0);
        EXPECT_EQ(GetUserState(guest(), 0), c.state) << c.what;
        EXPECT_EQ(Reported(), c.reports) << c.what;
    }
}

TEST_F(UserManagerTest, ThePrivilegeByteFollowsTheInfoFlagsAndThePrivilegeCheck) {
    Create();
    struct Case {
        uint32_t info_flags;
        uint32_t privilege_code;
        bool granted;
        uint8_t privilege;
        size_t reports;
    };
    // With bit 1 set, the failing code 21 is neither looked at nor reported. With only bit 0 set,
    // the check decides: code 0 passes on its answer, kErrorNotLoggedOn gives 0 quietly, and the
    // other error, 21, gives 0 with a report. With neither bit the byte is 0 even if the check
    // would grant it.
    const Case cases[] = {
        {2, 21, false, 1, 0},  // bit 1: granted without asking
        {1, 0, true, 1, 0},   {1, 0, false, 0, 0}, {1, xapi::kErrorNotLoggedOn, true, 0, 0},
        {1, 21, true, 0, 1},  {0, 0, true, 0, 0},
    };
    // Set once for all rows, so from the second row on the refresh finds an unchanged sign-in
    // state and must still update the privilege byte.
    xapi::SetSigninState(3, xapi::kSignedInLocally);
    for (const Case& c : cases) {
        xapi::UserSlotProfile profile;
        profile.info_flags = c.info_flags;
        profile.privilege_code = c.privilege_code;
        profile.privilege_granted = c.granted;
        xapi::SetUserSlotProfile(3, profile);
        ClearReports();
        RefreshUserRecord(guest(), Manager(), 3);
        EXPECT_EQ(GetUserRecord(guest(), 3)->privilege, c.privilege) << "flags " << c.info_flags;
        EXPECT_EQ(Reported(), c.reports) << "flags " << c.info_flags;
    }
}

TEST_F(UserManagerTest, StateHandlersKeepTheirPlaceAndRemovedOnesAreStillCalled) {
    // Create() is not used here because it would add RecordUserState, which the end of this test
    // needs as a handler the list has never held.
    CreateUserManager(guest());
    const uint32_t a = GuestAddressOf<&HandlerA>(), b = GuestAddressOf<&HandlerB>();
    using Calls = std::vector<std::pair<char, uint32_t>>;
    auto notify = [&] {
        g_calls.clear();
        NotifyUserStateChanged(guest(), Manager(), GetUserRecord(guest(), 0));
        return g_calls;
    };
    // The second argument picks the operation: 0 adds and 1 removes. A removal goes by the handler
    // alone: A is added with context 1 and removed with 0, and the calls after that still carry 1.
    AddUserStateHandler(guest(), 0, a, 1);
    AddUserStateHandler(guest(), 0, b, 2);
    AddUserStateHandler(guest(), 1, a, 0);
    EXPECT_EQ(Manager()->handlers.dirty, 1);
    EXPECT_EQ(notify(), (Calls{{'A', 1}, {'B', 2}}))
        << "a removed handler keeps its place and is still called";
    AddUserStateHandler(guest(), 1, a, 0);
    EXPECT_EQ(Reported(), 0u) << "removing a removed handler is not a fault";

    AddUserStateHandler(guest(), 0, a, 5);
    EXPECT_EQ(notify(), (Calls{{'A', 5}, {'B', 2}}))
        << "re-adding keeps the first place with the new context";
    // B was never removed, so this is reported, yet its new context takes effect: the next round
    // calls it with 6 instead of 2.
    AddUserStateHandler(guest(), 0, b, 6);
    EXPECT_EQ(Reported(), 1u) << "adding an active handler is reported";
    EXPECT_EQ(notify(), (Calls{{'A', 5}, {'B', 6}}));
    AddUserStateHandler(guest(), 1, GuestAddressOf<&RecordUserState>(), 0);
    EXPECT_EQ(Reported(), 2u) << "removing an unknown handler is reported";

    DestroyUserManager(guest());
    AddUserStateHandler(guest(), 1, a, 0);
    EXPECT_EQ(Reported(), 2u) << "a removal without a manager is ignored";
    AddUserStateHandler(guest(), 0, a, 0);
    EXPECT_EQ(Reported(), 3u) << "an addition without a manager is reported";
}

TEST_F(UserManagerTest, TheSigninScreenOpensOnceUntilTheSystemUiCloses) {
    Create();
    std::vector<std::pair<uint32_t, uint32_t>> opened;  // (panes, platform flags)
    // Captured by reference, so the test can later switch the platform's answer from 0, which
    // counts as opened, to a failure.
    uint32_t answer = 0;
    xapi::SetSigninUIHandler([&](uint32_t panes, uint32_t flags) {
        opened.emplace_back(panes, flags);
        return answer;
    });

    // The arguments reach the platform in the other order: (2, 1) arrives as panes 1 and flags 2,
    // and (1, 2) further down as panes 2 and flags 1.
    ShowSigninUI(guest(), 2, 1);
    EXPECT_EQ(IsSigninUIActive(guest()), 1);
    ShowSigninUI(guest(), 1, 2);
    EXPECT_EQ(opened, (std::vector<std::pair<uint32_t, uint32_t>>{{1, 2}})) << "not opened twice";

    // Showing the system UI leaves the mark set; only the hidden notice clears it.
    SystemUiShown(1);
    EXPECT_EQ(IsSigninUIActive(guest()), 1);
    SystemUiShown(0);
    EXPECT_EQ(IsSigninUIActive(guest()), 0);

    ShowSigninUI(guest(), 1, 2);
    EXPECT_EQ(opened.back(), std::make_pair(2u, 1u));
    // Clears the mark again. Otherwise the next ShowSigninUI would be dropped before it reached
    // the handler, and the failing answer would go untested.
    SystemUiShown(0);

    answer = 0x80070005;
    ShowSigninUI(guest(), 1, 1);
    EXPECT_EQ(IsSigninUIActive(guest()), 0) << "a screen that did not open leaves no mark";
    EXPECT_EQ(Reported(), 0u);
}

}  // namespace
