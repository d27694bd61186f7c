// The users' presence, the application's system event handler and the
// hand-over of the session's players to the statistics service.

#include "generated/default/app/app_system_events.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "generated/default/app/title_app.h"
#include "generated/default/app/title_app_data.h"
#include "generated/default/menus/front_end_flags.h"
#include "generated/default/online/leaderboard_service.h"
#include "generated/default/online/online_data.h"
#include "generated/default/online/online_manager.h"
#include "generated/default/online/online_session_base.h"
#include "generated/default/online/pointer_queue.h"
#include "generated/default/scenes/scenes_data.h"
#include "generated/default/sdk/xapi/xapi_session.h"
#include "generated/default/ui/ui_manager.h"
#include "generated/default/ui/ui_modes.h"
#include "generated/default/users/user_manager.h"
#include "tests/app/app_entry_fakes.h"
#include "tests/support/guest_fixture.h"

namespace {

using namespace title;
using app_test::CallLog;
using app_test::Note;
using Calls = std::vector<std::string>;

// Stands in for ShowTitleScene and leaves a line such as "show title" in the log, which the tests
// compare as text.
void EventsFakeShowScene(Guest&, uint32_t, uint32_t key) { Note("show " + app_test::WideKey(key)); }

// Stands in for ReadPlayerStats and spells its arguments out as one line. Two ids with one kind
// record give "read 11 22 kind 2 x1 flag 1".
uint32_t EventsFakeReadStats(Guest&, uint32_t, uint32_t count, uint32_t ids, uint32_t kind,
                             uint32_t kind_count, uint32_t flag) {
    std::string call = "read";
    // The ids lie in guest memory as consecutive 64-bit values, hence the stride of 8.
    for (uint32_t i = 0; i < count; ++i) call += " " + std::to_string(Load64(ids + 8 * i));
    call += " kind " + std::to_string(kind) + " x" + std::to_string(kind_count);
    // The flag argument is a guest address, read only when a kind record is passed.
    if (kind_count != 0) call += " flag " + std::to_string(Load32(flag));
    Note(call);
    return 1;
}

// Drives the real handlers against hand-filled user, online and session blocks. What they do is
// read back from two logs: the session service's calls for presence, and CallLog for the replaced
// functions.
class AppSystemEventsTest : public test::GuestFixture {
  protected:
    AppSystemEventsTest() {
        CallLog().clear();
        // The session service's log is not part of the guest objects built here, so it is cleared
        // on the way in and again in the destructor.
        xapi::ResetSessionService();
        ConstructTitleApp(guest(), kTitleApp);
        fakes_.Replace<&ShowTitleScene, &EventsFakeShowScene>();
        fakes_.Replace<&ReadPlayerStats, &EventsFakeReadStats>();
        users_ = GuestPtr<UserManager>(Alloc(sizeof(UserManager)));
        for (uint32_t i = 0; i < kUserSlotCount; ++i) {
            GuestPtr<UserRecord> record(Alloc(sizeof(UserRecord)));
            // Slot and controller number agree, so a test can use one index for both.
            record->controller = i;
            users_->records[i] = record;
        }
        // The code under test finds its managers through these globals, so the addresses must be
        // stored before any handler runs.
        Store32(user_manager_data::kCurrentManager, users_.address());
        online_ = GuestPtr<OnlineManager>(Alloc(sizeof(OnlineManager)));
        online_->vtable = online_data::kOnlineManagerVtable;
        Store32(online_data::kOnlineManagerInstance, online_.address());
        ui_ = GetUiManager(guest());
    }
    ~AppSystemEventsTest() override { xapi::ResetSessionService(); }

