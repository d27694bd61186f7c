// The quit-and-return scene, the two online play menus, the online user
// prompt and the audio levels: what each button asks of the application, the
// online manager and the system screens, and what the levels leave in the
// services and the player's profile.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <string>
#include <vector>

#include "generated/default/app/title_app.h"
#include "generated/default/core/system_services.h"
#include "generated/default/gfx/title_clock.h"
#include "generated/default/menus/menu_scene25.h"
#include "generated/default/menus/menu_scene27.h"
#include "generated/default/menus/menu_scene33.h"
#include "generated/default/menus/online_menus_texts.h"
#include "generated/default/menus/online_play_menus.h"
#include "generated/default/online/online_manager.h"
#include "generated/default/scenes/main_menu_texts.h"
#include "generated/default/scenes/scene_helpers.h"
#include "generated/default/scenes/ui_manager_fields.h"
#include "generated/default/sdk/xapi/xapi_config.h"
#include "generated/default/sdk/xapi/xapi_profile.h"
#include "generated/default/sdk/xapi/xapi_system_screens.h"
#include "generated/default/sdk/xapi/xapi_users.h"
#include "generated/default/sdk/xui/xui_framework.h"
#include "generated/default/sdk/xui/xui_types.h"
#include "generated/default/ui/ui_manager.h"
#include "generated/default/ui/ui_modes.h"
#include "generated/default/users/user_manager.h"
#include "runtime/cpu/function_table.h"
#include "runtime/memory/guest_text.h"
#include "runtime/text/utf.h"
#include "tests/support/scene_init_probe.h"
#include "tests/support/scene_kit.h"

