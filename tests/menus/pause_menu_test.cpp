// The in-match pause menu: who may resume, the pause it marks and the
// teardown that hands the match back, the quit and pending-lineup questions,
// and the scenes and screens its other buttons open.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "generated/default/app/app_system_events.h"
#include "generated/default/app/roster_team.h"
#include "generated/default/app/title_app.h"
#include "generated/default/core/alloc.h"
#include "generated/default/core/system_services.h"
#include "generated/default/match/match_option_globals.h"
#include "generated/default/menus/front_end_flags.h"
#include "generated/default/menus/menu_scene02.h"
#include "generated/default/menus/menu_scene08.h"
#include "generated/default/menus/menu_scene12.h"
#include "generated/default/online/online_data.h"
#include "generated/default/online/online_manager.h"
#include "generated/default/scenes/hud_scene.h"
#include "generated/default/scenes/scene_helpers.h"
#include "generated/default/scenes/ui_manager_fields.h"
#include "generated/default/sdk/xapi/xapi_config.h"
#include "generated/default/sdk/xapi/xapi_system_screens.h"
#include "generated/default/sdk/xapi/xapi_users.h"
#include "generated/default/sdk/xui/xui_framework.h"
#include "generated/default/sdk/xui/xui_types.h"
#include "generated/default/ui/ui_input_data.h"
#include "generated/default/ui/ui_manager.h"
#include "generated/default/users/game_pad.h"
#include "generated/default/users/user_manager.h"
#include "runtime/cpu/function_table.h"
#include "runtime/memory/guest_text.h"
#include "tests/support/hud_overlay_scene.h"
#include "tests/support/scene_init_probe.h"
#include "tests/support/scene_kit.h"

