// The main menu driven by pad keystrokes: the sign-in and storage-device
// waits before the team selection, the quit question and its answer, the
// blocked input while the menu is left, and the other buttons' screens.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "generated/default/core/system_services.h"
#include "generated/default/gfx/title_clock.h"
#include "generated/default/menus/front_end_flags.h"
#include "generated/default/menus/menu_scene08.h"
#include "generated/default/scenes/main_menu_texts.h"
#include "generated/default/scenes/menu_scene03.h"
#include "generated/default/scenes/scene_helpers.h"
#include "generated/default/scenes/ui_manager_fields.h"
#include "generated/default/sdk/xapi/xapi_config.h"
#include "generated/default/sdk/xapi/xapi_system_screens.h"
#include "generated/default/sdk/xapi/xapi_users.h"
#include "generated/default/sdk/xui/xui_framework.h"
#include "generated/default/sdk/xui/xui_types.h"
#include "generated/default/ui/ui_system.h"
#include "generated/default/ui/ui_manager.h"
#include "generated/default/ui/ui_tree_walks.h"
#include "generated/default/users/user_manager.h"
#include "generated/default/users/users_data.h"
#include "runtime/cpu/function_table.h"
#include "runtime/memory/guest_text.h"
#include "runtime/text/utf.h"
#include "tests/support/scene_init_probe.h"
#include "tests/support/scene_kit.h"