namespace {

using namespace title;

std::vector<std::string> g_online_calls;

// The unnamed argument after the guest is left out of the text. User 2 with mask 4 and the numbers
// 0 and 2 is kept as "host 2 4 0 2".
void RecordHost(Guest&, uint32_t, uint32_t user, uint32_t mask, uint32_t first, uint32_t second) {
    g_online_calls.push_back("host " + std::to_string(user) + " " + std::to_string(mask) + " " +
                             std::to_string(first) + " " + std::to_string(second));
}
void RecordJoin(Guest&, uint32_t, uint32_t user, uint32_t mask) {
    g_online_calls.push_back("join " + std::to_string(user) + " " + std::to_string(mask));
}
void RecordSelectUser(Guest&, uint32_t, uint32_t user) {
    g_online_calls.push_back("select " + std::to_string(user));
}
void RecordQuitRequest(Guest&) { g_online_calls.push_back("quit"); }
void RecordUiResources(Guest&, uint32_t, uint32_t flag, uint32_t value) {
    g_online_calls.push_back("init ui " + std::to_string(flag) + " " + std::to_string(value));
}

// Reads a button id or similar text from guest memory as the program holds it, at most 31
// characters, and turns it into UTF-8. Scene files written with these ids match what the menus
// look up, without the ids being spelled out here.
std::string OnlineText(OnlineMenuText text) {
    return tern::text::Utf16ToUtf8(tern::memory::ReadGuestWide(OnlineMenuTextAddress(text), 31));
}

class OnlineMenusTest : public test::SceneKit {
  protected:
    OnlineMenusTest() {
        g_online_calls.clear();
        // The probe's list and the platform stores for configuration, users, system screens and
        // profiles live outside the fixture. They are reset here and the stores again in the
        // destructor, so that no test sees what another one left.
        test::ProbeInits().clear();
        xapi::ResetConsoleConfig();
        xapi::ResetUserSlots();
        xapi::ResetSystemScreens();
        xapi::ResetProfileStore();
        xapi::SetSigninUIHandler([](uint32_t, uint32_t) { return 0u; });
        Replace(GuestAddressOf<&HostSession>(), &TranslatedEntry<&RecordHost>);
        Replace(GuestAddressOf<&StartSessionSearch>(), &TranslatedEntry<&RecordJoin>);
        Replace(GuestAddressOf<&AcceptInvitation>(), &TranslatedEntry<&RecordSelectUser>);
        Replace(GuestAddressOf<&RequestQuit>(), &TranslatedEntry<&RecordQuitRequest>);
        Replace(GuestAddressOf<&InitUiResources>(), &TranslatedEntry<&RecordUiResources>);
        test::RegisterInitProbeClass(Alloc(test::kInitProbeBlockSize));
        // The dispatcher and service pointers are stored before the user and online managers are
        // created, so that both already exist if a manager looks for them.
        Store32(system_services_data::kSystemEventDispatcher, Alloc(64));
        services_ = Alloc(64);
        Store32(system_services_data::kSystemServices, services_);
        CreateUserManager(guest());
        GetOnlineManager(guest());

        WriteScene("base.scn", "Scene base\n  Button start rect=0,0,10,10\n");
        // The selection scene's file name is read from the program's own texts, and its root is
        // given the class Probe. Opening the selection then leaves the init data it was passed in
        // ProbeInits, where the host and join test finds it.
        WriteScene(tern::text::Utf16ToUtf8(tern::memory::ReadGuestWide(
                       MainMenuTextAddress(MainMenuText::kSelectionSceneFile), 31)),
                   "Probe selection\n  Button go rect=0,0,10,10\n");
        WriteStringTable({{"ONLINE_CAPTION", "Play online"}});
        base_ = Open("base.scn");
        Show(base_);
        ClearReports();
    }
    ~OnlineMenusTest() override {
        // The user manager goes first, while the service and dispatcher pointers are still set.
        // Those are zeroed next, so that no later code finds the blocks of a fixture that has
        // ended.
        DestroyUserManager(guest());
        Store32(system_services_data::kSystemServices, 0);
        Store32(system_services_data::kSystemEventDispatcher, 0);
        xapi::ResetUserSlots();
        xapi::ResetConsoleConfig();
        xapi::ResetSystemScreens();
        xapi::ResetProfileStore();
        for (auto it = replaced_.rbegin(); it != replaced_.rend(); ++it)
            tern::runtime::OverrideFunction(it->first, it->second);
    }
    void Replace(uint32_t address, PPCFunc* fake) {
        replaced_.emplace_back(address, tern::runtime::OverrideFunction(address, fake));
    }
    // Writes the content under one fixed name, opens it and navigates to it from the base scene. A
    // later call overwrites the file of the earlier one, so each test passes the full content it
    // needs. The init value is handed on as the scene's init data, with 0 for none.
    uint32_t OpenOver(const std::string& content, uint32_t init = 0) {
        WriteScene("menu.scn", content);
        const uint32_t scene = Open("menu.scn", init);
        EXPECT_NE(scene, 0u);
        xui::UiNavigateForward(guest(), base_, 1, scene, kAnyUser);
        return scene;
    }
    void SignIn(uint32_t user, uint32_t platform_state) {
        // Two steps are needed: the first sets the state on the platform side, the second has the
        // user manager refresh its record of that user.
        xapi::SetSigninState(user, platform_state);
        RefreshUserRecord(guest(), GuestPtr<UserManager>(Load32(user_manager_data::kCreatedManager)),
                          int32_t(user));
    }
    GuestPtr<UiManager> Manager() { return GetUiManager(guest()); }
    // Assertion reports only: trace prints are no fault.
    size_t Faults() const {
        return std::count_if(reports().begin(), reports().end(), [](const Report& r) {
            return r.kind != ReportKind::DebugPrintf && r.kind != ReportKind::DebugPrintfPrefixed;
        });
    }
    GuestPtr<SystemServices> Services() { return GuestPtr<SystemServices>(services_); }
    // Takes every free byte of the heap; returns the blocks.
    std::vector<uint32_t> ExhaustHeap() {
        std::vector<uint32_t> held;
        // Goes down from blocks of 0x04000000 bytes to blocks of 8, halving each time, and takes
        // each size until the heap returns 0. Large sizes first keep the list short, and the small
        // ones then fill the gaps. The caller owns the blocks and has to free them.
        for (uint32_t size = 0x04000000; size >= 8; size /= 2) {
            while (uint32_t block = heap().Alloc(size)) held.push_back(block);
        }
        return held;
    }

