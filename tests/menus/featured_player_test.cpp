// The featured player scene: the player and figures it shows for either
// side, the way it continues offline (with the not-signed-in notice in
// schedule mode) and online, and the pause menu's hold byte.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "generated/default/app/app_system_events.h"
#include "generated/default/app/front_end_data.h"
#include "generated/default/app/roster_team.h"
#include "generated/default/menus/front_end_flags.h"
#include "generated/default/menus/menu_scene08.h"
#include "generated/default/menus/menu_scene26.h"
#include "generated/default/online/online_manager.h"
#include "generated/default/scenes/scene_helpers.h"
#include "generated/default/scenes/ui_manager_fields.h"
#include "generated/default/sdk/xapi/xapi_config.h"
#include "generated/default/sdk/xui/xui_framework.h"
#include "generated/default/sdk/xui/xui_types.h"
#include "generated/default/ui/ui_manager.h"
#include "runtime/cpu/function_table.h"
#include "runtime/memory/guest_text.h"
#include "runtime/text/utf.h"
#include "tests/support/scene_kit.h"

namespace {

using namespace title;

// Each id is used twice by the fixture's constructor, as an index into kNameIdTexts for the short
// name and into kGroupRecordTable for the team record, so a new value must be valid for both
// tables.
constexpr uint32_t kSideATeamId = 0;   // its short name is the first name id
constexpr uint32_t kSideBTeamId = 12;  // ... the thirteenth
constexpr uint32_t kActiveUser = 1;

// Global because the replacement function has no fixture to reach. It outlives a single test, so
// the constructor empties it.
std::vector<uint32_t> g_featured_refreshes;
// Takes the place of RefreshUserSlotsFromUi and keeps only the mode, so a test can count the
// refreshes while the real one does not run.
void FeaturedRefresh(Guest&, uint32_t, uint32_t mode) { g_featured_refreshes.push_back(mode); }

// Stores the characters alone, without a terminator or a length check. The field must have room
// for the text, and whatever ends the text must already be there.
void WriteWide(be<uint16_t>* to, const std::u16string& text) {
    for (size_t c = 0; c < text.size(); ++c) to[c] = text[c];
}

// The constructor builds the guest data the scene reads: two teams in the record table, one side
// record for each side, the slot and the three figures. A test adjusts the manager, calls
// OpenFeatured, then drives the scene with PressContinue or Send and reads the result from element
// states and scene handles. Online state, sign-in state and function overrides reach beyond one
// test, so the destructor puts them back.
class FeaturedPlayerTest : public test::SceneKit {
  protected:
    FeaturedPlayerTest() {
        g_featured_refreshes.clear();
        // Read before a test can call SetSigninState, so that the destructor restores the state
        // found here.
        saved_signin_ = xapi::GetSigninState(kActiveUser);
        Replace(GuestAddressOf<&RefreshUserSlotsFromUi>(), &TranslatedEntry<&FeaturedRefresh>);
        std::string file = "MenuScene26 featured rect=0,0,640,480\n";
        for (const char* id : {"TeamCode", "TeamCodeShadow", "TeamCodeSmall", "Picture"})
            file += std::string("  Text ") + id + " rect=0,0,50,20\n";
        for (const char* id : {"FirstName", "LastName", "Figure1", "Figure2", "Figure3"})
            file += std::string("  RangeControl ") + id + " rect=0,30,50,20\n";
        file += "  Button Continue rect=0,100,100,40\n";
        // The exit and exit_end frames, 0 and 5, are the numbers the online test expects in the
        // timeline log.
        file += "  Element Exit rect=0,200,20,20 timeline=10 frames=exit:0,exit_end:5\n";
        WriteScene("featured.scn", file);
        WriteScene(SceneText::kMessageSceneFile,
                   "MenuScene08 msg\n"
                   "  RangeControl MessageText rect=0,0,300,40\n"
                   "  Button ButtonA rect=0,50,100,40\n"
                   "  Button ButtonB rect=120,50,100,40\n"
                   "  Element Busy rect=0,100,20,20\n");
        WriteScene(SceneText::kContinueSceneFile, "Scene continue\n  Button go rect=0,0,10,10\n");
        WriteScene("pause.scn", "MenuScene02 pause\n");
        WriteScene("base.scn", "Scene base\n");
        // The percent sign is deliberate bait: in \"100% of\" the characters \"% o\" form a printf
        // conversion, so the text would come out changed if it were ever used as a format.
        WriteStringTable({{"NOT_SIGNED_IN", "Sign in to keep 100% of your record"}});

        // Each side gets two records with the same short name: a table team that holds the
        // players, and a side record without any. A player's name can therefore appear only if the
        // scene gets from the side record to the table team.
        for (uint32_t id : {kSideATeamId, kSideBTeamId}) {
            const std::u16string code = tern::memory::ReadGuestWide(front_end_data::kNameIdTexts[id], 3);
            auto team = New<RosterTeam>();
            team->id = int32_t(id);
            WriteWide(team->short_name, code);
            for (uint32_t i = 0; i < kTeamPlayerCount; ++i) {
                auto player = New<RosterPlayer>();
                // Names carry the team code and the player's index, so an expected text such as
                // code + \"First3\" pins down both the team and the place within it.
                WriteWide(player->first_name, code + u"First" + char16_t(u'0' + i));
                WriteWide(player->last_name, code + u"Last" + char16_t(u'0' + i));
                team->players[i] = player.address();
            }
            Store32(kGroupRecordTable + 4 * id, team.address());
            // The side records are the manager's own copies: the short name finds the table entry.
            auto side = New<RosterTeam>();
            WriteWide(side->short_name, code);
            // 31 is neither 0 nor 12, so taking the side record's own id as the table index would
            // not lead to the team with the players.
            side->id = 31;
            SideTeamRecord(*GetUiManager(guest()), id == kSideATeamId ? 0 : 1) = side.address();
            // The loop visits side A first, which makes codes_[0] side A's code and codes_[1] side
            // B's; the test cases index it that way.
            codes_.push_back(tern::text::Utf16ToUtf8(code));
        }
        manager_ = GetUiManager(guest());
        ActiveUserIndex(*manager_) = int32_t(kActiveUser);
        // Slot 13 is side B's player 3. Tests that leave the slot alone and choose side B rely on
        // it.
        FeaturedPlayerSlot(*manager_) = 13;
        // Three different figures, so that two controls showing each other's number would be
        // noticed.
        FeaturedFigure(*manager_, 0) = 21;
        FeaturedFigure(*manager_, 1) = 7;
        FeaturedFigure(*manager_, 2) = 3;
        GetOnlineManager(guest());  // made before the reports count
        base_ = Open("base.scn");
        Show(base_);
        // Drops whatever the setup reported, so ReportCount in a test covers only what the test
        // itself caused.
        ClearReports();
    }
    ~FeaturedPlayerTest() override {
        xapi::SetSigninState(kActiveUser, saved_signin_);
        // The online test sets this state to 1; left so, the offline tests that run after it would
        // open the scene as online.
        OnlineManagerPtr(GetOnlineManager(guest()))->state = 0;
        // Undone in reverse order, so an address replaced twice ends with the function it had at
        // first, not with the first replacement.
        for (auto it = replaced_.rbegin(); it != replaced_.rend(); ++it)
            tern::runtime::OverrideFunction(it->first, it->second);
    }
    // OverrideFunction hands back the function that was in place; it is kept with its address for
    // the destructor.
    void Replace(uint32_t address, PPCFunc* fake) {
        replaced_.emplace_back(address, tern::runtime::OverrideFunction(address, fake));
    }