namespace {

using namespace title;

// PadPress sends this key to push whichever button has the user's focus.
constexpr uint16_t kMenuPadA = 0x5800;
constexpr uint16_t kMenuPadDown = 0x5811;

// A global because the fakes are plain functions that know nothing of the fixture. All of them
// append to it, so it also shows the order of calls across different fakes.
std::vector<std::string> g_menu_calls;
uint32_t g_device_choice = 0;  // what the device choice answers
// What the device check answers: with 0 the menu gives up, with 1 it opens the selection scene.
uint32_t g_device_ready = 0;

// The save-game manager's user check (slot 10) and device check (slot 2).
uint32_t FakeDeviceChoice(Guest&, uint32_t, uint32_t user, uint32_t size) {
    // Logs the user and the size asked for, as in "device choice 0 150".
    g_menu_calls.push_back("device choice " + std::to_string(user) + " " + std::to_string(size));
    return g_device_choice;
}
TITLE_FUNCTION_SYNTHETIC(FakeDeviceChoice);
uint32_t FakeDeviceReady(Guest&, uint32_t, uint32_t user, uint32_t) {
    g_menu_calls.push_back("device ready " + std::to_string(user));
    return g_device_ready;
}
TITLE_FUNCTION_SYNTHETIC(FakeDeviceReady);

// Takes the place of RequestQuit, so a quit leaves a line in the log and the test goes on.
void RecordQuit(Guest&) { g_menu_calls.push_back("quit"); }
void RecordWalkB(Guest&, uint32_t user) { g_menu_calls.push_back("walk B " + std::to_string(user)); }
void RecordWalkC(Guest&, uint32_t user) { g_menu_calls.push_back("walk C " + std::to_string(user)); }
// Takes the place of ResetUiLayer, so "font 3" in the log means that function was called with 3.
void RecordFont(Guest&, uint32_t slot) { g_menu_calls.push_back("font " + std::to_string(slot)); }

// The button names are what the tests press by; "somewhere", used in the blocked-input test, is
// deliberately not among them.
const char kMainMenuFile[] =
    "MenuScene03 main rect=0,0,320,240\n"
    "  Button PlayVersus rect=10,10,100,30\n"
    "  Button PlaySeason rect=10,50,100,30\n"
    "  Button Quit rect=10,90,100,30\n"
    "  Button QuitAlt rect=10,130,100,30\n"
    "  Button Online rect=150,10,100,30\n"
    "  Button Achievements rect=150,50,100,30\n"
    "  Button Extras rect=150,90,100,30\n"
    "  Button Inert rect=150,130,100,30\n"
    "  Button OnlineHub rect=150,170,100,30\n";

// Fixture that opens the main menu over faked services. The sign-in screen, the device checks, the
// quit and the tree walks are replaced by recorders, and a test plays the system's part itself:
// SignIn changes a user's state, SystemScreen opens and closes the system screen, and PadPress
// pushes a button. Every scene behind the menu except the message scene is a probe that records
// the bytes it was opened with.
class MainMenuTest : public test::SceneKit {
  protected:
    MainMenuTest() {
        // These logs and answers are globals that outlive a test, so each test starts by resetting
        // them.
        g_menu_calls.clear();
        test::ProbeInits().clear();
        g_device_choice = 0;
        g_device_ready = 0;
        xapi::ResetConsoleConfig();
        xapi::ResetUserSlots();
        xapi::ResetSystemScreens();
        // The handler only answers 0. It signs nobody in, so a test has to change the user's state
        // itself.
        xapi::SetSigninUIHandler([](uint32_t, uint32_t) { return 0u; });
        // The replacements go in before the menu opens, so that calls made while it opens reach
        // the recorders too.
        Replace(GuestAddressOf<&RequestQuit>(), &TranslatedEntry<&RecordQuit>);
        Replace(GuestAddressOf<&WalkUiTreeB>(), &TranslatedEntry<&RecordWalkB>);
        Replace(GuestAddressOf<&WalkUiTreeC>(), &TranslatedEntry<&RecordWalkC>);
        Replace(GuestAddressOf<&ResetUiLayer>(), &TranslatedEntry<&RecordFont>);

        // The class must be known before any scene file that names Probe is opened.
        test::RegisterInitProbeClass(Alloc(test::kInitProbeBlockSize));
        // The services (whose system-screen flag the script moves) and the
        // users, all signed out.
        Store32(system_services_data::kSystemEventDispatcher, Alloc(64));
        services_ = Alloc(64);
        Store32(system_services_data::kSystemServices, services_);
        CreateUserManager(guest());
        // The save-game manager's two checks.
        const uint32_t table = Alloc(17 * 4);
        // Table entries are 4 bytes wide, so slot 10 is at offset 40 and slot 2 at offset 8. Only
        // these two are filled with functions.
        Store32(table + 4 * 10, GuestAddressOf<&FakeDeviceChoice>());
        Store32(table + 4 * 2, GuestAddressOf<&FakeDeviceReady>());
        const uint32_t saves = Alloc(16);
        // The object's first word points at its function table, which is how the menu's calls
        // arrive at the two fakes.
        Store32(saves, table);
        Store32(users_data::kNameSlotInstance, saves);

        // All four screens get the same probe scene. Its button "go" is there so that a test can
        // check where the focus lands.
        for (auto file : {MainMenuText::kSelectionSceneFile, MainMenuText::kOnlineSceneFile,
                          MainMenuText::kExtrasSceneFile, MainMenuText::kOnlineHubSceneFile}) {
            WriteScene(FileOf(file), "Probe next\n  Button go rect=0,0,10,10\n");
        }
        WriteScene(SceneText::kMessageSceneFile,
                   "MenuScene08 msg\n"
                   "  RangeControl MessageText rect=0,0,300,40\n"
                   "  Button ButtonA rect=0,50,100,40\n"
                   "  Button ButtonB rect=120,50,100,40\n"
                   "  Element Busy rect=0,100,20,20\n");
        WriteScene("main.scn", kMainMenuFile);
        WriteStringTable({{"MENU_QUIT", "Leave the game?"}, {"MENU_ONLINE_NEEDED", "Online only"}});
        menu_ = Open("main.scn");
        Show(menu_);
        // Parameter 1 plays the menu's first arrival; the blocked-input test sends 2 for leaving
        // and 3 for coming back.
        Send(menu_, xui::kMsgTransitionStart, {1});
        // Opening the menu may itself log calls and reports, so both are cleared and tests can
        // compare whole logs.
        ClearReports();
        g_menu_calls.clear();
    }
    ~MainMenuTest() override {
        // The manager goes first, while the service words it was created under are still set.
        DestroyUserManager(guest());
        Store32(users_data::kNameSlotInstance, 0);
        Store32(system_services_data::kSystemServices, 0);
        Store32(system_services_data::kSystemEventDispatcher, 0);
        xapi::ResetUserSlots();
        xapi::ResetConsoleConfig();
        xapi::ResetSystemScreens();
        // Undone newest first, so an address replaced twice would end with the function it had at
        // the start.
        for (auto it = replaced_.rbegin(); it != replaced_.rend(); ++it)
            tern::runtime::OverrideFunction(it->first, it->second);
    }
    void Replace(uint32_t address, PPCFunc* fake) {
        // Keeps what the override returned, which the destructor hands back to put the earlier
        // function in place.
        replaced_.emplace_back(address, tern::runtime::OverrideFunction(address, fake));
    }
    static std::string FileOf(MainMenuText text) {
        return tern::text::Utf16ToUtf8(tern::memory::ReadGuestWide(MainMenuTextAddress(text), 31));
    }

