// Serving the application requests by kind: the handler lists, the scenes the
// front end is sent to, the platform actions, and the scenes the flow and
// message requests open in the UI framework.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generated/default/app/achievements.h"
#include "generated/default/app/app_requests.h"
#include "generated/default/app/app_requests_data.h"
#include "generated/default/app/title_app.h"
#include "generated/default/match/match_record.h"
#include "generated/default/online/online_data.h"
#include "generated/default/online/online_manager.h"
#include "generated/default/online/online_session_base.h"
#include "generated/default/online/pointer_queue.h"
#include "generated/default/sdk/xapi/xapi_config.h"
#include "generated/default/sdk/xapi/xapi_users.h"
#include "generated/default/snapshots/play_state.h"
#include "generated/default/ui/ui_system.h"
#include "generated/default/ui/side_rosters.h"
#include "generated/default/ui/ui_manager.h"
#include "generated/default/ui/ui_modes.h"
#include "generated/default/ui/ui_scene_files.h"
#include "generated/default/ui/ui_tree_walks.h"
#include "generated/default/users/user_manager.h"
#include "tests/app/app_entry_fakes.h"
#include "tests/support/scene_kit.h"

namespace {

using namespace title;
using app_test::CallLog;
using app_test::Note;
using HandledCalls = std::vector<std::string>;

// Leaves out the object argument and logs the scene key as narrow text, so a test can compare
// whole calls as strings.
void RequestsFakeShow(Guest&, uint32_t, uint32_t key) { Note("show " + app_test::WideKey(key)); }
void RequestsFakeFont(Guest&, uint32_t slot) { Note("font " + std::to_string(slot)); }
void RequestsFakeTreeB(Guest&, uint8_t user) { Note("treeB " + std::to_string(user)); }
void RequestsFakeTreeC(Guest&, uint8_t user) { Note("treeC " + std::to_string(user)); }
// The user is logged as a signed number, so a missing user would read as -1.
void RequestsFakeModeSetup(Guest&, uint32_t, uint32_t mode, uint32_t user) {
    Note("mode setup " + std::to_string(mode) + " " + std::to_string(int32_t(user)));
}
void RequestsFakeAward(Guest&, int32_t user, int32_t achievement) {
    Note("award " + std::to_string(user) + " " + std::to_string(achievement));
}
void RequestsFakeProbe(Guest&, OnlineManagerPtr) { Note("probe"); }
void RequestsFakeCopyRecords(Guest&, GuestPtr<UiManager>) { Note("copy records"); }
// The scene opener, run for real, keeping the creation data it was given.
uint32_t g_last_init = 0;
// Keeps the guest address of the record and passes the call on, so the scene really opens and the
// test can read the record afterwards.
uint32_t RequestsRecordingOpen(Guest& g, uint32_t name, uint32_t out, uint32_t init) {
    g_last_init = init;
    return BuildResourcePathAndOpen(g, name, out, init);
}

// The context is logged with the arguments. Each list is registered with its own number, which
// shows that a handler got the context it was added with.
void ListZero(Guest&, uint32_t from, uint32_t to, uint32_t context) {
    Note("list0 " + std::to_string(from) + " " + std::to_string(to) + " " + std::to_string(context));
}
// The handlers are registered by guest address, so this host function needs an entry that
// GuestAddressOf can find.
TITLE_FUNCTION_SYNTHETIC(ListZero);
// Byte 52 of a member is its local flag and byte 53 its host flag, the same two bytes that the
// fixture's Member writes.
void ListOne(Guest&, uint32_t member, uint32_t context) {
    Note("list1 " + std::to_string(Load8(member + 52)) + " " + std::to_string(context));
}
TITLE_FUNCTION_SYNTHETIC(ListOne);
void ListTwo(Guest&, uint32_t member, uint32_t context) {
    Note("list2 " + std::to_string(Load8(member + 53)) + " " + std::to_string(context));
}
TITLE_FUNCTION_SYNTHETIC(ListTwo);
// Besides the member's host flag this list gets a word of its own from the request, logged between
// the member and the context.
void ListThree(Guest&, uint32_t member, uint32_t flag, uint32_t context) {
    Note("list3 " + std::to_string(Load8(member + 53)) + " " + std::to_string(flag) + " " +
         std::to_string(context));
}
TITLE_FUNCTION_SYNTHETIC(ListThree);

// Builds a title app with an online manager, user records and one handler per list, and replaces
// the callees with recorders. A test posts requests, calls Serve and compares the recorded calls
// in order.
class AppRequestHandling : public test::SceneKit {
  protected:
    AppRequestHandling() {
        // The log is a static shared by all tests, so entries from an earlier one are dropped
        // first.
        CallLog().clear();
        ConstructTitleApp(guest(), kTitleApp);
        fakes_.Replace<&ShowTitleScene, &RequestsFakeShow>();
        fakes_.Replace<&ResetUiLayer, &RequestsFakeFont>();
        fakes_.Replace<&WalkUiTreeB, &RequestsFakeTreeB>();
        fakes_.Replace<&WalkUiTreeC, &RequestsFakeTreeC>();
        fakes_.Replace<&SelectUiModeSetup, &RequestsFakeModeSetup>();
        fakes_.Replace<&QueueUserAchievement, &RequestsFakeAward>();
        fakes_.Replace<&ProbeSearchResults, &RequestsFakeProbe>();
        fakes_.Replace<&CopyTwoSelectedRecords, &RequestsFakeCopyRecords>();
        online_ = GuestPtr<OnlineManager>(Alloc(sizeof(OnlineManager)));
        online_->vtable = online_data::kOnlineManagerVtable;
        // The code under test finds the online manager and the user manager through these globals,
        // so both must be stored before any request is served.
        Store32(online_data::kOnlineManagerInstance, online_.address());
        users_ = GuestPtr<UserManager>(Alloc(sizeof(UserManager)));
        for (uint32_t i = 0; i < kUserSlotCount; ++i)
            users_->records[i] = GuestPtr<UserRecord>(Alloc(sizeof(UserRecord)));
        Store32(user_manager_data::kCurrentManager, users_.address());
        ui_ = GetUiManager(guest());
        // The contexts 10 to 13 tell the four lists apart in the log.
        AddAppHandler0(guest(), app(), GuestAddressOf<&ListZero>(), 10);
        AddAppHandler1(guest(), app(), GuestAddressOf<&ListOne>(), 11);
        AddAppHandler2(guest(), app(), GuestAddressOf<&ListTwo>(), 12);
        AddAppHandler3(guest(), app(), GuestAddressOf<&ListThree>(), 13);
    }
    ~AppRequestHandling() override {
        // Sign-in state and user profiles are kept outside the fixture and would carry over into
        // the next test.
        xapi::ResetUserSlots();
        for (uint32_t u = 0; u < 4; ++u) xapi::SetSigninState(u, 0);
        DestroyTitleApp(guest(), kTitleApp);
    }