    // Opened with the record bytes {kept, side_a}, or with no record.
    GuestPtr<MenuScene26Object> OpenFeatured(uint8_t kept, uint8_t side_a, bool with_record = true) {
        // Stays 0 without a record, which is how the scene gets a null record address.
        uint32_t record = 0;
        if (with_record) {
            record = Alloc(2);
            Store8(record, kept);
            Store8(record + 1, side_a);
        }
        // Each opening overwrites scene_, so TextOf and PressContinue act on the latest featured
        // scene, not on an earlier one.
        scene_ = Open("featured.scn", record);
        EXPECT_NE(scene_, 0u);
        // Cleared after opening, so the timeline log holds only what the test triggers.
        xui::ClearLogs();
        return GuestPtr<MenuScene26Object>(ObjectOf(scene_));
    }
    std::string TextOf(const char* id) { return State(Element(scene_, id)).text; }
    uint32_t ContinueScene() { return SceneHandle(guest(), SceneHandleName::kContinue); }
    uint32_t MessageScene() { return SceneHandle(guest(), SceneHandleName::kMessage); }
    // Returns the message's handled word. A press can be handled and still open nothing, so tests
    // check the scene handles as well.
    uint32_t PressContinue() {
        uint32_t handled = 0;
        Press(scene_, Element(scene_, "Continue"), 0, &handled);
        return handled;
    }

