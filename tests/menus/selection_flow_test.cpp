// The team selection in motion: two local players by pad keys into the match
// options scene, the peer's entries, the registrations across transitions
// and teardown, the buttons, and the online B key.

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "generated/default/app/roster_team.h"
#include "generated/default/app/title_app.h"
#include "generated/default/menus/menu_scene06.h"
#include "generated/default/menus/selection_scene_callbacks.h"
#include "generated/default/menus/selection_texts.h"
#include "generated/default/online/online_manager.h"
#include "generated/default/online/online_session.h"
#include "generated/default/scenes/scene_helpers.h"
#include "generated/default/scenes/ui_manager_fields.h"
#include "generated/default/sdk/xapi/xapi_config.h"
#include "generated/default/sdk/xapi/xapi_system_screens.h"
#include "generated/default/sdk/xapi/xapi_users.h"
#include "generated/default/sdk/xui/xui_framework.h"
#include "generated/default/sdk/xui/xui_types.h"
#include "generated/default/ui/ui_frame.h"
#include "generated/default/users/user_manager.h"
#include "runtime/cpu/function_table.h"
#include "runtime/input/input_system.h"
#include "runtime/input/sdl_input_driver.h"
#include "runtime/ui/sdl_windowed_app_context.h"
#include "runtime/ui/window.h"
#include "tests/menus/selection_scene_fixture.h"
#include "tests/support/virtual_controller.h"

namespace {

using namespace title;

// The virtual key codes that XInput gives to pad buttons in keystroke events.
constexpr uint16_t kA = 0x5800, kB = 0x5801, kX = 0x5802, kStart = 0x5814;
using namespace test::selection_teams;

std::vector<std::string> g_selection_online_calls;
// Takes the place of QuitSession, so a test can see that the scene asked to leave without a
// session having to exist.
void RecordSelectionQuit(Guest&, uint32_t) { g_selection_online_calls.push_back("leave"); }

class SelectionFlowTest : public test::SelectionSceneFixture {
  protected:
    // The override hands back the function it displaced, which the destructor needs. The call log
    // is global and is emptied for each test.
    SelectionFlowTest() {
        g_selection_online_calls.clear();
        replaced_quit_ = tern::runtime::OverrideFunction(GuestAddressOf<&QuitSession>(),
                                                         &TranslatedEntry<&RecordSelectionQuit>);
    }
    ~SelectionFlowTest() override {
        // Function overrides last beyond the test, so without this the next user of QuitSession
        // would still reach the recorder.
        tern::runtime::OverrideFunction(GuestAddressOf<&QuitSession>(), replaced_quit_);
        xapi::ResetConsoleConfig();
    }
    GuestPtr<UiManager> Manager() { return GetUiManager(guest()); }
    // Sends one render message. Entries received from the peer wait until then, so a test queues
    // them first and calls this to have them applied.
    uint32_t Frame() { return Send(scene_, xui::kMsgRender, {0, 0, 0, 0, 0}); }
    // Goes from button number to element name to element, then presses it as the given user. Pass
    // a handled word set to 0 to see whether the scene took the press.
    uint32_t Button(uint32_t b, uint8_t user, uint32_t* handled) {
        return Press(scene_, xui::FindElement(scene_, SelectionText(SelectionButtonId(b))), user, handled);
    }
    // The words of side A and side B lie next to each other in guest memory, four bytes apart.
    std::pair<uint32_t, uint32_t> ControlWords() {
        return {Load32(control_words_), Load32(control_words_ + 4)};
    }
    OnlineManagerPtr Online() { return OnlineManagerPtr(GetOnlineManager(guest())); }
    // Looks for the text anywhere in a report, so the cases can name just the part that matters to
    // them.
    bool Logged(const std::string& needle) {
        return std::any_of(reports().begin(), reports().end(),
                           [&](const Report& r) { return r.text.find(needle) != std::string::npos; });
    }
    // Debug prints are allowed. Any other report is recorded as a failure with its text, so the
    // output says what went wrong and not just how many there were.
    size_t Assertions() {
        size_t n = 0;
        for (const Report& r : reports()) {
            if (r.kind == ReportKind::DebugPrintf || r.kind == ReportKind::DebugPrintfPrefixed) continue;
            ADD_FAILURE() << r.text;
            ++n;
        }
        return n;
    }