    TitleAppPtr app() { return TheTitleApp(); }
    // Empties the log first, so the result holds only the calls made while the waiting requests
    // are served. It returns a copy that later calls do not change.
    HandledCalls Serve() {
        CallLog().clear();
        ProcessAppRequests(guest(), app());
        return CallLog();
    }
    // A session whose members are (local, host) pairs.
    void GiveSession(const std::vector<std::pair<uint8_t, uint8_t>>& members) {
        GuestPtr<OnlineSessionBase> session(Alloc(sizeof(OnlineSessionBase)));
        for (auto [local, host] : members) {
            GuestPtr<SessionMember> member(Alloc(sizeof(SessionMember)));
            member->local = local;
            member->is_host = host;
            // The members are queued in the order given, and the scenes expected for a match end
            // follow that order.
            PushPointerQueue(guest(), session.At(&OnlineSessionBase::members), member.address());
        }
        online_->session = session.address();
    }
    // Sets both the match and the running mode. The match gets a play state of its own, so code
    // that looks into a running match finds one.
    void GiveRunningMatch() {
        GuestPtr<Match> match(Alloc(sizeof(Match)));
        match->play_state = Alloc(sizeof(PlayState));
        app()->match = match.address();
        app()->mode = kAppMatchRunning;
    }
    // Makes a single member outside any session, for the requests that carry a member themselves.
    uint32_t Member(uint8_t local, uint8_t host) {
        const uint32_t block = Alloc(sizeof(SessionMember));
        Store8(block + 52, local);
        Store8(block + 53, host);
        return block;
    }
    std::string Scene(uint32_t key) { return "show " + app_test::WideKey(key); }