namespace {

using namespace title;

// The two lists are filled by the fakes below, which the fixture puts in place of
// RefreshUserSlotsFromUi and SetObjectByte64. They are globals because the fakes are plain
// functions that cannot reach the fixture, so they outlive a test and have to be cleared at the
// start of each one. The fakes only log, so the tests can compare modes and pad bytes in call
// order.
std::vector<uint32_t> g_pause_refreshes;
std::vector<std::pair<uint32_t, uint8_t>> g_pause_run_bytes;
void PauseRefresh(Guest&, uint32_t, uint32_t mode) { g_pause_refreshes.push_back(mode); }
void PauseRunByte(Guest&, uint32_t object, uint8_t value) { g_pause_run_bytes.emplace_back(object, value); }

// Tests find these controls by id, so renaming one here means renaming it in the tests. Inert is a
// button whose press counts as handled although it opens nothing.
const char kPauseFile[] =
    "MenuScene02 pause rect=0,0,320,240\n"
    "  Button PauseQuit rect=0,0,10,10\n"
    "  Button Inert rect=0,20,10,10\n"
    "  Button PauseSubstitutions rect=0,40,10,10\n"
    "  Button PauseAux rect=0,60,10,10\n"
    "  Button PauseOnline rect=0,80,10,10\n"
    "  Button PauseNavigate rect=0,100,10,10\n"
    "  Button PauseMore rect=0,120,10,10\n"
    "  Button PauseAchievements rect=0,140,10,10\n"
    "  Button PauseResume rect=0,160,10,10\n"
    "  Element PauseHint rect=0,180,10,10\n";

// Each test opens the pause scene with PauseBy, presses its buttons or sends it messages, then
// reads the results from the scene handle words, the side record, the menu object and the logs.
// Message, substitution and online scenes come from small scene files written here, so a press
// really opens something that can be inspected. Everything stored in global guest words by the
// constructor is undone in the destructor.
class PauseMenuTest : public test::SceneKit {
  protected:
    PauseMenuTest() {
        g_pause_refreshes.clear();
        g_pause_run_bytes.clear();
        test::ProbeInits().clear();
        xapi::ResetUserSlots();
        xapi::ResetSystemScreens();
        xapi::SetSigninUIHandler([](uint32_t, uint32_t) { return 0u; });
        // Both fakes go in before a scene is opened, so the calls made while a pause menu opens
        // are logged as well.
        Replace(GuestAddressOf<&RefreshUserSlotsFromUi>(), &TranslatedEntry<&PauseRefresh>);
        Replace(GuestAddressOf<&SetObjectByte64>(), &TranslatedEntry<&PauseRunByte>);
        test::RegisterInitProbeClass(Alloc(test::kInitProbeBlockSize));
        Store32(system_services_data::kSystemEventDispatcher, Alloc(64));
        Store32(system_services_data::kSystemServices, Alloc(64));
        CreateUserManager(guest());
        // An offline match until a test says otherwise.
        online_ = New<OnlineManager>();
        Store32(online_data::kOnlineManagerInstance, online_.address());
        // A nonzero match word stands for a running match. The test for a pause that outlives its
        // match sets it back to 0.
        TheTitleApp()->match = Alloc(16);

        WriteScene("pause.scn", kPauseFile);
        WriteScene(SceneText::kMessageSceneFile,
                   "MenuScene08 msg\n"
                   "  RangeControl MessageText rect=0,0,300,40\n"
                   "  Button ButtonA rect=0,50,100,40\n"
                   "  Button ButtonB rect=120,50,100,40\n"
                   "  Element Busy rect=0,100,20,20\n");
        WriteScene("substitution.scn", "MenuScene12 subs\n  Button SubBack rect=0,0,10,10\n");
        // All three files use the probe class, so whichever scene a press opens, the init block it
        // was given can be read back from ProbeInits.
        for (const char* file : {"pauseaux.scn", "pausemore.scn", "online.scn"})
            WriteScene(file, "Probe next\n  Button go rect=0,0,10,10\n");
        WriteScene("overlay.scn", test::HudOverlaySceneFile());
        WriteStringTable({{"PAUSE_QUIT_MATCH", "Leave the match?"},
                          {"PAUSE_PENDING_LINEUP", "Drop the %s lineup?"},
                          {"PAUSE_ONLINE_NEEDED", "Online only"}});

        manager_ = GetUiManager(guest());
        // User 0 is the active user and user 1 the second one, which leaves users 2 and 3 without
        // a side. Tests use those two as pressers who belong to nobody.
        ActiveUserIndex(*manager_) = 0;
        SecondUserIndex(*manager_) = 1;
        // One block holds both control words, side A's at offset 0 and side B's at offset 4. A
        // test writes a side number into a word to say which side that user plays.
        side_words_ = Alloc(8);
        SideControlPtr(*manager_, 0) = side_words_;
        SideControlPtr(*manager_, 1) = side_words_ + 4;
        SideStopWord(*manager_, 0) = 1;  // no lineup sync in the substitution scene
        SideStopWord(*manager_, 1) = 1;
        // Side 0 gets team id 1 and side 1 gets team id 2, so finding id 2 in the substitution
        // scene proves it was given side 1's own team.
        SideTeamRecord(*manager_, 0) = Team(1).address();
        SideTeamRecord(*manager_, 1) = Team(2).address();
        // Only entries 0 and 2 of the device table get a pad. The expected byte lists name just
        // these two, which shows that the empty entries 1 and 3 are passed over.
        pads_[0] = Alloc(128);
        pads_[2] = Alloc(128);
        for (uint32_t u = 0; u < 4; ++u) Store32(ui_data::kUiInputDeviceTable + 4 * u, pads_[u]);
    }
    // These words are global, so leaving them set would hand the next test addresses that belong
    // to this one. The user manager is destroyed while the system service words are still in
    // place, the reverse of the order in which they were set up.
    ~PauseMenuTest() override {
        for (uint32_t u = 0; u < 4; ++u) Store32(ui_data::kUiInputDeviceTable + 4 * u, 0);
        Store32(kOptionWord, 0);
        Store32(online_data::kOnlineManagerInstance, 0);
        TheTitleApp()->match = 0;
        DestroyUserManager(guest());
        Store32(system_services_data::kSystemServices, 0);
        Store32(system_services_data::kSystemEventDispatcher, 0);
        xapi::ResetUserSlots();
        xapi::ResetSystemScreens();
        // Restoring runs backwards so that an address replaced twice ends with its first function:
        // the later entry puts back the earlier fake, and the earlier entry then puts back what
        // was there before both.
        for (auto it = replaced_.rbegin(); it != replaced_.rend(); ++it)
            tern::runtime::OverrideFunction(it->first, it->second);
    }
    // OverrideFunction's result is kept next to the address, and the destructor passes it back to
    // undo the replacement.
    void Replace(uint32_t address, PPCFunc* fake) {
        replaced_.emplace_back(address, tern::runtime::OverrideFunction(address, fake));
    }
    GuestPtr<RosterTeam> Team(int32_t id) {
        auto team = New<RosterTeam>();
        team->id = id;
        for (uint32_t i = 0; i < 10; ++i) {
            auto player = New<RosterPlayer>();
            // Player ids are derived from the team id, so team 7 holds 700 to 709 and no two teams
            // share one. The cast to int16_t keeps them exact for team ids up to 327.
            player->id = int16_t(100 * id + i);
            team->players[i] = player.address();
        }
        return team;
    }
    // A lineup waiting for `side`, as the substitution scene leaves it.
    uint32_t Pending(uint32_t side, int32_t id) {
        const uint32_t record = AllocTracked(guest(), sizeof(RosterTeam));
        CloneRosterTeam(guest(), GuestPtr<RosterTeam>(record), Team(id));
        // A waiting lineup consists of the record word and the side's changed byte together.
        // Dropping the lineup is expected to clear both, keeping it to leave both.
        SidePendingTeamRecord(*manager_, side) = record;
        Store8(TitleAppChangedByte(side), 1);
        return record;
    }
    // The init block is a single byte holding the user who paused, with 0xFF meaning that anyone
    // may resume. The assertion leaves only this helper, not the calling test, when the scene
    // fails to open. Logs are cleared last so that a test sees only what happens after opening.
    void PauseBy(uint8_t user) {
        const uint32_t init = Alloc(4);
        Store8(init, user);
        pause_ = Open("pause.scn", init);
        ASSERT_NE(pause_, 0u);
        xui::ClearLogs();
    }
    GuestPtr<MenuScene02Object> Menu() { return GuestPtr<MenuScene02Object>(ObjectOf(pause_)); }
    uint32_t PressButton(const std::string& id, uint8_t user) {
        // Starts at 0 so that a press nobody marks as handled is returned as unhandled.
        uint32_t handled = 0;
        Press(pause_, Element(pause_, id), user, &handled);
        return handled;
    }
    // The message scene's answer as the menu reads it when it has the focus back.
    void Answer(bool first_button) {
        // The flag has to be set before the message goes out, because the menu reads it while
        // handling the returned focus. The value 1 stands for the first button and 0 for the
        // other.
        SetFrontEndRequestFlag(first_button ? 1 : 0);
        Send(pause_, xui::kMsgFocusReturned, {pause_, 0});
    }
    // A handle of 0 means the scene has not been opened since ForgetOpened last cleared its word.
    uint32_t Opened(SceneHandleName name) { return SceneHandle(guest(), name); }
    // Clears the handle words without closing the scenes themselves, so a nonzero word afterwards
    // comes from the next press.
    void ForgetOpened() {
        for (auto name : {SceneHandleName::kMessage, SceneHandleName::kSubstitution, SceneHandleName::kAux,
                          SceneHandleName::kPauseExtra, SceneHandleName::kOnline})
            Store32(SceneHandleWord(guest(), name), 0);
    }
    GuestPtr<MenuScene12Object> Substitution() {
        return GuestPtr<MenuScene12Object>(ObjectOf(Opened(SceneHandleName::kSubstitution)));
    }
    void SignIn(uint32_t user, uint32_t platform_state) {
        // The platform state is set first, since the refresh is what carries it into the user
        // manager's record for that user.
        xapi::SetSigninState(user, platform_state);
        RefreshUserRecord(guest(), GuestPtr<UserManager>(Load32(user_manager_data::kCreatedManager)),
                          int32_t(user));
    }
    uint8_t PauseFocus() { return GetSceneSideRecord()->pause_menu_focus; }