    uint32_t base_ = 0;
    uint32_t services_ = 0;
    std::vector<std::pair<uint32_t, PPCFunc*>> replaced_;
};

// ---- the quit, return and marketplace scene ----

std::string QuitSceneFile() {
    // The three ids come from the program's texts, and a fourth button named "other" stands for
    // one the scene does not know.
    return "MenuScene27 quit\n  Button " + OnlineText(OnlineMenuText::kQuitButtonId) +
           " rect=0,0,10,10\n  Button " + OnlineText(OnlineMenuText::kReturnButtonId) +
           " rect=0,20,10,10\n  Button " + OnlineText(OnlineMenuText::kMarketplaceButtonId) +
           " rect=0,40,10,10\n  Button other rect=0,60,10,10\n";
}

TEST_F(OnlineMenusTest, QuitSceneQuitsReturnsByRunModeAndOpensTheMarketplaceOrTheSignin) {
    const uint32_t reload = Alloc(4);
    const uint32_t scene = OpenOver(QuitSceneFile(), reload);
    const uint32_t quit = Element(scene, OnlineText(OnlineMenuText::kQuitButtonId));
    const uint32_t back = Element(scene, OnlineText(OnlineMenuText::kReturnButtonId));
    const uint32_t market = Element(scene, OnlineText(OnlineMenuText::kMarketplaceButtonId));
    EXPECT_EQ(uint32_t(GuestPtr<MenuScene27Object>(ObjectOf(scene))->quit_button), quit);
    EXPECT_EQ(uint32_t(GuestPtr<MenuScene27Object>(ObjectOf(scene))->return_button), back);

    uint32_t handled = 0;
    Press(scene, quit, 0, &handled);
    EXPECT_EQ(handled, 1u);
    EXPECT_EQ(g_online_calls, std::vector<std::string>{"quit"});

    struct ReturnCase {
        int32_t mode;
        std::vector<std::string> calls;
        uint8_t ui_mode_request;
    };
    // The request byte is not cleared between these rows, so the order counts: mode 2, the one
    // that raises it, has to come last. Put first, it would leave a 1 behind for the rows that
    // expect 0.
    for (const ReturnCase& c :
         {ReturnCase{1, {}, 0}, ReturnCase{0, {"init ui 0 99"}, 0}, ReturnCase{2, {}, 1}}) {
        SCOPED_TRACE(c.mode);
        g_online_calls.clear();
        SetAppRunMode(c.mode);
        handled = 0;
        Press(scene, back, 0, &handled);
        EXPECT_EQ(handled, 0u);
        EXPECT_EQ(g_online_calls, c.calls);
        EXPECT_EQ(AppRequestByte(AppRequest::kUiMode), c.ui_mode_request);
    }

    // User 2 is signed in locally only, so the marketplace button leads to the sign-in screen and
    // makes that user the active one. User 3 is signed in online and gets the marketplace itself.
    // The log below holds both calls in that order.
    SignIn(2, xapi::kSignedInLocally);
    handled = 0;
    Press(scene, market, 2, &handled);
    EXPECT_EQ(handled, 1u);
    EXPECT_EQ(int32_t(ActiveUserIndex(*Manager())), 2);
    SignIn(3, xapi::kSignedInOnline);
    Press(scene, market, 3, &handled);
    EXPECT_EQ(xapi::SystemCallLog(), (std::vector<std::string>{"XamShowSigninUI(1, 2)",
                                                               "XamShowMarketplaceUI(3, 1, 0, 4294967295)"}));

    handled = 0;
    Press(scene, Element(scene, "other"), 0, &handled);
    EXPECT_EQ(handled, 0u);
}

TEST_F(OnlineMenusTest, QuitSceneRaisesTheReloadRequestOnlyWhenOpenedWithItsFlag) {
    // One way of opening and ending the scene, with the results expected. The element's flag
    // follows the direction alone: 2 sets it and 1 does not. The reload request needs both
    // direction 2 and a record whose flag is 1, as only the third row has.
    struct EndCase {
        bool with_record;
        uint8_t flag;
        uint32_t direction;
        uint8_t reload;
        uint32_t element_flag;
    };
    const EndCase cases[] = {
        {true, 1, 1, 0, 0},
        {true, 0, 2, 0, 1},
        {true, 1, 2, 1, 1},
        {false, 0, 2, 0, 1},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.with_record << " " << int(c.flag) << " " << c.direction);
        // Lowers the reload request before each row, since the scene raises it but the test reads
        // it without clearing it. The address is the start of the request bytes plus the number of
        // the request.
        Store8(
            kTitleApp + uint32_t(offsetof(TitleApp, request_bytes)) + uint32_t(AppRequest::kFrontEndReload),
            0);
        ClearReports();
        uint32_t record = 0;
        if (c.with_record) {
            // The record is four bytes long, but the flag is just its first byte. Without a record
            // the init address stays 0, which costs one report and counts as a flag that is down.
            record = Alloc(4);
            Store8(record, c.flag);
        }
        const uint32_t scene = OpenOver(QuitSceneFile(), record);
        EXPECT_EQ(Faults(), c.with_record ? 0u : 1u) << "a missing record is reported";
        Send(scene, xui::kMsgTransitionEnd, {c.direction});
        EXPECT_EQ(AppRequestByte(AppRequest::kFrontEndReload), c.reload);
        EXPECT_EQ(State(scene).flag, c.element_flag != 0);
        // Goes back to the base scene, so that the next row opens its scene from the same place.
        xui::UiNavigateToScene(guest(), scene, base_, kAnyUser);
    }
}