    GuestPtr<UiManager> manager_;
    std::vector<std::string> codes_;  // side A's, side B's
    uint32_t saved_signin_ = 0;
    uint32_t base_ = 0;
    uint32_t scene_ = 0;
    std::vector<std::pair<uint32_t, PPCFunc*>> replaced_;
};

TEST_F(FeaturedPlayerTest, ThePlayerOfTheSlotIsShownFromTheChosenSidesTeam) {
    struct Case {
        const char* what;
        uint8_t side_a;
        uint32_t slot;
        size_t team;        // 0 side A, 1 side B
        const char* first;  // null: no player shown
    } cases[] = {
        {"side B, slot 13", 0, 13, 1, "First3"},
        {"side A, slot 4", 1, 4, 0, "First4"},
        {"side B with a side A slot", 0, 4, 1, nullptr},
        {"side A with a side B slot", 1, 13, 0, nullptr},
    };
    // The slot must belong to the chosen side. Slot 13 on side B gives player 3 and slot 4 on side
    // A gives player 4; a slot of the other side leaves both names empty, while the team code and
    // the figures are still shown.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FeaturedPlayerSlot(*manager_) = c.slot;
        GuestPtr<MenuScene26Object> featured = OpenFeatured(9, c.side_a);
        EXPECT_EQ(featured->record_byte, 9);
        const std::string code = codes_[c.team];
        for (const char* id : {"TeamCode", "TeamCodeShadow", "TeamCodeSmall"})
            EXPECT_EQ(TextOf(id), code) << id;
        EXPECT_EQ(TextOf("FirstName"), c.first ? code + c.first : "");
        // Index 5 of \"First3\" is the digit, so the last name expected beside it is the code
        // followed by \"Last3\".
        EXPECT_EQ(TextOf("LastName"), c.first ? code + "Last" + std::string(1, c.first[5]) : "");
        EXPECT_EQ(TextOf("Figure1"), "21");
        EXPECT_EQ(TextOf("Figure2"), "7");
        EXPECT_EQ(TextOf("Figure3"), "3");
    }
    // Four elements of value 2: each of the four openings refreshes once, with mode 2. A slot of
    // the other side raises no report either.
    EXPECT_EQ(g_featured_refreshes, std::vector<uint32_t>(4, 2));
    EXPECT_EQ(ReportCount(), 0u);
}

// A zero second byte means side B, so slot 13 still shows that team's player 3, just as a record
// of two zero bytes would.
TEST_F(FeaturedPlayerTest, ANullRecordIsReportedAndTakenAsZeroBytes) {
    GuestPtr<MenuScene26Object> featured = OpenFeatured(0, 0, false);
    EXPECT_EQ(ReportCount(), 1u);
    EXPECT_EQ(featured->record_byte, 0);
    EXPECT_EQ(TextOf("FirstName"), codes_[1] + "First3");
}