    GuestPtr<UiManager> manager_;
    GuestPtr<OnlineManager> online_;
    uint32_t side_words_ = 0;
    uint32_t pads_[4] = {};
    uint32_t pause_ = 0;
    std::vector<std::pair<uint32_t, PPCFunc*>> replaced_;
};

TEST_F(PauseMenuTest, OnlyThePausingUserResumesUnlessAnyoneMay) {
    struct Case {
        uint8_t pausing, pressing;
        uint32_t handled;
    };
    // Handled is 1 when the press is swallowed. With user 1 pausing, user 0 is swallowed and user
    // 1 falls through, while 0xFF lets both user 2 and user 0 through.
    const Case cases[] = {{1, 0, 1}, {1, 1, 0}, {0xFF, 2, 0}, {0xFF, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.pausing) + " by " + std::to_string(c.pressing));
        PauseBy(c.pausing);
        const uint32_t other = Element(pause_, "PauseQuit");
        // All four users are parked on another button first, so a focus that moved can be told
        // from one that was left alone.
        for (uint8_t u = 0; u < 4; ++u) xui::UiSetFocus(guest(), other, u);
        EXPECT_EQ(PressButton("PauseResume", c.pressing), c.handled);
        // Falling through, the menu takes every user's focus; a swallowed press moves none.
        for (uint8_t u = 0; u < 4; ++u) EXPECT_EQ(FocusOf(u), c.handled ? other : pause_) << int(u);
    }
}