// ---- the online play menus ----

std::string OnlineMenuFile(const char* cls) {
    std::string out = std::string(cls) + " online\n";
    int y = 0;
    for (auto id :
         {OnlineMenuText::kHostAId, OnlineMenuText::kJoinAId, OnlineMenuText::kJoinBId,
          OnlineMenuText::kHostBId, OnlineMenuText::kCaptionButtonId, OnlineMenuText::kUserButtonId}) {
        out += "  Button " + OnlineText(id) + " rect=0," + std::to_string(y) + ",10,10\n";
        y += 20;
    }
    return out;
}

TEST_F(OnlineMenusTest, HostAndJoinButtonsAskTheOnlineManagerAndOpenTheSelectionOnline) {
    // One button press by one user and all that must follow from it. The mask in the calls has the
    // bit of the user: user 2 gives 1 << 2 = 4, user 3 gives 8. In the init data the second byte
    // is 1 for hosting and 0 for joining, and the third is the user.
    struct PressCase {
        const char* cls;
        OnlineMenuText button;
        uint8_t user;
        std::vector<std::string> calls;
        std::vector<std::array<uint8_t, 4>> opened;  // the selection's init data, none: not opened
        uint32_t handled;
    };
    const PressCase cases[] = {
        {"MenuScene14", OnlineMenuText::kHostAId, 0, {"host 0 1 2 0"}, {{1, 1, 0, 0}}, 1},
        {"MenuScene14", OnlineMenuText::kHostBId, 2, {"host 2 4 0 2"}, {{1, 1, 2, 0}}, 1},
        {"MenuScene14", OnlineMenuText::kJoinAId, 1, {"join 1 2"}, {{1, 0, 1, 0}}, 1},
        {"MenuScene14", OnlineMenuText::kJoinBId, 3, {"join 3 8"}, {{1, 0, 3, 0}}, 1},
        {"MenuScene14", OnlineMenuText::kCaptionButtonId, 2, {"select 2"}, {}, 1},
        {"MenuScene14", OnlineMenuText::kUserButtonId, 2, {}, {}, 0},
        {"MenuScene15", OnlineMenuText::kHostAId, 1, {"host 1 2 2 0"}, {{1, 1, 1, 0}}, 1},
        {"MenuScene15", OnlineMenuText::kJoinAId, 0, {"join 0 1"}, {{1, 0, 0, 0}}, 1},
        {"MenuScene15", OnlineMenuText::kJoinBId, 0, {}, {}, 0},
        {"MenuScene15", OnlineMenuText::kHostBId, 0, {}, {}, 0},
        {"MenuScene15", OnlineMenuText::kUserButtonId, 3, {"select 3"}, {}, 1},
    };
    for (const PressCase& c : cases) {
        SCOPED_TRACE(std::string(c.cls) + " " + OnlineText(c.button) + " " + std::to_string(c.user));
        const bool first = std::string(c.cls) == "MenuScene14";
        // Neither menu writes 7, so the 0 or 1 found after opening must come from the menu: 0 for
        // MenuScene14 and 1 for MenuScene15.
        OnlineManagerPtr(GetOnlineManager(guest()))->ranked = 7;
        const uint32_t menu = OpenOver(OnlineMenuFile(c.cls));
        EXPECT_EQ(OnlineManagerPtr(GetOnlineManager(guest()))->ranked, first ? 0 : 1) << "the session kind";
        if (first) {
            EXPECT_EQ(State(Element(menu, OnlineText(OnlineMenuText::kCaptionButtonId))).text, "Play online");
        }
        Send(menu, xui::kMsgTransitionStart, {1});
        EXPECT_EQ(OnlineSceneActive(*Manager()), 1);
        g_online_calls.clear();
        test::ProbeInits().clear();
        // No user has the index 99. If it is still there after the press, the button did not
        // change the active user, and the check further down expects that for all but the "select"
        // buttons.
        ActiveUserIndex(*Manager()) = 99;
        // The selection is found through the popup handle. Zeroing the word first makes a nonzero
        // value mean that this press opened it.
        Store32(SceneHandleWord(guest(), SceneHandleName::kPopup), 0);

        uint32_t handled = 0;
        Press(menu, Element(menu, OnlineText(c.button)), c.user, &handled);
        EXPECT_EQ(handled, c.handled);
        EXPECT_EQ(g_online_calls, c.calls);
        EXPECT_EQ(test::ProbeInits(), c.opened);
        const uint32_t selection = SceneHandle(guest(), SceneHandleName::kPopup);
        EXPECT_EQ(selection != 0, !c.opened.empty());
        if (selection) {
            EXPECT_EQ(FocusOf(c.user), Element(selection, "go")) << "the pressing user's focus";
        }
        const bool user_button = c.calls.size() == 1 && c.calls[0].starts_with("select");
        EXPECT_EQ(int32_t(ActiveUserIndex(*Manager())), user_button ? int32_t(c.user) : 99);

        // Leaving lowers the online flag (opening the selection left already);
        // message 10 frees the record once.
        OnlineSceneActive(*Manager()) = 1;
        Send(menu, xui::kMsgTransitionEnd, {1});
        EXPECT_EQ(OnlineSceneActive(*Manager()), 1);
        Send(menu, xui::kMsgTransitionEnd, {2});
        EXPECT_EQ(OnlineSceneActive(*Manager()), 0);
        Send(menu, xui::kMsgDestroy);
        // The record's pointer is zero after the first destroy message. The second message
        // therefore meets a null pointer and must not free the block again.
        EXPECT_EQ(uint32_t(GuestPtr<MenuScene15Object>(ObjectOf(menu))->selection_record), 0u);
        Send(menu, xui::kMsgDestroy);
        // Closes from the top down: the selection lies over the menu, and the menu over the base
        // scene. The next row then starts from the base scene again.
        if (selection) xui::UiNavigateToScene(guest(), selection, base_, kAnyUser);
        xui::UiNavigateToScene(guest(), menu, base_, kAnyUser);
    }
}