    void SignIn(std::initializer_list<uint32_t> users) {
        // Clears all slots first, so the list passed in is the complete set of signed-in users,
        // and an empty list signs everyone out.
        for (uint32_t i = 0; i < kUserSlotCount; ++i) users_->records[i]->state = 0;
        for (uint32_t user : users) users_->records[user]->state = 1;
    }
    // The presence each user was given, -1 for none; more than one call shows as -2.
    std::vector<int32_t> Presences() {
        std::vector<int32_t> out(kUserSlotCount, -1);
        for (const xapi::SessionCall& call : xapi::SessionCalls()) {
            // For this message the words are the user, the context and its value. Calls for other
            // messages or contexts are skipped.
            if (call.message != xapi::kMsgSetContext || call.words[1] != kPresenceContext) continue;
            int32_t& slot = out[call.words[0]];
            // The first call replaces -1 with the value. A second finds something other than -1
            // and leaves -2, which later calls keep.
            slot = slot == -1 ? int32_t(call.words[2]) : -2;
        }
        // Empties the log, so each result covers just the calls since the previous one.
        xapi::ResetSessionService();
        return out;
    }
    // Lays the id and its parameter out as two guest words, because the callback takes pointers to
    // big-endian values and not the values themselves.
    void Notify(uint32_t id, uint32_t parameter) {
        const uint32_t words = Alloc(8);
        Store32(words, id);
        Store32(words + 4, parameter);
        AppUiCallback(guest(), GuestPtr<be<uint32_t>>(words), GuestPtr<be<uint32_t>>(words + 4), 0);
    }
    // Allocates a new block each time, so members queued for an earlier case do not carry over.
    GuestPtr<OnlineSessionBase> GiveSession(uint8_t stats_only) {
        GuestPtr<OnlineSessionBase> session(Alloc(sizeof(OnlineSessionBase)));
        session->stats_only = stats_only;
        online_->session = session.address();
        return session;
    }
    void AddMember(GuestPtr<OnlineSessionBase> session, uint64_t xuid, uint8_t local, uint32_t user) {
        GuestPtr<SessionMember> member(Alloc(sizeof(SessionMember)));
        member->xuid = xuid;
        member->local = local;
        member->user_index = user;
        // Goes through the real queue, which holds the address of the member block.
        PushPointerQueue(guest(), session.At(&OnlineSessionBase::members), member.address());
    }
    void GiveStatsService() {
        const uint32_t service = Alloc(sizeof(LeaderboardService));
        // The vtable address is the first word of the block and is all that is filled in.
        Store32(service, online_data::kLeaderboardServiceVtable);
        online_->leaderboards = service;
    }