TEST_F(PauseMenuTest, OpeningMarksThePauseAndClosingHandsTheMatchBackUnlessHeld) {
    // The overlay is opened before the pauses and serves both rounds, because the teardown acts on
    // it when the match is handed back.
    const uint32_t overlay = Open("overlay.scn");
    ASSERT_EQ(OverlaySceneHandle(), overlay);
    GuestPtr<HudSceneObject> hud(ObjectOf(overlay));

    for (uint8_t hold : {0, 1}) {
        SCOPED_TRACE(int(hold));
        g_pause_refreshes.clear();
        g_pause_run_bytes.clear();
        // Raised by hand so that the check below can see the opening clear it. Teardown is
        // expected to set it again whether or not the hold byte is set.
        GetSceneSideRecord()->continue_flag = 1;
        PauseBy(1);
        EXPECT_EQ(PauseMenuOpen(*manager_), 1);
        EXPECT_EQ(PauseFocus(), 1);
        EXPECT_EQ(GetSceneSideRecord()->continue_flag, 0);
        EXPECT_EQ(Menu()->pausing_user, 1);
        EXPECT_EQ(int32_t(Menu()->pending_question), kPauseNoQuestion);
        // Opening a pause asks for mode 2, and handing the match back asks for mode 1. The pad
        // bytes follow the same pair of events, 1 on opening and 0 on closing.
        EXPECT_EQ(g_pause_refreshes, std::vector<uint32_t>{2});
        EXPECT_EQ(g_pause_run_bytes,
                  (std::vector<std::pair<uint32_t, uint8_t>>{{pads_[0], 1}, {pads_[2], 1}}));
        EXPECT_FALSE(State(Element(pause_, "PauseSubstitutions")).disabled);

        // Emptied again so that the lists compared after the destroy message contain the
        // teardown's calls alone.
        g_pause_refreshes.clear();
        g_pause_run_bytes.clear();
        // The report flag is raised so that its fall to 0 reveals the replay. With the hold byte
        // set it has to stay at 1.
        hud->busy[kHudReportFlag] = 1;
        // Sets the hold byte directly. In play it is the accepted quit question that sets it,
        // which has a test of its own.
        MenuScene02::SetHoldByte(guest(), ObjectOf(pause_), hold);
        Send(pause_, xui::kMsgDestroy);
        EXPECT_EQ(PauseMenuOpen(*manager_), 0);
        EXPECT_EQ(PauseFocus(), 0);
        EXPECT_EQ(GetSceneSideRecord()->continue_flag, 1);
        if (hold == 0) {
            EXPECT_EQ(hud->busy[kHudReportFlag], 0) << "the overlay replays its panels";
            EXPECT_EQ(g_pause_refreshes, std::vector<uint32_t>{1});
            EXPECT_EQ(g_pause_run_bytes,
                      (std::vector<std::pair<uint32_t, uint8_t>>{{pads_[0], 0}, {pads_[2], 0}}));
        } else {
            EXPECT_EQ(hud->busy[kHudReportFlag], 1);
            EXPECT_TRUE(g_pause_refreshes.empty());
            EXPECT_TRUE(g_pause_run_bytes.empty());
        }
    }
}

// A pause that outlives its match (quit, the front end loaded behind it) is
// torn down in the front end: it hands nothing back to a match that is gone.
TEST_F(PauseMenuTest, APauseTornDownAfterItsMatchWasLeftLeavesTheFrontEndsMode) {
    PauseBy(0);
    g_pause_refreshes.clear();
    g_pause_run_bytes.clear();
    // The match goes away between opening and destroying. Compared with an ordinary close the mode
    // 1 refresh is missing, but both pads still get their 0 byte.
    TheTitleApp()->match = 0;
    Send(pause_, xui::kMsgDestroy);
    EXPECT_EQ(PauseMenuOpen(*manager_), 0);
    EXPECT_TRUE(g_pause_refreshes.empty()) << "no match mode in the front end";
    EXPECT_EQ(g_pause_run_bytes, (std::vector<std::pair<uint32_t, uint8_t>>{{pads_[0], 0}, {pads_[2], 0}}))
        << "the front end's pads are its own again";
}

