// Keyboard and pad state through the input drivers and the input system.

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <initializer_list>
#include <vector>

#include "runtime/input/input_system.h"
#include "runtime/input/sdl_input_driver.h"
#include "runtime/logging/logging_spdlog.h"
#include "runtime/ui/sdl_windowed_app_context.h"
#include "runtime/ui/window.h"
#include "tests/support/log_capture.h"
#include "tests/support/virtual_controller.h"

namespace {

using namespace tern::input;

// Feeds made-up key events to the input driver and the input system and checks what comes out as
// pad state and as keystrokes. The KeyboardPad tests use a driver or its key mapping directly; the
// fixture tests put a driver behind an input system, which adds blocking, the active callback and
// separate reads for the title and the host UI. Most events are handed over by a direct call and
// count at once. The two window tests need an attached window and a pumped event loop before
// anything arrives. Reads by the title and reads of keystrokes use up what waits, so their order
// and number matter.
SDL_Event Key(SDL_Scancode scancode, bool down) {
    // The other fields stay zero, the window id among them; tests that go through SDL's queue must
    // fill that in.
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = scancode;
    return event;
}

// Hands the events over in order without SDL's queue, so their effect can be read right after the
// call.
void Send(tern::system::IInputSystem& driver, std::initializer_list<SDL_Event> events) {
    for (const auto& event : events) driver.HandleHostEvent(&event);
}

// Uses EXPECT because ASSERT returns without a value and does not compile in a function that
// returns one. After a failed read the caller still gets a record, which starts out zeroed.
X_INPUT_STATE StateOf(tern::system::IInputSystem& driver, uint32_t user = 0) {
    X_INPUT_STATE state{};
    EXPECT_EQ(driver.GetState(user, &state), kInputSuccess);
    return state;
}

// Takes keystrokes for any user until a read no longer succeeds. That empties the queue, so a
// second call gives only what came in between. The casts turn the fields of the guest record into
// plain integers that can be compared.
std::vector<std::pair<uint16_t, uint16_t>> DrainKeystrokes(tern::system::IInputSystem& driver) {
    std::vector<std::pair<uint16_t, uint16_t>> keys;
    X_INPUT_KEYSTROKE stroke{};
    while (driver.GetKeystroke(kUserIndexAny, 0, &stroke) == kInputSuccess) {
        keys.emplace_back(uint16_t(stroke.virtual_key), uint16_t(stroke.flags));
    }
    return keys;
}

TEST(KeyboardPad, DefaultKeysPressThePadOfUserZero) {
    // The keys held together and the pad they must add up to.
    struct Case {
        std::vector<SDL_Scancode> held;
        uint16_t buttons;
        int16_t lx, ly, ry;
        uint8_t left_trigger;
    };
    // A alone pushes the stick to -32768, while A with D gives exactly 0: opposite directions
    // cancel and do not leave the -1 that -32768 + 32767 would. In the last row each key feeds an
    // input of its own, so the buttons are combined and the trigger goes to its full 255.
    const Case cases[] = {
        {{SDL_SCANCODE_SPACE}, kButtonA, 0, 0, 0, 0},
        {{SDL_SCANCODE_SEMICOLON}, kButtonA, 0, 0, 0, 0},
        {{SDL_SCANCODE_RETURN}, kButtonStart, 0, 0, 0, 0},
        {{SDL_SCANCODE_W}, 0, 0, 32767, 0, 0},
        {{SDL_SCANCODE_UP}, 0, 0, 32767, 0, 0},
        {{SDL_SCANCODE_A}, 0, -32768, 0, 0, 0},
        {{SDL_SCANCODE_A, SDL_SCANCODE_D}, 0, 0, 0, 0, 0},
        {{SDL_SCANCODE_LSHIFT, SDL_SCANCODE_UP}, kButtonDpadUp, 0, 0, 0, 0},
        {{SDL_SCANCODE_RSHIFT, SDL_SCANCODE_LEFT}, kButtonDpadLeft, 0, 0, 0, 0},
        // Shift leaves W alone: only Up has a Shift form.
        {{SDL_SCANCODE_LSHIFT, SDL_SCANCODE_W}, 0, 0, 32767, 0, 0},
        {{SDL_SCANCODE_KP_8}, 0, 0, 0, 32767, 0},
        {{SDL_SCANCODE_Q, SDL_SCANCODE_Z, SDL_SCANCODE_1}, kButtonBack | kButtonLeftShoulder, 0, 0, 0, 255},
    };
    // A new driver for each case, since no key is released and a held one would carry over into
    // the next row.
    for (size_t i = 0; i < std::size(cases); ++i) {
        SDLInputDriver driver(true);
        // Sent in the order listed, so Shift is already down when the key it modifies arrives.
        for (auto key : cases[i].held) Send(driver, {Key(key, true)});
        X_INPUT_STATE state = StateOf(driver);
        EXPECT_EQ(uint16_t(state.gamepad.buttons), cases[i].buttons) << "case " << i;
        EXPECT_EQ(int16_t(state.gamepad.thumb_lx), cases[i].lx) << "case " << i;
        EXPECT_EQ(int16_t(state.gamepad.thumb_ly), cases[i].ly) << "case " << i;
        EXPECT_EQ(int16_t(state.gamepad.thumb_ry), cases[i].ry) << "case " << i;
        EXPECT_EQ(state.gamepad.left_trigger, cases[i].left_trigger) << "case " << i;
    }
}

TEST(KeyboardPad, GuestRecordIsBigEndianAndPacketsCountChanges) {
    SDLInputDriver driver(true);
    // The packet number is compared with this first one, so the test does not depend on where
    // counting starts.
    uint32_t before = StateOf(driver).packet_number;
    Send(driver, {Key(SDL_SCANCODE_SPACE, true)});
    X_INPUT_STATE state = StateOf(driver);
    // The packet number fills bytes 0 to 3, so the buttons are bytes 4 and 5.
    const auto* bytes = reinterpret_cast<const uint8_t*>(&state);
    EXPECT_EQ(bytes[4], 0x10) << "A (0x1000) stored high byte first";
    EXPECT_EQ(bytes[5], 0x00);
    EXPECT_EQ(uint32_t(state.packet_number), before + 1);
    // A key that changes nothing on the pad is no new packet.
    Send(driver, {Key(SDL_SCANCODE_SEMICOLON, true)});
    // Semicolon is bound to A as well, and Space already holds A down. The reads in between do not
    // move the number either.
    EXPECT_EQ(uint32_t(StateOf(driver).packet_number), before + 1);
}

TEST(KeyboardPad, KeystrokesFollowThePadAndTheQueueIsBounded) {
    SDLInputDriver driver(true);
    // Up moves a stick and presses no button, yet it gives a keystroke too, with a key code for
    // the stick's direction.
    Send(driver, {Key(SDL_SCANCODE_SPACE, true), Key(SDL_SCANCODE_SPACE, false), Key(SDL_SCANCODE_UP, true)});
    auto keys = DrainKeystrokes(driver);
    EXPECT_EQ(keys, (std::vector<std::pair<uint16_t, uint16_t>>{{kVkPadA, kKeystrokeKeyDown},
                                                                {kVkPadA, kKeystrokeKeyUp},
                                                                {kVkPadLeftThumbUp, kKeystrokeKeyDown}}));
    X_INPUT_KEYSTROKE stroke{};
    // An empty queue and a missing pad are told apart: user 0 is connected with nothing waiting,
    // user 1 is not there.
    EXPECT_EQ(driver.GetKeystroke(0, 0, &stroke), kInputEmpty);
    EXPECT_EQ(driver.GetKeystroke(1, 0, &stroke), kInputDeviceNotConnected);

    // 100 taps make 200 keystrokes with no read between them, more than the queue holds, so the
    // oldest have to go.
    for (int i = 0; i < 100; ++i)
        Send(driver, {Key(SDL_SCANCODE_SPACE, true), Key(SDL_SCANCODE_SPACE, false)});
    keys = DrainKeystrokes(driver);
    // An assertion, because back() on an empty vector would be undefined.
    ASSERT_EQ(keys.size(), SDLInputDriver::kMaxQueuedKeystrokes);
    EXPECT_EQ(keys.back(), (std::pair<uint16_t, uint16_t>{kVkPadA, kKeystrokeKeyUp}))
        << "the newest are kept";
}

TEST(KeyboardPad, LosingFocusReleasesHeldKeys) {
    SDLInputDriver driver(true);
    Send(driver, {Key(SDL_SCANCODE_SPACE, true)});
    // Once the focus is gone the key's release goes to another window, so the driver has to let go
    // of held keys on this event.
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    Send(driver, {focus});
    EXPECT_EQ(uint16_t(StateOf(driver).gamepad.buttons), 0);
}

TEST(KeyboardPad, RebindingAnInputAndUnknownNames) {
    SDLInputDriver driver(true);
    // One unknown name refuses the whole list: G is valid, but is not bound either.
    EXPECT_FALSE(driver.SetKeyboardKeys(PadInput::kA, "G, NoSuchKey"));
    Send(driver, {Key(SDL_SCANCODE_SPACE, true)});
    EXPECT_EQ(uint16_t(StateOf(driver).gamepad.buttons), kButtonA) << "a refused list keeps the old keys";
    // Space is still down here but no longer belongs to A, so the button is released by the
    // rebinding itself, without a key event.
    EXPECT_TRUE(driver.SetKeyboardKeys(PadInput::kA, "G"));
    EXPECT_EQ(uint16_t(StateOf(driver).gamepad.buttons), 0);
    Send(driver, {Key(SDL_SCANCODE_G, true)});
    EXPECT_EQ(uint16_t(StateOf(driver).gamepad.buttons), kButtonA);
    EXPECT_TRUE(driver.SetKeyboardKeys(PadInput::kA, ""));
    EXPECT_EQ(uint16_t(StateOf(driver).gamepad.buttons), 0) << "unbinding a held key releases it";
}

// The settings are read again when the overlay comes up and reloads: the same list is named once.
TEST(KeyboardPad, UnknownNamesAreNamedWithTheirKeyOnce) {
    test::LogCapture log;
    SDLInputDriver driver(true);
    EXPECT_FALSE(driver.SetKeyboardKeys(PadInput::kA, "G,NoSuchKey,Shift+Nope"));
    // Repeats the call above word for word and is refused again, but must add no second warning.
    EXPECT_FALSE(driver.SetKeyboardKeys(PadInput::kA, "G,NoSuchKey,Shift+Nope"));
    EXPECT_FALSE(driver.SetKeyboardKeys(PadInput::kB, "Zz"));
    std::vector<std::string> warnings;
    for (const test::CapturedLine& line : log.lines()) {
        // Level and prefix pick out the input warnings, so other log lines cannot upset the exact
        // comparison below.
        if (line.level == spdlog::level::warn && line.text.rfind("Input: ", 0) == 0)
            warnings.push_back(line.text);
    }
    // One line for each refused list, naming the unknown entries together. G is known and appears
    // only in the quoted setting.
    EXPECT_EQ(warnings, (std::vector<std::string>{
                            "Input: keybind_a=G,NoSuchKey,Shift+Nope: unknown key name 'NoSuchKey', "
                            "'Shift+Nope'; the input keeps its keys",
                            "Input: keybind_b=Zz: unknown key name 'Zz'; the input keeps its keys"}));
}

TEST(KeyboardPad, EveryNameTheHostWritesIsKnown) {
    KeyboardMapping mapping;
    EXPECT_TRUE(
        mapping.SetKeys(PadInput::kX, "LeftBracket,RightBracket,NumpadPlus,NumpadDivide,Key124,Shift,Ctrl"));
    // Spaces around a name and lower-case spelling are accepted, and so is a key combined with
    // Shift.
    EXPECT_TRUE(mapping.SetKeys(PadInput::kY, " Shift+Left , alt "));
    EXPECT_FALSE(mapping.SetKeys(PadInput::kY, "F13"));
    // The mapping asks this function whether a key is down, and only key 124 is. X has it through
    // the name Key124; Y, which kept its earlier keys after F13 was refused, gets nothing.
    auto pad = mapping.Evaluate([](uint32_t vk) { return vk == 124; });
    EXPECT_EQ(pad.buttons, kButtonX);
}

TEST(KeyboardPad, ButtonsOfOneKeyFollowTheMapping) {
    // No key event is sent in this test: the answer comes from the mapping alone. The first
    // argument is a virtual key code, the second tells whether Shift is held.
    SDLInputDriver driver(true);
    EXPECT_EQ(driver.ButtonsOfKey(' ', false), kButtonA);
    EXPECT_EQ(driver.ButtonsOfKey(0x0D, false), kButtonStart);  // Return
    EXPECT_EQ(driver.ButtonsOfKey(0x28, false), 0) << "Down moves a stick, presses no button";
    EXPECT_EQ(driver.ButtonsOfKey(0x28, true), kButtonDpadDown) << "Shift+Down is the pad's down";
    EXPECT_EQ(driver.ButtonsOfKey(0x70, false), 0) << "F1 is no pad input";
    ASSERT_TRUE(driver.SetKeyboardKeys(PadInput::kB, "Space"));
    // Binding Space to B does not take it from A, so one key may press two buttons at once.
    EXPECT_EQ(driver.ButtonsOfKey(' ', false), kButtonA | kButtonB) << "rebinding counts at once";
    EXPECT_EQ(SDLInputDriver(false).ButtonsOfKey(' ', false), 0) << "no keyboard mapping, no buttons";
}

TEST(KeyboardPad, WithoutTheKeyboardNoUserIsConnected) {
    SDLInputDriver driver(false);
    X_INPUT_STATE state{};
    // Users 0 to 3 are the four pads XInput knows, and 4 is one past them; without the keyboard
    // even user 0 is missing.
    for (uint32_t user = 0; user < 5; ++user)
        EXPECT_EQ(driver.GetState(user, &state), kInputDeviceNotConnected);
    // With the keyboard on, an index past the last user still answers as not connected and does
    // not fall back to user 0.
    SDLInputDriver keyboard(true);
    EXPECT_EQ(keyboard.GetState(4, &state), kInputDeviceNotConnected);
}

// An input system with one driver that has the keyboard turned on.
class InputSystemTest : public ::testing::Test {
  protected:
    void SetUp() override {
        auto driver = CreateDefaultInputSystem(true);
        // Taken before the move, after which the local pointer is empty. It lets a test read the
        // driver itself, past the input system's blocking.
        driver_ = driver.get();
        ASSERT_TRUE(input_.AddDriver(std::move(driver)));
    }
    InputSystem input_;
    tern::system::IInputSystem* driver_ = nullptr;
};

TEST_F(InputSystemTest, TheTitleSeesANeutralPadWhileInactiveOrBlockedAndTheUIStillSeesIt) {
    auto space = Key(SDL_SCANCODE_SPACE, true);
    input_.HandleHostEvent(&space);
    X_INPUT_STATE state{};
    ASSERT_EQ(input_.GetState(0, &state), kInputSuccess);
    EXPECT_EQ(uint16_t(state.gamepad.buttons), kButtonA);

    // Captured by reference, so changing the variable later switches the title on or off without
    // setting the callback again.
    bool active = false;
    input_.SetActiveCallback([&] { return active; });
    ASSERT_EQ(input_.GetState(0, &state), kInputSuccess) << "still connected";
    EXPECT_EQ(uint16_t(state.gamepad.buttons), 0);
    // The host UI's read ignores the callback, so the key held since the start of the test still
    // shows.
    ASSERT_EQ(input_.GetStateForUI(0, &state), kInputSuccess);
    EXPECT_EQ(uint16_t(state.gamepad.buttons), kButtonA);

    // Active again, so from here on only the blocker can hide the pad from the title.
    active = true;
    input_.AddUIInputBlocker();
    input_.GetState(0, &state);
    EXPECT_EQ(uint16_t(state.gamepad.buttons), 0);
    X_INPUT_KEYSTROKE stroke{};
    // The keystroke of the Space press above has not been read yet. It is withheld here, and the
    // read after unblocking shows that it is gone rather than postponed.
    EXPECT_EQ(input_.GetKeystroke(kUserIndexAny, 0, &stroke), kInputEmpty);
    input_.RemoveUIInputBlocker();
    input_.RemoveUIInputBlocker();  // unbalanced: must not go below zero
    input_.GetState(0, &state);
    EXPECT_EQ(uint16_t(state.gamepad.buttons), kButtonA);
    EXPECT_EQ(input_.GetKeystroke(kUserIndexAny, 0, &stroke), kInputEmpty)
        << "keys pressed while blocked never reach the title";
    // Shows that the extra removal left no debt: a count gone to -1 would only come back to 0 here
    // and block nothing.
    input_.AddUIInputBlocker();
    EXPECT_TRUE(input_.IsUIInputBlocked());
    input_.RemoveUIInputBlocker();

    // A title paused under the host UI reads nothing while blocked: the keys
    // of the host UI are dropped when it gives the input back.
    input_.AddUIInputBlocker();
    // Nothing is read between these presses and the unblocking, so the keystrokes have to be
    // dropped without a read by the title.
    for (SDL_Scancode code : {SDL_SCANCODE_DOWN, SDL_SCANCODE_LEFT}) {
        auto press = Key(code, true), release = Key(code, false);
        input_.HandleHostEvent(&press);
        input_.HandleHostEvent(&release);
    }
    input_.RemoveUIInputBlocker();
    EXPECT_EQ(input_.GetKeystroke(kUserIndexAny, 0, &stroke), kInputEmpty);
}

// A frame of a drawn match can be slower than a tap: a button pressed and let
// go between two reads of the title is read as pressed once, not lost.
TEST_F(InputSystemTest, ATapBetweenTwoReadsOfTheTitleReadsAsPressedOnce) {
    // Press and release both arrive before any read, so the pad is already back to neutral when
    // the title looks.
    const auto tap = [&](SDL_Scancode code) {
        auto press = Key(code, true), release = Key(code, false);
        input_.HandleHostEvent(&press);
        input_.HandleHostEvent(&release);
    };
    // This is a read by the title and uses up a waiting tap, so the number of calls below is part
    // of what is tested.
    const auto buttons = [&] {
        X_INPUT_STATE state{};
        EXPECT_EQ(input_.GetState(0, &state), kInputSuccess);
        return uint16_t(state.gamepad.buttons);
    };
    tap(SDL_SCANCODE_SPACE);
    X_INPUT_STATE ui{};
    // Done before the title's first read, to show that the tap is still there for the title
    // afterwards.
    ASSERT_EQ(input_.GetStateForUI(0, &ui), kInputSuccess);
    EXPECT_EQ(uint16_t(ui.gamepad.buttons), 0) << "the host UI reads the pad as it is and takes nothing";
    EXPECT_EQ(buttons(), kButtonA);
    EXPECT_EQ(buttons(), 0) << "once only";

    // A press without a release has to show in each read, unlike the tap above, which shows in
    // one.
    auto hold = Key(SDL_SCANCODE_SPACE, true);
    input_.HandleHostEvent(&hold);
    EXPECT_EQ(buttons(), kButtonA);
    EXPECT_EQ(buttons(), kButtonA) << "a held button stays pressed";
    auto release = Key(SDL_SCANCODE_SPACE, false);
    input_.HandleHostEvent(&release);
    EXPECT_EQ(buttons(), 0) << "a press already read is not read again after its release";

    // A tap for the host UI never reaches the title, read while blocked or not.
    input_.AddUIInputBlocker();
    // Tapped and unblocked with no read in between. The second round below reads during the block
    // as well, and neither read may show the tap.
    tap(SDL_SCANCODE_SPACE);
    input_.RemoveUIInputBlocker();
    EXPECT_EQ(buttons(), 0);
    input_.AddUIInputBlocker();
    tap(SDL_SCANCODE_SPACE);
    EXPECT_EQ(buttons(), 0);
    input_.RemoveUIInputBlocker();
    EXPECT_EQ(buttons(), 0);
}

// Keys that waited in the window's queue while its thread was held come at
// once: each change reaches the title in a read of its own, in order, so two
// presses of Start are two presses and the last key is still pressed.
TEST_F(InputSystemTest, ABurstOfKeysReachesTheTitleAChangeARead) {
    const SDL_Scancode burst[][2] = {
        {SDL_SCANCODE_RETURN, SDL_SCANCODE_UNKNOWN},
        {SDL_SCANCODE_RETURN, SDL_SCANCODE_UNKNOWN},
        {SDL_SCANCODE_SPACE, SDL_SCANCODE_UNKNOWN},
    };
    // The title reads nothing during this loop, so six changes pile up: Start down and up, Start
    // down and up, A down and up.
    for (const auto& key : burst) {
        auto press = Key(key[0], true), release = Key(key[0], false);
        input_.HandleHostEvent(&press);
        input_.HandleHostEvent(&release);
    }
    // Held while the others were pressed and let go: a chord stays a chord.
    auto hold = Key(SDL_SCANCODE_BACKSPACE, true);
    // Backspace is bound to B, and this press is the seventh waiting change.
    input_.HandleHostEvent(&hold);
    // Seven changes give seven reads; the eighth finds nothing more waiting and repeats the last
    // state, B still held.
    const std::vector<uint16_t> expected = {kButtonStart, 0, kButtonStart, 0,
                                            kButtonA,     0, kButtonB,     kButtonB};
    std::vector<uint16_t> read;
    uint32_t last_packet = 0;
    for (size_t i = 0; i < expected.size(); ++i) {
        X_INPUT_STATE state{};
        ASSERT_EQ(input_.GetState(0, &state), kInputSuccess);
        read.push_back(uint16_t(state.gamepad.buttons));
        // Reads 1 to 6 each take a new change and so need a new packet number. Read 0 has none
        // before it to compare with, and read 7 repeats the state of read 6.
        if (i > 0 && i < 7) EXPECT_NE(uint32_t(state.packet_number), last_packet) << "read " << i;
        last_packet = uint32_t(state.packet_number);
    }
    EXPECT_EQ(read, expected);
    X_INPUT_STATE ui{};
    ASSERT_EQ(input_.GetStateForUI(0, &ui), kInputSuccess);
    EXPECT_EQ(uint16_t(ui.gamepad.buttons), kButtonB) << "the host UI reads the newest state";
    // The keystrokes keep the same order.
    const std::vector<std::pair<uint16_t, uint16_t>> strokes = {
        {kVkPadStart, kKeystrokeKeyDown}, {kVkPadStart, kKeystrokeKeyUp}, {kVkPadStart, kKeystrokeKeyDown},
        {kVkPadStart, kKeystrokeKeyUp},   {kVkPadA, kKeystrokeKeyDown},   {kVkPadA, kKeystrokeKeyUp},
        {kVkPadB, kKeystrokeKeyDown},
    };
    // Keystrokes wait apart from the pad states: the eight state reads above have taken none of
    // them, and each of the seven changes left one.
    EXPECT_EQ(DrainKeystrokes(*driver_), strokes);

    // Far more than a frame's worth waits: the oldest are taken as read, their presses kept.
    auto release = Key(SDL_SCANCODE_BACKSPACE, false);
    // Lets go of B first, so that Start alone is expected at the end.
    input_.HandleHostEvent(&release);
    // Each round adds two changes, a press and a release, so twice the limit is offered and the
    // oldest states cannot all be kept.
    for (size_t i = 0; i < SDLInputDriver::kMaxWaitingStates; ++i) {
        auto press = Key(SDL_SCANCODE_RETURN, true), up = Key(SDL_SCANCODE_RETURN, false);
        input_.HandleHostEvent(&press);
        input_.HandleHostEvent(&up);
    }
    X_INPUT_STATE state{};
    ASSERT_EQ(input_.GetState(0, &state), kInputSuccess);
    EXPECT_EQ(uint16_t(state.gamepad.buttons), kButtonStart) << "the skipped presses read as pressed";
}

TEST_F(InputSystemTest, WindowEventsReachTheDriversThroughTheUILoop) {
    // The context has to be initialized before a window is created in it, and the window opened
    // before its events can be pumped.
    tern::ui::SDLWindowedAppContext context;
    ASSERT_TRUE(context.Initialize());
    auto window = tern::ui::Window::Create(context, "input");
    ASSERT_TRUE(window);
    window->SetDesiredLogicalSize(160, 120);
    ASSERT_TRUE(window->Open());
    // From here on the window's events reach the drivers; until now the tests handed them over by
    // direct calls.
    input_.AttachWindow(window.get());
    EXPECT_EQ(input_.window(), window.get());

    // Other programs' windows on the same display may take the focus, which
    // releases held keys; the keystroke of the press is queued either way.
    SDL_Event down = Key(SDL_SCANCODE_X, true);
    // SDL key events carry the id of their window, and a made-up one needs it to be matched to the
    // window under test.
    down.key.windowID = window->native_id();
    // This only queues the event; it is delivered during a later PumpOnce.
    SDL_PushEvent(&down);
    X_INPUT_KEYSTROKE stroke{};
    uint32_t result = kInputEmpty;
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Waits for the result with a deadline instead of a fixed number of rounds, since delivery may
    // take a varying time. If it never comes, the assertion after the loop reports it.
    while (result != kInputSuccess && std::chrono::steady_clock::now() < end) {
        context.PumpOnce(5);
        result = input_.GetKeystroke(0, 0, &stroke);
    }
    ASSERT_EQ(result, kInputSuccess);
    EXPECT_EQ(uint16_t(stroke.virtual_key), kVkPadStart);
    EXPECT_EQ(uint16_t(stroke.flags), kKeystrokeKeyDown);
    EXPECT_EQ(stroke.user_index, 0);

    // Lets late events arrive and then empties the queue, so that a keystroke found after
    // detaching can only have come in after it.
    for (int i = 0; i < 5; ++i) context.PumpOnce(5);
    while (input_.GetKeystroke(0, 0, &stroke) == kInputSuccess) {
    }
    input_.DetachWindow();
    SDL_Event up = Key(SDL_SCANCODE_X, false);
    up.key.windowID = window->native_id();
    SDL_PushEvent(&up);
    // The release of X might give no keystroke even when attached, if a lost focus had already
    // released the key. A fresh press of Space would give one, so an empty queue means something.
    SDL_Event again = Key(SDL_SCANCODE_SPACE, true);
    again.key.windowID = window->native_id();
    SDL_PushEvent(&again);
    for (int i = 0; i < 5; ++i) context.PumpOnce(5);
    EXPECT_EQ(input_.GetKeystroke(0, 0, &stroke), kInputEmpty) << "a detached system hears nothing";
}

// A second local player on a game controller, in the same process as the
// keyboard player: an SDL virtual controller joins as user 1 while the
// keyboard keeps user 0, and each pad shows only its own player's input.
TEST_F(InputSystemTest, AGameControllerBesideTheKeyboardIsASecondPlayer) {
    tern::ui::SDLWindowedAppContext context;
    ASSERT_TRUE(context.Initialize());
    auto window = tern::ui::Window::Create(context, "input");
    ASSERT_TRUE(window);
    window->SetDesiredLogicalSize(160, 120);
    ASSERT_TRUE(window->Open());
    // Attached before the controller is plugged in, since its arrival is also waited for by
    // pumping this window's loop.
    input_.AttachWindow(window.get());

    test::VirtualController controller("second player");
    ASSERT_TRUE(controller.plugged()) << SDL_GetError();
    SDL_Joystick* joystick = controller.joystick();

    // Pumps the window's events until `done` holds (generous: a busy machine).
    const auto pump_until = [&](auto done) {
        // The deadline only limits a failure; when the condition holds the loop ends at once.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done() && std::chrono::steady_clock::now() < end) context.PumpOnce(5);
        // Asks once more after the loop, so a condition must still hold on a second read. A held
        // button, a held stick and an absent pad do; a single tap would not.
        return done();
    };
    X_INPUT_STATE state{};
    ASSERT_TRUE(pump_until([&] { return input_.GetState(1, &state) == kInputSuccess; }))
        << "the controller never joined as user 1";

    // Setting a virtual button or axis only stores the value; it becomes an event when SDL next
    // updates its joysticks, which the pumping below brings about.
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_B, SDL_PRESSED);
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX, -32768);
    const SDL_Event space = Key(SDL_SCANCODE_SPACE, true);
    input_.HandleHostEvent(&space);
    // Button and stick may arrive as separate events, so both have to show in one and the same
    // read before the wait ends.
    ASSERT_TRUE(pump_until([&] {
        return input_.GetState(1, &state) == kInputSuccess && uint16_t(state.gamepad.buttons) == kButtonB &&
               int16_t(state.gamepad.thumb_lx) == -32768;
    })) << "user 1 shows the controller's B and stick";
    X_INPUT_STATE keyboard{};
    // Space was pressed while the controller held B and its stick, so mixing the two players would
    // show here as B or as a stick that is not centred.
    ASSERT_EQ(input_.GetState(0, &keyboard), kInputSuccess);
    EXPECT_EQ(uint16_t(keyboard.gamepad.buttons), kButtonA) << "user 0 is the keyboard alone";
    EXPECT_EQ(int16_t(keyboard.gamepad.thumb_lx), 0);

    // The removal is noticed through the event loop as well, so user 1 may stay connected until
    // the pumping below has seen it.
    controller.Unplug();
    EXPECT_TRUE(pump_until([&] { return input_.GetState(1, &state) == kInputDeviceNotConnected; }))
        << "unplugged, user 1 is gone";
    // The window is local and goes away at the end of this body, while the input system belongs to
    // the fixture and outlives it.
    input_.DetachWindow();
}

}  // namespace