    // Sets the platform's state first and then refreshes the user manager's record. In the other
    // order the record would still hold the old state.
    void SignIn(uint32_t user, uint32_t platform_state) {
        xapi::SetSigninState(user, platform_state);
        RefreshUserRecord(guest(), GuestPtr<UserManager>(Load32(user_manager_data::kCreatedManager)),
                          int32_t(user));
    }
    // Sets the flag and runs frames, because the menu notices a system screen by watching the flag
    // from frame to frame. A whole visit is SystemScreen(1) followed by SystemScreen(0).
    void SystemScreen(uint8_t showing) {
        GuestPtr<SystemServices>(services_)->system_ui_showing = showing;
        PumpFrames();
    }
    // A pad press of the named button by `user`.
    void PadPress(uint8_t user, const std::string& button) {
        // Focus is kept per user, and the key goes to the element that user has focused, so the
        // focus must be set before the key is sent. A result of 0 means it was.
        ASSERT_EQ(xui::UiSetFocus(guest(), Element(menu_, button), user), 0u);
        PressKey(user, kMenuPadA);
        PumpKeys();
    }
    // Gives 0 while the named scene has not been opened, which is how the tests see that nothing
    // came up.
    uint32_t Opened(SceneHandleName name) { return SceneHandle(guest(), name); }
    GuestPtr<MenuScene03Object> Menu() { return GuestPtr<MenuScene03Object>(ObjectOf(menu_)); }
    GuestPtr<UiManager> Manager() { return GetUiManager(guest()); }