TEST_F(PauseMenuTest, SubstitutionsAreTakenAwayOnlineOrWithSideStopsOff) {
    struct Case {
        int32_t option;
        uint32_t online_state;
        bool disabled;
        bool refreshed;
    };
    // Among the offline rows only option 2 disables the button, while 0 and 1 leave it usable. The
    // playing state disables it with option 0 too, and is the one row where opening makes no
    // refresh call.
    const Case cases[] = {
        {0, kOnlineIdle, false, true},
        {2, kOnlineIdle, true, true},
        {1, kOnlineIdle, false, true},
        {0, kOnlinePlaying, true, false},
        // A statistics-only session is an offline match.
        {0, kOnlineStatsOnly, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.option) + " " + std::to_string(c.online_state));
        g_pause_refreshes.clear();
        // Option and online state are stored before the pause opens, because the button's state
        // and the refresh are decided during opening.
        Store32(kOptionWord, uint32_t(c.option));
        online_->state = c.online_state;
        PauseBy(0);
        EXPECT_EQ(State(Element(pause_, "PauseSubstitutions")).disabled, c.disabled);
        EXPECT_EQ(g_pause_refreshes, c.refreshed ? std::vector<uint32_t>{2} : std::vector<uint32_t>{});
    }
}

TEST_F(PauseMenuTest, SubstitutionsWithoutAPendingLineupOpenTheSceneForThePressersSide) {
    // User 1 is the second user; side B's control word names side 1.
    Store32(side_words_ + 4, 1);
    PauseBy(1);
    Pending(0, 7);  // another side's lineup asks nothing
    EXPECT_EQ(PressButton("PauseSubstitutions", 1), 1u);
    EXPECT_EQ(Opened(SceneHandleName::kMessage), 0u);
    ASSERT_NE(Opened(SceneHandleName::kSubstitution), 0u);
    // The presser is the second user, so side B's control word applies, and it holds 1. That leads
    // to side 1 and to the team with id 2.
    EXPECT_EQ(uint32_t(Substitution()->side), 1u);
    EXPECT_EQ(Substitution()->user, 1);
    EXPECT_EQ(Substitution()->preselected, 0);
    EXPECT_EQ(GuestPtr<RosterTeam>(Substitution()->team)->id, 2);
    EXPECT_EQ(FocusOf(1), Element(Opened(SceneHandleName::kSubstitution), "SubBack"));
    // Opening another scene takes the pause menu's focus mark away, and it returns with the focus,
    // as the tests with a question show.
    EXPECT_EQ(PauseFocus(), 0);
}