TEST_F(FeaturedPlayerTest, OfflineContinueOpensTheContinueSceneUnlessAScheduleUserMustSignIn) {
    struct Case {
        const char* what;
        uint8_t schedule;
        uint32_t signin;
        bool message;
    } cases[] = {
        {"not schedule mode", 0, xapi::kSignedInLocally, false},
        {"schedule mode, signed in online", 1, xapi::kSignedInOnline, false},
        {"schedule mode, signed in locally", 1, xapi::kSignedInLocally, true},
        {"schedule mode, not signed in", 1, xapi::kNotSignedIn, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both handle words are zeroed for each case; otherwise a scene opened by an earlier case
        // would pass for one opened by this press.
        Store32(SceneHandleWord(guest(), SceneHandleName::kContinue), 0);
        Store32(SceneHandleWord(guest(), SceneHandleName::kMessage), 0);
        ScheduleModeFlag(*manager_) = c.schedule;
        xapi::SetSigninState(kActiveUser, c.signin);
        GuestPtr<MenuScene26Object> featured = OpenFeatured(0, 0);
        EXPECT_EQ(PressContinue(), 1u);
        // Exactly one of the two scenes opens. In schedule mode a local sign-in is not enough, so
        // that case gets the notice like the signed-out one.
        EXPECT_EQ(ContinueScene() != 0, !c.message);
        EXPECT_EQ(MessageScene() != 0, c.message);
        EXPECT_EQ(featured->awaiting_message, c.message ? 1 : 0);
        if (c.message) {
            EXPECT_EQ(GetFrontEndGlobalWord(guest()), uint32_t(kMessageSecondContinues));
            // The localized text is shown as it stands, never used as a format.
            EXPECT_EQ(State(Element(MessageScene(), "MessageText")).text,
                      "Sign in to keep 100% of your record");
        }
    }
}

// While awaiting_message is 1, a transition end with word 2 must not raise the reload. Only word 3
// together with the front end flag ends the wait, after which word 2 raises it.
TEST_F(FeaturedPlayerTest, LeavingWhileTheNoticeIsUpRaisesNoReloadRequest) {
    ScheduleModeFlag(*manager_) = 1;
    xapi::SetSigninState(kActiveUser, xapi::kSignedInLocally);
    GuestPtr<MenuScene26Object> featured = OpenFeatured(0, 0);
    PressContinue();
    ASSERT_EQ(featured->awaiting_message, 1);
    Send(scene_, xui::kMsgTransitionEnd, {2});
    EXPECT_EQ(AppRequestByte(AppRequest::kFrontEndReload), 0);
    EXPECT_TRUE(State(scene_).flag);

    // Back without the first button: still waiting.
    TestAndClearFrontEndFlag(guest());
    // The flag was cleared just before, so this message finds no answer and the wait goes on.
    Send(scene_, xui::kMsgTransitionEnd, {3});
    EXPECT_EQ(featured->awaiting_message, 1);
    // The first button answered: leaving now asks for the reload.
    SetFrontEndRequestFlag(1);
    Send(scene_, xui::kMsgTransitionEnd, {3});
    EXPECT_EQ(featured->awaiting_message, 0);
    Send(scene_, xui::kMsgTransitionEnd, {2});
    EXPECT_EQ(AppRequestByte(AppRequest::kFrontEndReload), 1);
}

TEST_F(FeaturedPlayerTest, OnlineTheExitAnimationLeadsToTheContinueScene) {
    // Set before the scene opens, since the object's online field is checked straight after
    // opening.
    OnlineManagerPtr(GetOnlineManager(guest()))->state = 1;
    GuestPtr<MenuScene26Object> featured = OpenFeatured(0, 0);
    EXPECT_EQ(featured->online, 1);
    EXPECT_FALSE(State(Element(scene_, "Continue")).shown);
    EXPECT_EQ(PressContinue(), 1u);
    EXPECT_EQ(ContinueScene(), 0u);

    Send(scene_, xui::kMsgTransitionEnd, {1});
    EXPECT_EQ(xui::TimelineLog(), std::vector<std::string>{"play Exit 0 0 5"});
    uint32_t handled = 0;
    // The end of another element's timeline must not open the continue scene; only the end of
    // Exit's does.
    Send(scene_, xui::kMsgTimelineEnd, {Element(scene_, "Continue")}, &handled);
    EXPECT_EQ(ContinueScene(), 0u);
    Send(scene_, xui::kMsgTimelineEnd, {Element(scene_, "Exit")}, &handled);
    EXPECT_NE(ContinueScene(), 0u);
}

// The counterpart of the online test: the same two messages, but with the online state left unset.
TEST_F(FeaturedPlayerTest, OfflineTheExitAnimationIsNotPlayedAndItsEndOpensNothing) {
    OpenFeatured(0, 0);
    Send(scene_, xui::kMsgTransitionEnd, {1});
    EXPECT_TRUE(xui::TimelineLog().empty());
    Send(scene_, xui::kMsgTimelineEnd, {Element(scene_, "Exit")});
    EXPECT_EQ(ContinueScene(), 0u);
}

TEST_F(FeaturedPlayerTest, OnlyThePauseMenuInTheSecondarySlotGetsItsHoldByte) {
    const uint32_t word = SceneHandleWord(guest(), SceneHandleName::kSecondaryMenu);
    const uint32_t pause = Open("pause.scn", 0, word);
    ASSERT_NE(pause, 0u);
    OpenFeatured(0, 0);
    PressContinue();
    // The hold byte sits at offset 8 of the pause menu's object and becomes 1 once Continue is
    // pressed.
    EXPECT_EQ(Load8(ObjectOf(pause) + 8), 1);

    // Another scene in that slot is left as it is.
    const uint32_t other = Open("featured.scn", 0, word);
    ASSERT_NE(other, 0u);
    // A snapshot of the object's first 56 bytes, which include offset 8, where a write meant for
    // the pause menu would land.
    std::vector<uint8_t> before(56);
    for (uint32_t i = 0; i < 56; ++i) before[i] = Load8(ObjectOf(other) + i);
    // Opens a second featured scene and makes it scene_, so the press goes to that one and not to
    // the scene in the slot.
    OpenFeatured(0, 0);
    PressContinue();
    for (uint32_t i = 0; i < 56; ++i) EXPECT_EQ(Load8(ObjectOf(other) + i), before[i]) << i;
}

}  // namespace