    app_test::EntryFakes fakes_;
    GuestPtr<OnlineManager> online_;
    GuestPtr<UserManager> users_;
    GuestPtr<UiManager> ui_;
};

using namespace app_requests_data;

TEST_F(AppRequestHandling, FlowTransitionsCallListZeroAndActOnTheirPairs) {
    struct Case {
        const char* name;
        uint32_t from, to;
        bool running_match;
        std::vector<std::pair<uint8_t, uint8_t>> members;  // none: no session
        bool session;
        HandledCalls calls;
        // The expected value of request_bytes[0] after serving. In these cases it is set by the
        // pair 6 to 7, with or without a session, and by no other pair.
        uint8_t begin_match;
    };
    const Case cases[] = {
        {"match start, three members",
         6,
         7,
         false,
         {{1, 1}, {0, 0}, {0, 0}},
         true,
         {"list0 6 7 10", "font 3", Scene(kGuestMemberScene)},
         1},
        {"match start, a pair", 6, 7, false, {{1, 1}, {0, 0}}, true, {"list0 6 7 10"}, 1},
        {"match start, no session", 6, 7, false, {}, false, {"list0 6 7 10"}, 1},
        {"match end in the front end", 8, 9, false, {{1, 0}, {0, 1}}, true, {"list0 8 9 10"}, 0},
        {"match end in a match",
         8,
         9,
         true,
         {{1, 0}, {0, 1}, {0, 0}},
         true,
         {Scene(kHostMemberScene), Scene(kGuestMemberScene), "list0 8 9 10"},
         0},
        {"other pair", 2, 5, true, {{0, 1}}, true, {"list0 2 5 10"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one app and one online manager, so session, mode and byte are put back
        // before each case. Otherwise the session of one case would reach the next.
        online_->session = 0;
        app()->mode = kAppFrontEnd;
        app()->request_bytes[0] = 0;
        if (c.session) GiveSession(c.members);
        if (c.running_match) GiveRunningMatch();
        // Posting only queues the pair; nothing is logged until Serve runs.
        PostAppRequest0(guest(), app(), c.from, c.to);
        EXPECT_EQ(Serve(), c.calls);
        EXPECT_EQ(app()->request_bytes[0], c.begin_match);
    }
}

TEST_F(AppRequestHandling, MemberRequestsReachTheirListsWithTheCopy) {
    // The three requests are posted in the order list 1, list 3, list 2, and the log must show the
    // same order. The 5 is the extra word that goes through to the third list.
    PostAppRequest2(guest(), app(), Member(1, 0));
    PostAppRequest4(guest(), app(), Member(0, 1), 5);
    PostAppRequest3(guest(), app(), Member(0, 1));
    EXPECT_EQ(Serve(), (HandledCalls{"list1 1 11", "list3 1 5 13", "list2 1 12"}));
}

TEST_F(AppRequestHandling, ALeavingMemberShowsItsSceneOnlyOnlineAwayFromTheRootScene) {
    struct Case {
        const char* name;
        uint8_t online, local, host;
        uint32_t state;
        bool on_root;
        HandledCalls calls;
    };
    // The list is called in every case. The scene needs the online flag, a member who is not local
    // and a current scene other than the root. A host then gets its scene even in state 3, while
    // another member gets one in states 4 and 7 but not in 3.
    const Case cases[] = {
        {"host", 1, 0, 1, 3, false, {"list2 1 12", Scene(kHostMemberScene)}},
        {"member while playing", 1, 0, 0, 7, false, {"list2 0 12", Scene(kGuestMemberScene)}},
        {"member while ready", 1, 0, 0, 4, false, {"list2 0 12", Scene(kGuestMemberScene)}},
        {"member in the lobby", 1, 0, 0, 3, false, {"list2 0 12"}},
        {"offline", 0, 0, 1, 7, false, {"list2 1 12"}},
        {"a local member", 1, 1, 1, 7, false, {"list2 1 12"}},
        {"on the root scene", 1, 0, 1, 7, true, {"list2 1 12"}},
    };
    WriteScene("root.scn", "Scene root\n");
    const uint32_t root = Open("root.scn");
    ASSERT_NE(root, 0u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        online_->online = c.online;
        online_->state = c.state;
        // The root handle stays registered in every case; only the current scene changes, so the
        // last case differs from the first ones by where the user is.
        ui_->scene_handles[0] = root;
        SetCurrentSceneHandle(guest(), c.on_root ? root : 0);
        PostAppRequest3(guest(), app(), Member(c.local, c.host));
        EXPECT_EQ(Serve(), c.calls);
    }
}

TEST_F(AppRequestHandling, SceneRequestsShowTheirSceneAndOutOfRangeIndexesNothing) {
    // Index 5 is the last valid one and 6 the first past the table. -1 becomes a very large number
    // in the unsigned argument and must be refused like 100.
    for (int32_t index : {0, 5, 2, 6, -1, 100}) PostAppRequest8(guest(), app(), uint32_t(index));
    EXPECT_EQ(Serve(),
              (HandledCalls{Scene(kSceneByIndex[0]), Scene(kSceneByIndex[5]), Scene(kSceneByIndex[2])}));
}

TEST_F(AppRequestHandling, ALostConnectionShowsTheSignedOutOrTheTitleScene) {
    // User 2's record has not been given a state yet, which counts as signed out. With state 1 the
    // same request leads to the title scene.
    online_->user_index = 2;
    PostAppRequest7(guest(), app());
    EXPECT_EQ(Serve(), (HandledCalls{Scene(kSignedOutScene)}));
    users_->records[2]->state = 1;
    PostAppRequest7(guest(), app());
    EXPECT_EQ(Serve(), (HandledCalls{"show title"}));
    // -1 means that no user is chosen, so there is no record to look at and the signed-out scene
    // is shown, although user 2 still has state 1.
    online_->user_index = -1;
    PostAppRequest7(guest(), app());
    EXPECT_EQ(Serve(), (HandledCalls{Scene(kSignedOutScene)}));
}

TEST_F(AppRequestHandling, TheChosenLocalUserIsWatchedAndTheOthersTreesWalked) {
    online_->user_index = 2;
    app()->mode = kAppMatchGated;
    PostAppRequest5(guest(), app());
    // The C tree is walked for all four users and the B tree for everyone except the chosen user
    // 2. The mode setup comes last.
    EXPECT_EQ(Serve(), (HandledCalls{"treeC 0", "treeC 1", "treeC 2", "treeC 3", "treeB 0", "treeB 1",
                                     "treeB 3", "mode setup 2 2"}));
    EXPECT_EQ(int32_t(ui_->controller[0]), 2);
}

TEST_F(AppRequestHandling, ARankAwardsTheLocalUserWithThatOnlineIdAndNobodyElse) {
    // Only users 1 and 3 are signed in, with the ids 0x5001 and 0x5003. The id 0x5002 therefore
    // belongs to nobody here.
    for (uint32_t u : {1u, 3u}) {
        xapi::SetSigninState(u, 1);
        xapi::UserSlotProfile profile;
        profile.online_id = 0x5000 + u;
        xapi::SetUserSlotProfile(u, profile);
    }
    struct Case {
        const char* name;
        uint64_t id;
        int32_t count;
        uint32_t flag;
        uint64_t value;
        HandledCalls calls;
    };
    const Case cases[] = {
        {"user 3", 0x5003, 3, 1, 1, {"award 3 12"}},
        {"user 1, a high value", 0x5001, 7, 1, 0x100000000, {"award 1 12"}},
        {"no local user has the id", 0x5002, 3, 1, 1, {}},
        {"count below 3", 0x5003, 2, 1, 1, {}},
        {"flag not 1", 0x5003, 3, 2, 1, {}},
        {"value 0", 0x5003, 3, 1, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PostAppRequest6(guest(), app(), c.id, uint32_t(c.count), c.flag, c.value);
        EXPECT_EQ(Serve(), c.calls);
    }
}

TEST_F(AppRequestHandling, AnOnlineRequestProbesTheSearchResults) {
    // The word 1 leads to the search results. The same request with 0 opens the message scene, as
    // the last test shows.
    PostAppRequest1(guest(), app(), 1);
    EXPECT_EQ(Serve(), (HandledCalls{"probe"}));
}

TEST_F(AppRequestHandling, TheSelectionTransitionOpensAndAttachesItsScene) {
    WriteScene("selection.scn", "Scene selection\n");
    WriteScene("parent.scn", "Scene parent\n");
    const uint32_t parent = Open("parent.scn");
    ASSERT_NE(parent, 0u);
    Show(parent);
    // The new scene is opened forward from the scene in handle 6, so that one has to be open and
    // shown beforehand.
    ui_->scene_handles[6] = parent;
    // Drops what showing the parent may have logged, so the navigation below comes from serving
    // the request.
    xui::ClearLogs();
    PostAppRequest0(guest(), app(), 3, 4);
    EXPECT_EQ(Serve(), (HandledCalls{"list0 3 4 10", "copy records"}));
    // The transition stores the opened scene in handle 16.
    const uint32_t scene = ui_->scene_handles[16];
    ASSERT_NE(scene, 0u);
    EXPECT_EQ(xui::NavigationLog(), (std::vector<std::string>{"forward parent selection user 255"}));
    EXPECT_TRUE(State(scene).shown);
}

// The localized message is data: copied as it stands, cut to 150 characters,
// into the record the message scene opens with.
TEST_F(AppRequestHandling, TheMessageRequestCopiesTheLocalizedTextIntoTheScene) {
    WriteScene("message.scn", "Scene message\n");
    // 304 characters, far over the limit. The leading percent signs would be changed or lost if
    // the text were used as a format.
    const std::string text = "%s%n" + std::string(300, 'x');
    WriteStringTable({{"APP_MESSAGE", text}});
    WriteScene("parent.scn", "Scene parent\n");
    fakes_.Replace<&BuildResourcePathAndOpen, &RequestsRecordingOpen>();
    g_last_init = 0;
    const uint32_t parent = Open("parent.scn");
    ASSERT_NE(parent, 0u);
    Show(parent);
    // The message may open over the scene in handle 3. The other scene opened below is in none of
    // the handles set here, so the first request must open nothing.
    ui_->scene_handles[3] = parent;

    WriteScene("other.scn", "Scene other\n");
    const uint32_t other = Open("other.scn");
    const uint32_t before = ui_->scene_handles[4];
    // Cleared again after the scenes are opened, so a nonzero value afterwards can come only from
    // a served request.
    g_last_init = 0;
    SetCurrentSceneHandle(guest(), other);
    PostAppRequest1(guest(), app(), 0);
    EXPECT_TRUE(Serve().empty());
    EXPECT_EQ(uint32_t(ui_->scene_handles[4]), before) << "not over a scene that takes no messages";
    EXPECT_EQ(g_last_init, 0u);

    // The same request again, now with a current scene that accepts messages.
    SetCurrentSceneHandle(guest(), parent);
    xui::ClearLogs();
    PostAppRequest1(guest(), app(), 0);
    Serve();
    const uint32_t scene = ui_->scene_handles[4];
    ASSERT_NE(scene, 0u);
    EXPECT_EQ(xui::NavigationLog(), (std::vector<std::string>{"forward parent message user 255"}));
    EXPECT_TRUE(State(scene).shown);
    const uint32_t record = g_last_init;
    ASSERT_NE(record, 0u);
    // Of the 150 characters one is the terminator, so 149 remain: the four leading ones and 145
    // times x.
    EXPECT_EQ(app_test::WideKey(record), text.substr(0, 149));
    // 150 wide characters of two bytes fill 300 bytes, so this word directly follows the text.
    // Reading 9 there also shows that the long message did not run over it.
    EXPECT_EQ(Load32(record + 300), 9u);
}

}  // namespace