TEST_F(PauseMenuTest, APendingLineupIsAskedAboutAndTheAnswerDecidesWhetherItIsKept) {
    // The active user plays side 1 (side A's control word is 1); both sides
    // have a lineup waiting. Only side 1's is asked about and dropped.
    Store32(side_words_, 1);
    // Made once, before the loop, because side 0's lineup must come through both rounds untouched.
    // Side 1's lineup is made anew in each round, since the first round drops it.
    const uint32_t other_side = Pending(0, 7);
    for (bool drop : {true, false}) {
        SCOPED_TRACE(drop);
        ForgetOpened();
        const uint32_t asked = Pending(1, 8);
        PauseBy(1);
        // Users 0 and 1 trade roles here, so user 1 is the active user and is looked up through
        // side A's word instead of side B's.
        ActiveUserIndex(*manager_) = 1;
        SecondUserIndex(*manager_) = 0;
        EXPECT_EQ(PressButton("PauseSubstitutions", 1), 1u);
        const uint32_t message = Opened(SceneHandleName::kMessage);
        ASSERT_NE(message, 0u);
        EXPECT_EQ(MessageSceneKind(), uint32_t(kMessageTwoButtons));
        // The localized text is shown as it is, never used as a format.
        EXPECT_EQ(State(Element(message, "MessageText")).text, "Drop the %s lineup?");
        // The substitution scene must wait for the answer, so at this point only the message is
        // open and the menu remembers which question it asked.
        EXPECT_EQ(Opened(SceneHandleName::kSubstitution), 0u);
        EXPECT_EQ(int32_t(Menu()->pending_question), kPauseLineupQuestion);

        // The first button drops the waiting lineup and the other keeps it. Either way the
        // substitution scene opens next, showing team 2 after a drop and team 8 after a keep.
        Answer(drop);
        EXPECT_EQ(PauseFocus(), 1);
        EXPECT_EQ(int32_t(Menu()->pending_question), kPauseNoQuestion);
        ASSERT_NE(Opened(SceneHandleName::kSubstitution), 0u);
        EXPECT_EQ(uint32_t(Substitution()->side), 1u);
        EXPECT_EQ(uint32_t(SidePendingTeamRecord(*manager_, 0)), other_side);
        EXPECT_EQ(Load8(TitleAppChangedByte(0)), 1);
        if (drop) {
            EXPECT_EQ(uint32_t(SidePendingTeamRecord(*manager_, 1)), 0u);
            EXPECT_EQ(Load8(TitleAppChangedByte(1)), 0);
            EXPECT_EQ(GuestPtr<RosterTeam>(Substitution()->team)->id, 2) << "the side's own team";
        } else {
            EXPECT_EQ(uint32_t(SidePendingTeamRecord(*manager_, 1)), asked);
            EXPECT_EQ(Load8(TitleAppChangedByte(1)), 1);
            EXPECT_EQ(GuestPtr<RosterTeam>(Substitution()->team)->id, 8) << "the kept lineup";
        }
        // Focus coming back later opens nothing more.
        Store32(SceneHandleWord(guest(), SceneHandleName::kSubstitution), 0);
        // This repeats the answer that would drop a lineup, so a question that had not been
        // cleared would open the scene again and be caught.
        Answer(true);
        EXPECT_EQ(Opened(SceneHandleName::kSubstitution), 0u);
        Store8(TitleAppChangedByte(1), 0);
    }
}

TEST_F(PauseMenuTest, AcceptingTheQuitQuestionHoldsTheOverlayAtTeardown) {
    PauseBy(0);
    // User 2 presses although user 0 paused. Unlike resuming, quitting is not kept to the pausing
    // user.
    EXPECT_EQ(PressButton("PauseQuit", 2), 1u);
    const uint32_t message = Opened(SceneHandleName::kMessage);
    ASSERT_NE(message, 0u);
    EXPECT_EQ(MessageSceneKind(), uint32_t(kMessageContinue));
    EXPECT_EQ(State(Element(message, "MessageText")).text, "Leave the match?");
    EXPECT_EQ(int32_t(Menu()->pending_question), kPauseQuitQuestion);
    EXPECT_EQ(PauseFocus(), 0);

    Answer(false);  // declined: still no hold
    EXPECT_EQ(Menu()->hold, 0);
    EXPECT_EQ(PauseFocus(), 1);
    // No second press comes between the two answers, so the quit question has to remain in force
    // after a decline for this one to set the hold byte.
    Answer(true);
    EXPECT_EQ(Menu()->hold, 1);
    g_pause_refreshes.clear();
    Send(pause_, xui::kMsgDestroy);
    EXPECT_TRUE(g_pause_refreshes.empty());
}