    PPCFunc* replaced_quit_ = nullptr;
};

// ---- two local players by pad keys ----

TEST_F(SelectionFlowTest, TwoPlayersJoinConfirmAndAdvanceByPadKeys) {
    // Without a sign-in state for user 1 their START would lead to the sign-in screen instead of
    // to side B.
    xapi::SetSigninState(1, xapi::kSignedInLocally);
    OpenSelection(0, 0, 0, 0);
    // START reaches the scene through its registered key callback, so the rest of the test depends
    // on this.
    ASSERT_EQ(Obj()->callbacks_registered, 1);

    // START from controller 1, whose keys go to the front end's hooks.
    SetUserInputRedirect(guest(), 1);
    PressKey(1, kStart);
    PumpKeys();
    // Ends the redirect, so that the A presses of controller 1 below go to the scene like those of
    // controller 0.
    ClearUserInputRedirect(guest(), 1);
    EXPECT_EQ(int32_t(SecondUserIndex(*Manager())), 1);
    // Once the second player joins, side A stops browsing for side B, and focus for user 1 moves
    // to side B's current item.
    EXPECT_EQ(Obj()->browse_a, 0);
    EXPECT_EQ(FocusOf(1), Child(kCurrentB));
    EXPECT_EQ(TextOfElement(Child(kPromptText)), "Joined");

    // Both presses are queued before one pump, so the two confirmations must not get in each
    // other's way.
    PressKey(0, kA);
    PressKey(1, kA);
    PumpKeys();
    EXPECT_EQ(Obj()->confirmed_a, 1);
    EXPECT_EQ(Obj()->confirmed_b, 1);
    EXPECT_EQ(TextOfElement(Child(kPromptText)), "Ready");
    // Nobody moved the selection, so the two sides confirm the items they started on.
    EXPECT_EQ(SideRecord(0), Team(kHaw));
    EXPECT_EQ(SideRecord(1), Team(kBay));

    // Both sides are confirmed by now, so an A press could advance. It has to come from the first
    // player to do so.
    PressKey(1, kA);
    PumpKeys();
    EXPECT_TRUE(ProbeValues().empty()) << "the second player does not advance";

    PressKey(0, kA);
    PumpKeys();
    // The options scene is created with the value 2 when two players advance, and each side's
    // control word holds its player's user index.
    EXPECT_EQ(ProbeValues(), std::vector<uint32_t>{2});
    EXPECT_EQ(ControlWords(), std::make_pair(0u, 1u));
    EXPECT_NE(SceneHandle(guest(), SceneHandleName::kScheduleGame), 0u);
}

// One person alone presses START while side A browses: they become the second
// player too. The sign-in hook at its default answers "not signed in" for
// everyone, so the sign-in screen opens and nobody joins; with the live menu
// allowed (kel_disable_live_menu=false) the hook answers "signed in locally"
// and that person takes side B as well.
uint32_t g_signin_hook_answer = 0;
// Guest functions return their result in register r3, so this answers every sign-in query with the
// value of the current case.
void SigninStateAsTheHookAnswers(PPCContext& ctx, uint8_t*) { ctx.r3.u64 = g_signin_hook_answer; }

// One run per hook answer. system_calls lists the system screens expected, which is empty when the
// person can join directly.
struct OnePersonStartCase {
    const char* name;
    uint32_t hook_answer;
    bool joins;
    std::vector<std::string> system_calls;
};

class OnePersonStartTest : public SelectionFlowTest,
                           public ::testing::WithParamInterface<OnePersonStartCase> {
  protected:
    // The answer is set before the hook goes in, so no query can see the value of an earlier case.
    OnePersonStartTest() {
        g_signin_hook_answer = GetParam().hook_answer;
        replaced_signin_ =
            tern::runtime::OverrideFunction(xapi::kXamUserGetSigninStateThunk, &SigninStateAsTheHookAnswers);
    }
    // Runs before the base class destructor, so the sign-in hook is gone by the time the shared
    // clean-up happens.
    ~OnePersonStartTest() override {
        tern::runtime::OverrideFunction(xapi::kXamUserGetSigninStateThunk, replaced_signin_);
    }
    PPCFunc* replaced_signin_ = nullptr;
};

TEST_P(OnePersonStartTest, WhileSideABrowses) {
    const OnePersonStartCase& c = GetParam();
    OpenSelection(0, 0, 0, 0);
    // The case is about START during browsing, so side A must be choosing for both when the key
    // arrives.
    ASSERT_EQ(Obj()->browse_a, 1);
    // Empties the system call log, so that it holds the calls caused by START alone.
    xapi::ResetSystemScreens();

    SetUserInputRedirect(guest(), 0);
    PressKey(0, kStart);
    PumpKeys();
    ClearUserInputRedirect(guest(), 0);

    // The index becomes 0 in both cases: it is written even when the sign-in query then keeps the
    // person from joining.
    EXPECT_EQ(int32_t(SecondUserIndex(*Manager())), 0) << "the one who pressed START";
    EXPECT_EQ(xapi::SystemCallLog(), c.system_calls);
    // A refused join leaves side A browsing, so the person can go on as before once the sign-in
    // screen closes.
    EXPECT_EQ(Obj()->browse_a, c.joins ? 0 : 1);
    if (c.joins) {
        EXPECT_EQ(FocusOf(0), Child(kCurrentB));
        EXPECT_EQ(TextOfElement(Child(kPromptText)), "Joined");
    } else {
        EXPECT_NE(FocusOf(0), Child(kCurrentB));
    }
}

// With answer 0 the sign-in screen is opened and nobody joins; with answer 1 no screen is opened.
// GoogleTest accepts just letters, digits and underscores in these names, hence names without
// spaces.
INSTANTIATE_TEST_SUITE_P(
    SignInHook, OnePersonStartTest,
    ::testing::Values(OnePersonStartCase{"AtItsDefault", 0, false, {"XamShowSigninUI(2, 1)"}},
                      OnePersonStartCase{"LiveMenuAllowed", 1, true, {}}),
    [](const ::testing::TestParamInfo<OnePersonStartCase>& info) { return std::string(info.param.name); });

// The same two players with the second on a game controller, through the
// runtime's own input driver: an SDL virtual controller beside the keyboard
// becomes controller 1, its Start joins side B and the advance gives side B
// to controller 1. Its window takes the keyboard focus of the shared display,
// so the suite's name puts it among the window tests.
class SelectionFlowWindowTest : public SelectionFlowTest {};

TEST_F(SelectionFlowWindowTest, AGameControllerBesideTheKeyboardJoinsAndTakesSideB) {
    tern::ui::SDLWindowedAppContext context;
    // Machines without a display skip the test instead of failing it.
    if (!context.Initialize()) GTEST_SKIP() << "needs a display";
    const auto window = OpenWindow(context, "selection");
    ASSERT_TRUE(window);
    ASSERT_TRUE(Input().AddDriver(tern::input::CreateDefaultInputSystem(true)));
    // The input system gets a bare pointer to the window, so it has to be detached before the
    // window is destroyed at the end.
    Input().AttachWindow(window.get());

    test::VirtualController controller("second player");
    ASSERT_TRUE(controller.plugged()) << SDL_GetError();
    SDL_Joystick* joystick = controller.joystick();
    // A controller is found some time after it is plugged in. Waiting until user 1 reports no
    // buttons held keeps the first press from being lost.
    ASSERT_TRUE(PumpUntil(context, [&] { return ControllerButtons() == 0; }))
        << "the controller never joined as user 1";

    // As in the pad key test, user 1 has to be signed in for START to join.
    xapi::SetSigninState(1, xapi::kSignedInLocally);
    OpenSelection(0, 0, 0, 0);
    SetUserInputRedirect(guest(), 1);
    // The SDL button is what gets pressed on the device and the runtime's button is what should
    // arrive at the other end.
    PressController(context, joystick, SDL_CONTROLLER_BUTTON_START, tern::input::kButtonStart);
    ClearUserInputRedirect(guest(), 1);
    EXPECT_EQ(int32_t(SecondUserIndex(*Manager())), 1) << "the controller's Start joins the second player";
    EXPECT_EQ(FocusOf(1), Child(kCurrentB));

    // The keyboard side still acts as user 0, so the two confirmations arrive through different
    // sources.
    PressKey(0, kA);
    PumpKeys();
    PressController(context, joystick, SDL_CONTROLLER_BUTTON_A, tern::input::kButtonA);
    EXPECT_EQ(Obj()->confirmed_a, 1);
    EXPECT_EQ(Obj()->confirmed_b, 1);
    PressKey(0, kA);
    PumpKeys();
    EXPECT_EQ(ProbeValues(), std::vector<uint32_t>{2});
    EXPECT_EQ(ControlWords(), std::make_pair(0u, 1u)) << "side B is played by controller 1";

    // Has to come before the window goes out of scope, since the input system still holds the
    // pointer to it.
    Input().DetachWindow();
    controller.Unplug();
}

TEST_F(SelectionFlowTest, AfterXTheSecondSideIsTheComputersAndTheAdvanceWritesBothZero) {
    OpenSelection(0, 0, 0, 0);
    // Makes users 0 and 1 the players, so that user 2 below is a third person.
    SetPlayers(0, 1);
    Obj()->browse_a = 0;
    uint32_t handled = 0;
    Button(1, 2, &handled);  // a third controller's press: the waiting indicator
    // X is pressed from the waiting state, so the test first makes sure the indicator is really
    // up.
    ASSERT_EQ(Obj()->wait_shown, 1);

    // X gives up waiting for a second person: the side counts as joined and shows "CPU" as its
    // code.
    EXPECT_EQ(Key(scene_, kX, 0), 1u);
    EXPECT_EQ(Obj()->second_joined, 1);
    EXPECT_EQ(Code(1), "CPU");
    // One press confirms both sides, as there is no second person who could confirm side B.
    EXPECT_EQ(Key(scene_, kA, 0), 1u);
    EXPECT_EQ(Obj()->confirmed_a, 1);
    EXPECT_EQ(Obj()->confirmed_b, 1);
    // The second press advances with the same creation value as for two players. What differs is
    // the control words: both are 0 here, against 0 and 1 there.
    Key(scene_, kA, 0);
    EXPECT_EQ(ProbeValues(), std::vector<uint32_t>{2});
    EXPECT_EQ(ControlWords(), std::make_pair(0u, 0u));
}

// ---- peer entries ----

TEST_F(SelectionFlowTest, AKindTwoRequestIsAnsweredWithTheDefaultItem) {
    OpenSelection(1, 1, 0, 0);
    // Drains what opening the scene sent to peer 1, so the check below sees the reply alone.
    TakeSent(1);
    Receive(1, {0x02});
    Frame();
    // The answer is an item entry, kind 0 followed by the id of the own side's item, in the same
    // form the peer uses for its own choice.
    EXPECT_EQ(TakeSent(1), (std::vector<std::vector<uint8_t>>{{0x00, uint8_t(kHaw)}}));
}

TEST_F(SelectionFlowTest, TwoItemEntriesInOneFrameApplyInOrder) {
    OpenSelection(1, 1, 0, 0);
    Receive(1, {0x00, uint8_t(kCap)});
    Receive(1, {0x00, uint8_t(kDun)});
    // Cleared after the entries are queued and before the frame that applies them, so the log
    // covers exactly that frame.
    xui::ClearLogs();
    Frame();
    // CAP was marked once even though DUN follows in the same frame, which shows that the first
    // entry was applied and not skipped.
    EXPECT_EQ(Timelines("play VisCAP 2"), std::vector<std::string>{"play VisCAP 2 2 3"});
    // The last entry wins: current item, side record, code and owner text all name DUN.
    EXPECT_EQ(Obj()->remote_current, Item("DUN"));
    EXPECT_EQ(SideRecord(1), Team(kDun));
    EXPECT_EQ(Code(1), "DUN");
    EXPECT_EQ(OwnerText("DUN"), "DUN P2");
    EXPECT_EQ(Obj()->peer_changed, 1);
}

TEST_F(SelectionFlowTest, BadPeerEntriesAreDroppedAndLoggedAndTheRecordsStay) {
    // An item entry is exactly two bytes, kind 0 and the id, and a request is the single byte 2.
    // Other lengths are dropped, as are ids without a team and entries from a sender other than
    // peer 1.
    struct Case {
        const char* name;
        uint32_t peer;
        std::vector<uint8_t> bytes;
        const char* log;
    };
    const Case cases[] = {
        {"a name id past the table", 1, {0x00, 200}, "no team for peer id 200"},
        {"an empty team entry", 1, {0x00, uint8_t(kCap)}, "no team for peer id 2"},
        {"an item entry cut short", 1, {0x00}, "drop kind 0 len 1"},
        {"a request with a tail", 1, {0x02, 0x07}, "drop kind 2 len 2"},
        {"an entry from another peer", 0, {0x00, uint8_t(kDun)}, "drop kind 0 len 2 from 0"},
    };
    OpenSelection(1, 1, 0, 0);
    // Empties the slot of a valid id, so the second case gets past the range check and has to be
    // caught by the check for a null record.
    Store32(kGroupRecordTable + 4 * uint32_t(kCap), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearReports();
        TakeSent(1);
        Receive(c.peer, c.bytes);
        Frame();
        EXPECT_TRUE(Logged(c.log));
        // A dropped entry must change neither side, nor the peer's current item. Since the scene
        // is opened once, a change made by one case would also show in the later ones.
        EXPECT_EQ(SideRecord(0), Team(kHaw));
        EXPECT_EQ(SideRecord(1), Team(kBay));
        EXPECT_EQ(Obj()->remote_current, Item("BAY"));
        // A request with a tail must get no answer either.
        EXPECT_TRUE(TakeSent(1).empty());
    }
}

// ---- registrations ----

TEST_F(SelectionFlowTest, RegistrationsBalanceAcrossTransitionsAndTeardown) {
    // The last argument leaves the transitions to the test, so it can look at the registrations
    // after each step.
    OpenSelection(1, 1, 0, 0, false);
    const std::vector<std::string> app = {"1 state 1", "2 change 1", "3 leave 1"};
    // The start of the entry transition adds the three application callbacks. The confirm callback
    // and the START key follow at its end.
    Send(scene_, xui::kMsgTransitionStart, {1});
    EXPECT_EQ(ActiveCallbacks(object_), app);
    Send(scene_, xui::kMsgTransitionEnd, {1});
    EXPECT_EQ(ActiveCallbacks(object_), (std::vector<std::string>{"1 state 1", "2 change 1", "3 leave 1",
                                                                  "4 confirm 1", "key start 0"}));
    // Leaving takes away the START key alone, so the key cannot act on a scene that is no longer
    // in front.
    Send(scene_, xui::kMsgTransitionEnd, {2});
    EXPECT_EQ(ActiveCallbacks(object_),
              (std::vector<std::string>{"1 state 1", "2 change 1", "3 leave 1", "4 confirm 1"}))
        << "leaving keeps the application callbacks for the options scene";
    // Coming back adds the key again without adding the application callbacks a second time.
    Send(scene_, xui::kMsgTransitionEnd, {3});
    EXPECT_EQ(ActiveCallbacks(object_).back(), "key start 0");
    Send(scene_, xui::kMsgDestroy, {});
    EXPECT_TRUE(ActiveCallbacks(object_).empty());
    // A second destroy message must find nothing left to remove, because removing a missing entry
    // raises an assertion.
    Send(scene_, xui::kMsgDestroy, {});
    EXPECT_EQ(Assertions(), 0u) << "no removal of a missing entry";

    const uint32_t object = object_;
    xui::UiDestroyObject(guest(), scene_);
    // After the object is gone no registration may still carry its address, or a later call would
    // run on freed memory.
    EXPECT_EQ(ActiveWithContext(object), 0u);
}

TEST_F(SelectionFlowTest, TheOptionsSceneRemovesTheApplicationCallbacksOnceWhicheverComesFirst) {
    // Either the options scene or this scene's destruction may come first. The one that comes
    // second must find the callbacks gone and do nothing.
    for (bool options_first : {true, false}) {
        SCOPED_TRACE(options_first);
        OpenSelection(1, 1, 0, 0);
        Send(scene_, xui::kMsgTransitionEnd, {2});
        if (options_first) RemoveSelectionSceneAppCallbacks(guest());
        Send(scene_, xui::kMsgDestroy, {});
        if (!options_first) RemoveSelectionSceneAppCallbacks(guest());
        // One more removal than needed in both orders, to show that repeating it does no harm.
        RemoveSelectionSceneAppCallbacks(guest());
        EXPECT_TRUE(ActiveCallbacks(object_).empty());
        EXPECT_EQ(Assertions(), 0u);
        xui::UiDestroyObject(guest(), scene_);
    }
}

TEST_F(SelectionFlowTest, KindFourAndTheOnlineBKeyTearTheRegistrationsDown) {
    OpenSelection(1, 1, 0, 0);
    // Kind 4 removes everything at once, unlike kind 2, which keeps the application callbacks.
    Send(scene_, xui::kMsgTransitionEnd, {4});
    EXPECT_TRUE(ActiveCallbacks(object_).empty());
    EXPECT_EQ(Obj()->callbacks_registered, 0);
    xui::UiDestroyObject(guest(), scene_);

    OpenSelection(1, 1, 0, 0);
    // In the lobby with the options scene flagged, B leaves online play, so the registrations go
    // before the scene itself is destroyed.
    Online()->state = kOnlineLobby;
    OptionsSceneFlag(*Manager()) = 1;
    EXPECT_EQ(Key(scene_, kB, 0), 1u);
    EXPECT_TRUE(ActiveCallbacks(object_).empty());
    EXPECT_EQ(Obj()->callbacks_registered, 0);
    // The destruction that follows must notice that B already removed the callbacks.
    Send(scene_, xui::kMsgDestroy, {});
    EXPECT_EQ(Assertions(), 0u);
}

// ---- buttons ----

TEST_F(SelectionFlowTest, ButtonsByState) {
    // The first fields set up the state, the later ones are what must hold after the press.
    // Control words of 0xEE are the markers stored beforehand and mean that nothing was written.
    struct Case {
        const char* name;
        uint8_t online;
        uint32_t button;
        uint8_t user;
        uint8_t user_index;
        uint8_t take_flag0;
        uint8_t browse_b, confirmed_a, confirmed_b, ready;
        uint32_t online_state;
        uint32_t handled;
        std::vector<uint32_t> opened;         // creation values of the scenes opened
        std::pair<uint32_t, uint32_t> words;  // control words afterwards
        uint8_t after_confirmed_b;
    };
    // Button 3 shows the rule for the advance: the first player's user gives creation value 1 and
    // words 0 and 2, an outside user gives 5 with the words swapped, and the second player opens
    // nothing.
    const Case cases[] = {
        {"button 2 ignored while its take flag is 0", 0, 2, 0, 0, 0, 1, 0, 0, 0, 0, 0, {}, {0xEE, 0xEE}, 0},
        {"button 3 advances for the first player's user", 0, 3, 0, 0, 0, 0, 1, 1, 1, 0, 1, {1}, {0, 2}, 1},
        {"button 3 advances for another user", 0, 3, 0, 2, 0, 0, 1, 1, 1, 0, 1, {5}, {2, 0}, 1},
        {"button 3 by the second player only shows the prompt",
         0,
         3,
         1,
         0,
         0,
         0,
         1,
         1,
         0,
         0,
         1,
         {},
         {0xEE, 0xEE},
         1},
        {"button 5 online in state 2", 1, 5, 0, 0, 0, 0, 0, 0, 0, 2, 1, {}, {0xEE, 0xEE}, 0},
        {"button 5 online in state 4", 1, 5, 0, 0, 0, 0, 0, 0, 0, 4, 1, {}, {0xEE, 0xEE}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenSelection(c.online, 1, c.user_index, 0);
        SetPlayers(0, 1);
        // The list of creation values is shared, so values from opening the scene or from an
        // earlier case are dropped here.
        ProbeValues().clear();
        Store32(control_words_, 0xEE);
        Store32(control_words_ + 4, 0xEE);
        // The state is written straight into the objects after opening, which reaches each
        // combination without the key presses that would lead to it.
        Online()->state = c.online_state;
        Obj()->take_flag0 = c.take_flag0;
        Obj()->browse_b = c.browse_b;
        Obj()->confirmed_a = c.confirmed_a;
        Obj()->confirmed_b = c.confirmed_b;
        Obj()->ready_prompt_shown = c.ready;
        uint32_t handled = 0;
        Button(c.button, c.user, &handled);
        EXPECT_EQ(handled, c.handled);
        EXPECT_EQ(ProbeValues(), c.opened);
        EXPECT_EQ(ControlWords(), c.words);
        EXPECT_EQ(Obj()->confirmed_b, c.after_confirmed_b);
        // Each case opens a scene of its own, so the old one goes first and cannot leave
        // registrations behind for the next.
        xui::UiDestroyObject(guest(), scene_);
    }
}

TEST_F(SelectionFlowTest, ReleaseWithoutRegistrationsOnlyClearsTheOptionsSceneFlag) {
    OpenSelection(0, 0, 0, 0);
    // The callbacks are really registered, but the flag now says they are not. The release has to
    // go by the flag.
    Obj()->callbacks_registered = 0;
    OptionsSceneFlag(*Manager()) = 1;
    const std::vector<std::string> before = ActiveCallbacks(object_);
    Send(scene_, xui::kMsgDestroy, {});
    EXPECT_EQ(OptionsSceneFlag(*Manager()), 0);
    // The entries are untouched, as the flag said there was nothing to remove, while the options
    // scene flag is cleared all the same.
    EXPECT_EQ(ActiveCallbacks(object_), before);
    EXPECT_EQ(Assertions(), 0u);
}

// ---- the online B key ----

TEST_F(SelectionFlowTest, TheOnlineBKeyBySessionState) {
    struct Case {
        uint32_t state;
        uint8_t options_flag;
        bool back;
        std::vector<std::string> calls;
        bool base_restored;
    };
    // State 0 goes back by normal navigation. States 1 and 3 leave the session, and the base scene
    // is restored when the options flag was set. State 5 takes the key and does nothing.
    const Case cases[] = {
        {0, 0, true, {}, false},
        {1, 1, false, {"leave"}, true},
        {3, 0, false, {"leave"}, false},
        {5, 1, false, {}, false},
    };
    // The base scene has to exist as a file, because restoring it opens it by name.
    WriteScene(SceneKit::TextOf(SceneText::kBaseSceneFile), "Scene base\n  Button start rect=0,0,10,10\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        const uint32_t below = Open(SceneText::kBaseSceneFile);
        Show(below);
        // Opened without its transitions, since the forward navigation below runs them and also
        // puts the scene above another, giving B a scene to return to.
        OpenSelection(1, 1, 0, 0, false);
        xui::UiNavigateForward(guest(), below, 0, scene_, kAnyUser);
        g_selection_online_calls.clear();
        xui::ClearLogs();
        Online()->state = c.state;
        OptionsSceneFlag(*Manager()) = c.options_flag;
        // Cleared so that a handle found after the key press must come from the scene being
        // restored.
        Store32(SceneHandleWord(guest(), SceneHandleName::kBase), 0);
        // B counts as handled in every state, even in state 5 where nothing else happens.
        EXPECT_EQ(Key(scene_, kB, 0), 1u);
        const std::vector<std::string> navigations = xui::NavigationLog();
        const bool back = std::any_of(navigations.begin(), navigations.end(),
                                      [](const std::string& n) { return n.rfind("back", 0) == 0; });
        EXPECT_EQ(back, c.back);
        EXPECT_EQ(g_selection_online_calls, c.calls);
        EXPECT_EQ(SceneHandle(guest(), SceneHandleName::kBase) != 0, c.base_restored);
        // States 1 to 3 clear the flag on the way out. In the other states it keeps its value, so
        // in state 5 it is still 1.
        EXPECT_EQ(OptionsSceneFlag(*Manager()), c.state >= 1 && c.state <= 3 ? 0 : c.options_flag);
        xui::UiDestroyObject(guest(), scene_);
    }
}

}  // namespace