TEST_F(OnlineMenusTest, AMenuWithoutItsSelectionRecordStillAsksTheOnlineManagerButOpensNothing) {
    const uint32_t menu = OpenOver(OnlineMenuFile("MenuScene15"));
    // Frees the record made on opening. The init code is then run a second time with the heap
    // exhausted, so its allocation fails and the pointer stays 0.
    Send(menu, xui::kMsgDestroy);
    const std::vector<uint32_t> held = ExhaustHeap();
    MenuScene15::OnInit(guest(), ObjectOf(menu));
    // The blocks are returned before the press, so the press itself has memory to work with. The
    // missing record is then the one thing that differs from a normal menu.
    for (uint32_t block : held) heap().Free(block);
    ASSERT_EQ(uint32_t(GuestPtr<MenuScene15Object>(ObjectOf(menu))->selection_record), 0u);
    ClearReports();
    g_online_calls.clear();
    uint32_t handled = 0;
    Press(menu, Element(menu, OnlineText(OnlineMenuText::kJoinAId)), 1, &handled);
    // The button counts as handled and the search is started, even though no selection can be
    // opened. The lack of the record shows up as a single report.
    EXPECT_EQ(handled, 1u);
    EXPECT_EQ(g_online_calls, std::vector<std::string>{"join 1 2"});
    EXPECT_EQ(SceneHandle(guest(), SceneHandleName::kPopup), 0u);
    EXPECT_EQ(Faults(), 1u) << "the missing record is reported";
}