TEST_F(PauseMenuTest, TheOtherButtonsOpenTheirScenesAndScreens) {
    struct Case {
        const char* button;
        SceneHandleName opens;  // kCount: nothing
        std::vector<std::string> system_calls;
        uint32_t handled;
        bool hint_shown;
    };
    // Inert and Nowhere both open nothing but differ in the handled result, 1 against 0. PauseMore
    // and PauseNavigate are the two that hide the hint, and PauseNavigate does so even though its
    // press is reported as unhandled.
    const Case cases[] = {
        {"PauseAux", SceneHandleName::kAux, {}, 1, true},
        {"PauseMore", SceneHandleName::kPauseExtra, {}, 1, false},
        {"PauseNavigate", SceneHandleName::kCount, {}, 0, false},
        {"PauseAchievements", SceneHandleName::kCount, {"XamShowAchievementsUI(2, 0)"}, 1, true},
        {"Inert", SceneHandleName::kCount, {}, 1, true},
        {"Nowhere", SceneHandleName::kCount, {}, 0, true},
    };
    // Replaces the fixture's scene file with one that has an extra button the menu has no action
    // for. It has to be written before PauseBy loads the file.
    WriteScene("pause.scn", std::string(kPauseFile) + "  Button Nowhere rect=0,200,10,10\n");
    PauseBy(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        xapi::ResetSystemScreens();
        ForgetOpened();
        // The hint is shown again before each press, so a hidden hint afterwards is the work of
        // this press and not of an earlier row.
        xui::UiSendShowMessage(guest(), Element(pause_, "PauseHint"), 0);
        EXPECT_EQ(PressButton(c.button, 2), c.handled);
        // The presser's number reaches the system call: user 2 pressed, so the logged call starts
        // with 2 and not with the pausing user 0.
        EXPECT_EQ(xapi::SystemCallLog(), c.system_calls);
        for (auto name : {SceneHandleName::kAux, SceneHandleName::kPauseExtra})
            EXPECT_EQ(Opened(name) != 0, name == c.opens) << uint32_t(name);
        EXPECT_EQ(State(Element(pause_, "PauseHint")).shown, c.hint_shown);
    }
}

TEST_F(PauseMenuTest, TheAuxiliarySceneLearnsWhetherThePresserPlaysSide1) {
    struct Case {
        uint32_t side_a, side_b;
        uint8_t user;
        uint8_t flag;
    };
    // The flag is 1 only when the word of the presser's own side is 1. User 0 reads side A's word
    // and user 1 side B's, so with words 1 and 0 user 1 gets 0. User 3 gets 0 even with both words
    // at 1.
    const Case cases[] = {
        {1, 0, 0, 1},                // the active user, side A's word 1
        {0, 1, 0, 0}, {0, 1, 1, 1},  // the second user, side B's word 1
        {1, 0, 1, 0}, {1, 1, 3, 0},  // nobody's user
    };
    // One pause serves all rows, which works because the control words are read at the press and
    // not when the menu opens.
    PauseBy(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.user));
        // Cleared for each row so that exactly one init block can be expected and entry 0 belongs
        // to this press.
        test::ProbeInits().clear();
        Store32(side_words_, c.side_a);
        Store32(side_words_ + 4, c.side_b);
        PressButton("PauseAux", c.user);
        ASSERT_EQ(test::ProbeInits().size(), 1u);
        EXPECT_EQ(test::ProbeInits()[0][0], c.flag);
        EXPECT_EQ(FocusOf(c.user), Element(Opened(SceneHandleName::kAux), "go"));
    }
}

TEST_F(PauseMenuTest, TheOnlineButtonAsksForWhatTheUserLacks) {
    struct Case {
        uint32_t platform_state;
        std::vector<std::string> system_calls;
        bool notice;
        bool online_scene;
    };
    // The three states lead to three different outcomes: the sign-in screen, a notice, or the
    // online scene. Each row expects exactly one of them.
    const Case cases[] = {
        {xapi::kNotSignedIn, {"XamShowSigninUI(1, 2)"}, false, false},
        {xapi::kSignedInLocally, {}, true, false},
        {xapi::kSignedInOnline, {}, false, true},
    };
    PauseBy(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.platform_state);
        xapi::ResetSystemScreens();
        // The first row brings up the sign-in screen, so its active mark is cleared before every
        // press to give each row the same start.
        SetSigninUIActive(guest(), GuestPtr<UserManager>(Load32(user_manager_data::kCreatedManager)), 0);
        ForgetOpened();
        // Reset to 0 so that the kind checked in the notice row was set by this press.
        SetMessageSceneKind(0);
        SignIn(1, c.platform_state);
        EXPECT_EQ(PressButton("PauseOnline", 1), 1u);
        EXPECT_EQ(xapi::SystemCallLog(), c.system_calls);
        EXPECT_EQ(Opened(SceneHandleName::kMessage) != 0, c.notice);
        if (c.notice) {
            EXPECT_EQ(MessageSceneKind(), uint32_t(kMessageResourceReturn));
        }
        EXPECT_EQ(Opened(SceneHandleName::kOnline) != 0, c.online_scene);
        if (c.online_scene) {
            ASSERT_FALSE(test::ProbeInits().empty());
            // Takes the latest init block, since the probe log is not cleared between rows here.
            EXPECT_EQ(test::ProbeInits().back()[0], 0);
        }
    }
}

}  // namespace