    uint32_t menu_ = 0;
    uint32_t services_ = 0;
    std::vector<std::pair<uint32_t, PPCFunc*>> replaced_;
};

TEST_F(MainMenuTest, SignedOutPlayWaitsForTheSigninScreenThenTheDeviceChoiceBeforeTheSelection) {
    // The first round has the device choice put up a screen, which adds a second wait; in the
    // second round it answers 0 and the selection opens at once.
    for (bool device_choice : {true, false}) {
        SCOPED_TRACE(device_choice);
        xapi::ResetSystemScreens();
        g_menu_calls.clear();
        test::ProbeInits().clear();
        SignIn(0, xapi::kNotSignedIn);
        // Zeroed by hand so that a nonzero handle later proves the scene opened in this round.
        Store32(SceneHandleWord(guest(), SceneHandleName::kPopup), 0);
        g_device_choice = device_choice ? 1 : 0;
        g_device_ready = 1;

        PadPress(0, "PlayVersus");
        EXPECT_EQ(xapi::SystemCallLog(), std::vector<std::string>{"XamShowSigninUI(2, 1)"});
        EXPECT_EQ(Menu()->awaiting_screen_open, 1);
        // The menu remembers what the press was for, so it can carry on once the screen has
        // closed.
        EXPECT_EQ(uint32_t(Menu()->pending_kind), uint32_t(kPendingSelection));

        // Frames before the screen shows, and while it shows, resume nothing.
        PumpFrames(3);
        // The user is signed in before the screen even shows, and still nothing resumes: the menu
        // waits for the screen to close, not for the state to change.
        SignIn(0, xapi::kSignedInLocally);
        SystemScreen(1);
        SystemScreen(1);
        EXPECT_TRUE(g_menu_calls.empty());
        // Closing the system screen lets the user manager take the latch down
        // again, as the platform's notification would.
        SetSigninUIActive(guest(), GuestPtr<UserManager>(Load32(user_manager_data::kCreatedManager)), 0);
        SystemScreen(0);
        if (device_choice) {
            EXPECT_EQ(g_menu_calls, std::vector<std::string>{"device choice 0 150"});
            // The same flag now serves the second wait, this time for the device screen;
            // pending_stage tells the two waits apart.
            EXPECT_EQ(Menu()->awaiting_screen_open, 1);
            EXPECT_EQ(uint32_t(Menu()->pending_stage), uint32_t(kStageAfterDeviceChoice));
            EXPECT_EQ(DeviceChoicePending(*Manager()), 1);
            EXPECT_EQ(DeviceChoiceUser(*Manager()), 0);
            EXPECT_EQ(Opened(SceneHandleName::kPopup), 0u);
            // The second visit, to the device screen. Its closing triggers a single ready check,
            // and only then does the selection open.
            SystemScreen(1);
            SystemScreen(0);
            EXPECT_EQ(std::count(g_menu_calls.begin(), g_menu_calls.end(), "device ready 0"), 1);
        }
        ASSERT_NE(Opened(SceneHandleName::kPopup), 0u);
        ASSERT_EQ(test::ProbeInits().size(), 1u);
        // The third byte is the user and the fourth is 1 for PlaySeason, so PlayVersus by user 0
        // gives all zeros.
        EXPECT_EQ(test::ProbeInits()[0], (std::array<uint8_t, 4>{0, 0, 0, 0}));
        EXPECT_EQ(FocusOf(0), Element(Opened(SceneHandleName::kPopup), "go"));
        // The wait is over: later screens resume nothing.
        const size_t calls = g_menu_calls.size();
        // A full visit with nothing pending must log no call, or a later system screen would open
        // the selection again.
        SystemScreen(1);
        SystemScreen(0);
        EXPECT_EQ(g_menu_calls.size(), calls);
        // Goes back to the menu, since the next round presses its buttons again.
        xui::UiNavigateToScene(guest(), Opened(SceneHandleName::kPopup), menu_, kAnyUser);
    }
}

TEST_F(MainMenuTest, ADeviceThatIsNotReadyAfterTheChoiceOpensNothing) {
    // Already signed in, so the press skips the sign-in wait and goes straight to the device
    // choice.
    SignIn(2, xapi::kSignedInLocally);
    g_device_choice = 1;
    g_device_ready = 0;
    PadPress(2, "PlaySeason");
    EXPECT_EQ(int32_t(ActiveUserIndex(*Manager())), 2);
    EXPECT_EQ(g_menu_calls, std::vector<std::string>{"device choice 2 150"});
    SystemScreen(1);
    SystemScreen(0);
    // Counted rather than compared as a whole log, because the device choice line comes before it.
    EXPECT_EQ(std::count(g_menu_calls.begin(), g_menu_calls.end(), "device ready 2"), 1);
    EXPECT_EQ(Opened(SceneHandleName::kPopup), 0u);
    // Ready on the next try: the alternative layout for user 2.
    g_device_ready = 1;
    // The second press goes through the choice and its wait from the start, which works only if
    // the failed try left no wait behind.
    PadPress(2, "PlaySeason");
    SystemScreen(1);
    SystemScreen(0);
    // A single init record for two presses: the failed try opened no scene.
    ASSERT_EQ(test::ProbeInits().size(), 1u);
    EXPECT_EQ(test::ProbeInits()[0], (std::array<uint8_t, 4>{0, 0, 2, 1}));
}

TEST_F(MainMenuTest, TheQuitQuestionQuitsOnlyWhenItsFirstButtonWasPressed) {
    PadPress(0, "Quit");
    const uint32_t message = Opened(SceneHandleName::kMessage);
    ASSERT_NE(message, 0u);
    EXPECT_EQ(MessageSceneKind(), uint32_t(kMessageQuit));
    EXPECT_EQ(State(Element(message, "MessageText")).text, "Leave the game?");

    // The second button: the focus comes back without the request flag.
    uint32_t handled = 0;
    // Sent by hand in place of the message scene closing. Whether the first button was pressed is
    // known only from the request flag, which is still down here.
    Send(menu_, xui::kMsgFocusReturned, {menu_, 0}, &handled);
    EXPECT_EQ(handled, 0u);
    EXPECT_EQ(MessageSceneKind(), 0u);
    EXPECT_TRUE(g_menu_calls.empty() || g_menu_calls.back() != "quit");

    // The first button of a quit question.
    g_menu_calls.clear();
    // Sets up the state that the first button leaves behind: the kind of the question and the
    // raised flag.
    SetMessageSceneKind(kMessageQuit);
    SetFrontEndRequestFlag(1);
    Send(menu_, xui::kMsgFocusReturned, {menu_, 0}, &handled);
    EXPECT_EQ(handled, 1u);
    EXPECT_EQ(g_menu_calls, std::vector<std::string>{"quit"});
    EXPECT_EQ(MessageSceneKind(), 0u);
    // The flag is taken down with the answer, so it cannot count as a yes to a later question.
    EXPECT_EQ(FrontEndRequestFlag(), 0);

    // A notice's first button only resets the kind.
    g_menu_calls.clear();
    // The flag is up as before but the kind differs, so it takes both together to quit.
    SetMessageSceneKind(kMessageOneButton);
    SetFrontEndRequestFlag(1);
    handled = 0;
    Send(menu_, xui::kMsgFocusReturned, {menu_, 0}, &handled);
    EXPECT_EQ(handled, 0u);
    EXPECT_TRUE(g_menu_calls.empty());
    EXPECT_EQ(MessageSceneKind(), 0u);
}

TEST_F(MainMenuTest, PressesBetweenLeavingAndComingBackAreOnlyMarkedHandled) {
    ActiveUserIndex(*Manager()) = 1;
    g_menu_calls.clear();
    Send(menu_, xui::kMsgTransitionStart, {2});
    // Leaving walks the tree for each of the four users except the active one, here user 1.
    EXPECT_EQ(g_menu_calls, (std::vector<std::string>{"walk B 0", "walk B 2", "walk B 3"}));
    for (const char* button : {"Quit", "Extras", "PlayVersus", "somewhere"}) {
        SCOPED_TRACE(button);
        uint32_t handled = 0;
        // Pressed by user 3 while user 1 is active, so a blocked press that still named its user
        // would show in the check after the loop.
        Press(menu_, Element(menu_, button), 3, &handled);
        // Marking the press handled also keeps a button's own navigation from running; the last
        // OnlineHub case below shows that an unhandled press lets it run.
        EXPECT_EQ(handled, 1u);
    }
    EXPECT_EQ(Opened(SceneHandleName::kMessage), 0u);
    EXPECT_EQ(Opened(SceneHandleName::kExtras), 0u);
    EXPECT_TRUE(xapi::SystemCallLog().empty());
    EXPECT_EQ(int32_t(ActiveUserIndex(*Manager())), 1) << "a blocked press names no user";

    // Coming back: the menu takes the focus of every user and works again.
    g_menu_calls.clear();
    // Both flags are raised by hand, so that finding them at 0 proves the return cleared them.
    OptionsSceneFlag(*Manager()) = 1;
    OnlineSceneActive(*Manager()) = 1;
    Send(menu_, xui::kMsgTransitionStart, {3});
    EXPECT_EQ(g_menu_calls, (std::vector<std::string>{"font 3", "walk C 255"}));
    EXPECT_EQ(OptionsSceneFlag(*Manager()), 0);
    EXPECT_EQ(OnlineSceneActive(*Manager()), 0);
    EXPECT_EQ(GetCurrentSceneHandle(guest()), menu_);
    uint32_t handled = 0;
    Press(menu_, Element(menu_, "Extras"), 3, &handled);
    EXPECT_EQ(handled, 1u);
    EXPECT_NE(Opened(SceneHandleName::kExtras), 0u);
    // The same user whose presses were ignored above is now taken as the active one.
    EXPECT_EQ(int32_t(ActiveUserIndex(*Manager())), 3);
}

// One press by user 1, with the state it starts from and everything it may cause. A press opens at
// most one of the watched scenes, so a single name is enough.
struct MenuButtonCase {
    const char* button;
    uint32_t platform_state;  // of user 1
    bool privilege;
    std::vector<std::string> system_calls;
    SceneHandleName opens;  // kCount: nothing
    uint32_t message_kind;  // of an opened message scene
    uint32_t handled;
};

TEST_F(MainMenuTest, EachButtonAsksForWhatItNeedsBeforeItsScreen) {
    // Online needs an online user: signed out asks for a sign-in, signed in locally shows a
    // notice, online opens the scene. OnlineHub needs the privilege as well, so an online user
    // without it still gets the notice. Achievements is content with a local sign-in, and Extras
    // asks for nothing. The device choice answers 0 throughout, so no case waits for a device.
    const MenuButtonCase cases[] = {
        {"Online", xapi::kNotSignedIn, false, {"XamShowSigninUI(1, 2)"}, SceneHandleName::kCount, 0, 1},
        {"Online", xapi::kSignedInLocally, false, {}, SceneHandleName::kMessage, kMessageOneButton, 1},
        {"Online", xapi::kSignedInOnline, false, {}, SceneHandleName::kOnline, 0, 1},
        {"Achievements", xapi::kNotSignedIn, false, {"XamShowSigninUI(1, 1)"}, SceneHandleName::kCount, 0, 1},
        {"Achievements",
         xapi::kSignedInLocally,
         false,
         {"XamShowAchievementsUI(1, 0)"},
         SceneHandleName::kCount,
         0,
         1},
        {"Extras", xapi::kNotSignedIn, false, {}, SceneHandleName::kExtras, 0, 1},
        {"Inert", xapi::kSignedInOnline, false, {}, SceneHandleName::kCount, 0, 1},
        {"OnlineHub", xapi::kNotSignedIn, false, {"XamShowSigninUI(1, 2)"}, SceneHandleName::kCount, 0, 1},
        {"OnlineHub", xapi::kSignedInLocally, false, {}, SceneHandleName::kMessage, kMessageOneButton, 1},
        {"OnlineHub", xapi::kSignedInOnline, false, {}, SceneHandleName::kMessage, kMessageOneButton, 1},
        // With the privilege and no device choice, the button's own navigation runs.
        {"OnlineHub", xapi::kSignedInOnline, true, {}, SceneHandleName::kCount, 0, 0},
    };
    for (const MenuButtonCase& c : cases) {
        SCOPED_TRACE(std::string(c.button) + " " + std::to_string(c.platform_state) + " " +
                     std::to_string(c.privilege));
        xapi::ResetSystemScreens();
        // An earlier case may have asked for a sign-in, and the latch from that request must not
        // carry over into this one.
        SetSigninUIActive(guest(), GuestPtr<UserManager>(Load32(user_manager_data::kCreatedManager)), 0);
        xapi::UserSlotProfile profile;
        // The profile is set before SignIn, whose refresh is what brings the user manager's record
        // up to date.
        profile.privilege_granted = c.privilege;
        xapi::SetUserSlotProfile(1, profile);
        SignIn(1, c.platform_state);
        // Clears the handles of earlier cases, so that only a scene opened by this press counts.
        for (auto name : {SceneHandleName::kMessage, SceneHandleName::kOnline, SceneHandleName::kExtras})
            Store32(SceneHandleWord(guest(), name), 0);
        SetMessageSceneKind(0);

        uint32_t handled = 0;
        Press(menu_, Element(menu_, c.button), 1, &handled);
        EXPECT_EQ(handled, c.handled);
        EXPECT_EQ(xapi::SystemCallLog(), c.system_calls);
        // Looks at all three scenes, so a wrong scene opening beside the right one fails too. With
        // kCount no name matches, and all three must stay closed.
        for (auto name : {SceneHandleName::kMessage, SceneHandleName::kOnline, SceneHandleName::kExtras})
            EXPECT_EQ(Opened(name) != 0, name == c.opens) << uint32_t(name);
        if (c.opens == SceneHandleName::kMessage) {
            EXPECT_EQ(MessageSceneKind(), c.message_kind);
        }
        // Leads back to the menu, so that the next case does not start with another scene in
        // front.
        if (const uint32_t shown = Opened(c.opens)) xui::UiNavigateToScene(guest(), shown, menu_, kAnyUser);
    }
}

TEST_F(MainMenuTest, SigninForTheOnlineSceneResumesOnlyForAnOnlineUser) {
    SignIn(1, xapi::kNotSignedIn);
    Press(menu_, Element(menu_, "Online"), 1);
    SignIn(1, xapi::kSignedInLocally);  // signed in, but not online
    // Closing the screen resumes the pending press, which checks the user again; a local sign-in
    // is not enough for the online scene.
    SystemScreen(1);
    SystemScreen(0);
    EXPECT_EQ(Opened(SceneHandleName::kOnline), 0u);
    Press(menu_, Element(menu_, "Online"), 1);  // now a notice, no sign-in
    // The second press finds a signed-in user, so it shows the notice instead of asking for a
    // sign-in again.
    EXPECT_EQ(MessageSceneKind(), uint32_t(kMessageOneButton));
}

}  // namespace