    app_test::EntryFakes fakes_;
    GuestPtr<UserManager> users_;
    GuestPtr<OnlineManager> online_;
    GuestPtr<UiManager> ui_;
};

TEST_F(AppSystemEventsTest, PresenceFollowsTheModeTheSidesAndTheOnlineState) {
    struct Case {
        const char* name;
        int32_t mode;
        // A side set to 99 matches no user, which leaves that side without a signed-in player.
        int32_t side0, side1;  // controller users of the two sides
        int32_t state;         // online
        uint8_t variant;       // UiManager +284
        std::vector<int32_t> presences;
    };
    // In a match, a user on one of the sides gets 2 offline, 3 offline with the variant, or 4
    // online, and a signed-in user on neither side gets 5. States 11 and -1 count as offline here,
    // and modes 3 and -1 set nothing.
    const Case cases[] = {
        {"front end", 0, 0, 1, 4, 1, {1, 1, -1, 1}},
        {"offline match", 1, 0, 99, 0, 0, {2, 5, -1, 5}},
        {"offline match, variant", 2, 99, 3, 0, 1, {5, 5, -1, 3}},
        {"online match", 1, 0, 1, 4, 1, {4, 4, -1, 5}},
        {"stats-only session", 1, 0, 1, 11, 0, {2, 2, -1, 5}},
        {"stats-only session, variant", 1, 0, 1, 11, 1, {3, 3, -1, 5}},
        {"negative online state", 1, 0, 1, -1, 0, {2, 2, -1, 5}},
        {"mode 3", 3, 0, 1, 0, 0, {-1, -1, -1, -1}},
        {"mode -1", -1, 0, 1, 0, 0, {-1, -1, -1, -1}},
    };
    // User 2 stays signed out, so the third column is -1 in all cases.
    SignIn({0, 1, 3});
    for (const Case& c : cases) {
        TheTitleApp()->mode = c.mode;
        ui_->controller[0] = c.side0;
        ui_->controller[1] = c.side1;
        ui_->versus_flag = c.variant;
        online_->state = uint32_t(c.state);
        RefreshUserSlots(guest(), TheTitleApp());
        EXPECT_EQ(Presences(), c.presences) << c.name;
    }
}

TEST_F(AppSystemEventsTest, TheModeFromTheUiIsStoredBeforeThePresenceIsSet) {
    SignIn({2});
    RefreshUserSlotsFromUi(guest(), TheTitleApp(), 1);
    EXPECT_EQ(int32_t(TheTitleApp()->mode), 1);
    // User 2 is on neither side, so the match value is 5. The old front-end mode would have given
    // 1.
    EXPECT_EQ(Presences(), (std::vector<int32_t>{-1, -1, 5, -1}));
    SignIn({});
    RefreshUserSlotsFromUi(guest(), TheTitleApp(), 0);
    EXPECT_EQ(Presences(), (std::vector<int32_t>{-1, -1, -1, -1})) << "nobody signed in, nobody set";
}

TEST_F(AppSystemEventsTest, ASigninChangeRefreshesThePresenceAndOtherNotificationsDoNothing) {
    SignIn({1});
    // An id without a presence refresh comes first, to show that the log stays empty without a
    // sign-in change.
    Notify(11, 0);
    EXPECT_EQ(Presences(), (std::vector<int32_t>{-1, -1, -1, -1}));
    Notify(kSigninChangedNotification, 0);
    EXPECT_EQ(Presences(), (std::vector<int32_t>{-1, 1, -1, -1}));
}

TEST_F(AppSystemEventsTest, ALostConnectionShowsTheTitleSceneOnlyFromTheFrontEnd) {
    struct Case {
        const char* name;
        int32_t mode;
        uint8_t allowed;  // UiManager +353
        uint8_t title_up;
        uint32_t parameter;
        bool shown;
    };
    // The first case meets all conditions, and each of the others changes a single field of it. A
    // failure therefore points at one condition.
    const Case cases[] = {
        {"lost in the front end", 0, 1, 0, 0, true},
        {"established", 0, 1, 0, kConnectionEstablished, false},
        {"lost in a match", 1, 1, 0, 0, false},
        {"not allowed", 0, 0, 0, 0, false},
        {"title scene already up", 0, 1, 1, 0, false},
    };
    for (const Case& c : cases) {
        CallLog().clear();
        TheTitleApp()->mode = c.mode;
        ui_->scene_flags_a[1] = c.allowed;
        Store8(scenes_data::kFrontEndHoldFlag, c.title_up);
        Notify(kConnectionChangedNotification, c.parameter);
        EXPECT_EQ(CallLog(), c.shown ? Calls{"show title"} : Calls{}) << c.name;
    }
    // The last case leaves the flag set, so it is put back.
    Store8(scenes_data::kFrontEndHoldFlag, 0);
}

TEST_F(AppSystemEventsTest, SessionMembersGoToTheStatisticsServiceByTheirIds) {
    struct Case {
        const char* name;
        uint8_t ranked;
        uint8_t stats_only;
        int32_t user;
        Calls reads;
    };
    // Both members have user index 1, so in the unranked case the local mark picks 22 over 11.
    // User 3 matches nobody, yet a read with id 0 is still made. The stats-only case is ranked
    // too, and passes no kind record at all.
    const Case cases[] = {
        {"unranked: the local member", 0, 0, 1, {"read 22 kind 1 x1 flag 1"}},
        {"unranked: no such member sends 0", 0, 0, 3, {"read 0 kind 1 x1 flag 1"}},
        {"ranked: every member", 1, 0, 1, {"read 11 22 kind 2 x1 flag 1"}},
        {"stats only: no kind record", 1, 1, 1, {"read 11 22 kind 0 x0"}},
    };
    GiveStatsService();
    for (const Case& c : cases) {
        CallLog().clear();
        GuestPtr<OnlineSessionBase> session = GiveSession(c.stats_only);
        AddMember(session, 11, 0, 1);
        AddMember(session, 22, 1, 1);
        online_->ranked = c.ranked;
        online_->user_index = c.user;
        // Taken after the session and its members are allocated, so a difference can come only
        // from the hand-over itself.
        const uint32_t before = heap().bytes_in_use();
        CollectSessionMembers(guest());
        EXPECT_EQ(CallLog(), c.reads) << c.name;
        EXPECT_EQ(heap().bytes_in_use(), before) << c.name << ": the id and kind blocks are freed";
    }
}

// Each half removes one of the two requirements while the other is present, so neither check can
// hide behind the other.
TEST_F(AppSystemEventsTest, WithoutASessionOrAStatisticsServiceNothingIsHandedOver) {
    GiveSession(0);
    CollectSessionMembers(guest());
    EXPECT_TRUE(CallLog().empty()) << "no statistics service";
    GiveStatsService();
    // The service is in place now; dropping the session is what must stop the hand-over.
    online_->session = 0;
    CollectSessionMembers(guest());
    EXPECT_TRUE(CallLog().empty()) << "no session";
}

}  // namespace