// ---- the online user prompt ----

TEST_F(OnlineMenusTest, PromptMakesThePressingUserTheOnlineUserAndSwallowsTheInertButton) {
    const uint32_t prompt =
        OpenOver("MenuScene25 prompt\n  Button " + OnlineText(OnlineMenuText::kPromptUserButtonId) +
                 " rect=0,0,10,10\n  Button Inert rect=0,20,10,10\n  Button other "
                 "rect=0,40,10,10\n");
    EXPECT_EQ(OnlineSceneActive(*Manager()), 1);
    uint32_t handled = 0;
    Press(prompt, Element(prompt, OnlineText(OnlineMenuText::kPromptUserButtonId)), 3, &handled);
    EXPECT_EQ(handled, 1u);
    EXPECT_EQ(int32_t(ActiveUserIndex(*Manager())), 3);
    EXPECT_EQ(g_online_calls, std::vector<std::string>{"select 3"});
    // Reset before each press, so that a 1 has to come from this button. "Inert" is reported as
    // handled without any call being made, while "other" is left to whoever else wants it.
    handled = 0;
    Press(prompt, Element(prompt, "Inert"), 1, &handled);
    EXPECT_EQ(handled, 1u);
    handled = 0;
    Press(prompt, Element(prompt, "other"), 1, &handled);
    EXPECT_EQ(handled, 0u);
    // The count and the active user are still those of the first press: the two later ones, made
    // by user 1, changed neither.
    EXPECT_EQ(g_online_calls.size(), 1u);
    EXPECT_EQ(int32_t(ActiveUserIndex(*Manager())), 3);
    Send(prompt, xui::kMsgDestroy);
    EXPECT_EQ(OnlineSceneActive(*Manager()), 0);
}

// ---- the audio levels ----

class AudioLevelsTest : public OnlineMenusTest {
  protected:
    // The three levels differ from each other, so a mix-up of their order would show. Profile user
    // 1 is signed in, and the write to the profile is later expected under that number.
    AudioLevelsTest() {
        Services()->gains[0] = 0.5f;
        Services()->gains[1] = 0.25f;
        Services()->gains[2] = 0.75f;
        Services()->profile_user = 1;
        xapi::SetSigninState(1, xapi::kSignedInLocally);
    }
    // Both controls run from 0 to 100, while the levels they stand for run from 0 to 1. With
    // both_controls false the file has no control for level 0, and level0_ is 0.
    uint32_t OpenLevels(bool both_controls = true) {
        std::string file = "MenuScene33 levels\n  RangeControl " +
                           OnlineText(OnlineMenuText::kLevel1ControlId) + " rect=0,0,10,10 range=0,100\n";
        if (both_controls)
            file += "  RangeControl " + OnlineText(OnlineMenuText::kLevel0ControlId) +
                    " rect=0,20,10,10 range=0,100\n";
        const uint32_t scene = OpenOver(file);
        level1_ = Element(scene, OnlineText(OnlineMenuText::kLevel1ControlId));
        level0_ = both_controls ? Element(scene, OnlineText(OnlineMenuText::kLevel0ControlId)) : 0;
        return scene;
    }
    // A control moved to `value` and the notification of it.
    void Move(uint32_t scene, uint32_t control, int32_t value) {
        // The value has to be set before the notification goes out, as the message carries the
        // control but not its new value. The code 11 is the one the scene reacts to; a test below
        // sends 2 and expects no effect.
        ASSERT_EQ(xui::UiSetElementValue(control, value), 0u);
        Send(scene, xui::kMsgNotify, {11, control, 0, 0});
    }
    float Level(uint32_t i) { return Services()->gains[i]; }

    uint32_t level1_ = 0;
    uint32_t level0_ = 0;
};

TEST_F(AudioLevelsTest, ControlsShowTheLevelsAndChangesDuringTheIntroAreIgnored) {
    const uint32_t scene = OpenLevels();
    // The level times 100 gives the position: 0.25 becomes 25 and 0.5 becomes 50.
    EXPECT_EQ(State(level1_).value, 25);
    EXPECT_EQ(State(level0_).value, 50);
    Send(scene, xui::kMsgTransitionStart, {1});  // the opening transition runs
    // The control does move to 90, but the level stays at 0.25 while the opening transition runs.
    // Once the end message has arrived, the same move takes effect.
    Move(scene, level1_, 90);
    EXPECT_EQ(Level(1), 0.25f) << "the intro still runs";
    Send(scene, xui::kMsgTransitionEnd, {1});
    Move(scene, level1_, 90);
    EXPECT_NEAR(Level(1), 0.9f, 1e-6);
    EXPECT_EQ(Level(0), 0.5f);
    // Message 12 and other codes change nothing.
    Send(scene, xui::kMsgFocusReturned, {scene, 0});
    ASSERT_EQ(xui::UiSetElementValue(level0_, 10), 0u);
    Send(scene, xui::kMsgNotify, {2, level0_, 0, 0});
    EXPECT_EQ(Level(0), 0.5f);
}

TEST_F(AudioLevelsTest, AMoveThenCloseWritesTheThreeLevelsToTheProfileOnce) {
    const uint32_t scene = OpenLevels();
    // Ends the opening transition. Until then moves are ignored, and the test would find nothing
    // to write.
    Send(scene, xui::kMsgTransitionEnd, {1});
    Move(scene, level0_, 80);
    Send(scene, xui::kMsgDestroy);
    const auto writes = xapi::ProfileWriteLog();
    // One moved level leads to one write holding all three, not to a write for each level. It is
    // made when the scene is destroyed.
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].user, 1u);
    EXPECT_EQ(writes[0].setting_id, 0x63E83FFFu);
    EXPECT_EQ(writes[0].type, 6u);
    std::vector<uint8_t> expected;
    // Compared bit for bit, so the moved level is formed as a product and not written as 0.8f. In
    // single precision 80 * 0.01f rounds to 0x3F4CCCCC, whereas 0.8f is 0x3F4CCCCD. The levels
    // follow in index order, each with its highest byte first, 12 bytes in all.
    for (float level : {float(80) * 0.01f, 0.25f, 0.75f}) {
        const uint32_t bits = std::bit_cast<uint32_t>(level);
        for (int shift = 24; shift >= 0; shift -= 8) expected.push_back(uint8_t(bits >> shift));
    }
    EXPECT_EQ(writes[0].bytes, expected);
}

TEST_F(AudioLevelsTest, MovingAwayAndBackPlaysTheStartLevelAgainAndWritesNothing) {
    const uint32_t scene = OpenLevels();
    Send(scene, xui::kMsgTransitionEnd, {1});
    // The first move changes the level that is playing at once, before anything is saved. Going
    // back to the starting position 25 restores it, and the scene then has no difference to write.
    Move(scene, level1_, 60);
    EXPECT_NEAR(Level(1), 0.6f, 1e-6);
    Move(scene, level1_, 25);
    EXPECT_EQ(Level(1), 0.25f) << "the slider and the level playing agree again";
    Send(scene, xui::kMsgDestroy);
    EXPECT_TRUE(xapi::ProfileWriteLog().empty());
    EXPECT_EQ(Level(1), 0.25f);
}

TEST_F(AudioLevelsTest, ALevelWhoseControlIsMissingIsLeftAsItIs) {
    Services()->gains[0] = 0.57f;  // 57 would not survive a round trip through the truncated level
    // Opens the scene without the control for level 0. The scene must still work for level 1, and
    // the missing control must be named in a report.
    const uint32_t scene = OpenLevels(false);
    EXPECT_TRUE(std::any_of(reports().begin(), reports().end(), [](const Report& r) {
        return r.text.find("EffectsLevel") != std::string::npos;
    })) << "the missing control is reported";
    Send(scene, xui::kMsgTransitionEnd, {1});
    Move(scene, level1_, 40);
    // Compared exactly, both after the other level has moved and after the scene is destroyed.
    // Reading a position for the missing control and turning it back into a level would change the
    // value.
    EXPECT_EQ(Level(0), 0.57f);
    Send(scene, xui::kMsgDestroy);
    EXPECT_EQ(Level(0), 0.57f);
    ASSERT_EQ(xapi::ProfileWriteLog().size(), 1u) << "level 1 moved";
}

}  // namespace
