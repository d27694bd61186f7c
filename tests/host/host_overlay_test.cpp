// The host overlay's dialog without a window: its clock, keyboard, focus, pads, restart and close are
// the test's, so every input path, the video commit and the key capture run frame by frame.

#include <gtest/gtest.h>
#include <spdlog/common.h>

#include <algorithm>
#include <deque>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>

#include "hostapi/profile_ini.h"
#include "runtime/cvar/cvar.h"
#include "runtime/input/input_system.h"
#include "runtime/runtime.h"
#include "runtime/ui/binds.h"
#include "src/host_overlay_dialog.h"
#include "src/host_pause.h"
#include "src/host_pause_internal.h"
#include "src/host_settings.h"
#include "tests/host/settings_fixture.h"

namespace {

using tern::cvar::GetFlagByName;

// Key codes are Windows virtual keys and the pad masks follow the XInput button layout, so Back
// and Start held together read 0x0030.
constexpr uint32_t kF1 = 112, kEsc = 27, kUp = 38, kLShift = 160, kLCtrl = 162, kBackspace = 8;
constexpr uint16_t kPadStart = 0x0010, kPadBack = 0x0020;

// Stands in for everything the dialog asks of its surroundings. A test changes the members below
// and then runs a frame or sends a key event; time moves only when a test adds to now_. A key can
// reach the dialog by three paths, the poll in Frame, the dialog's own key events and the
// registered binds, and the helpers keep these apart so that a test can mix them.
class HostOverlayTest : public test::SettingsTest {
  protected:
    HostOverlayTest() {
        kel_pause::ResetPauseForTesting();
        RegisterVideoFlags();
        // Every input starts from its default keys, which the keys page tests count on: input 2
        // holds "L" and input 4 "2,X,Return".
        for (const kel_settings::KeybindRow& row : kel_settings::kKeybindRows) {
            tern::cvar::SetFlagByName(row.flag, row.defaultKeys);
        }
        kel_settings::CaptureBootGpuState();
    }
    ~HostOverlayTest() override {
        // The dialog goes first, while the members its callbacks read still exist. The pause is
        // reset after it so that a page left open cannot pause the next test.
        dialog_.reset();
        kel_pause::ResetPauseForTesting();
    }

    // Builds the dialog at first use. A test can therefore prepare keys, pads or files beforehand,
    // get a fresh dialog after dialog_.reset(), or put its own into dialog_ before the first call.
    HostOverlayDialog& Dialog() {
        if (!dialog_) {
            HostOverlayEnvironment env;
            env.now_ms = [this] { return now_; };
            env.key_down = [this](uint32_t vk) { return keys_.count(vk) != 0; };
            env.game_focused = [this] { return focused_; };
            env.read_pads = [this](std::array<uint16_t, 4>& out) {
                out = pads_;
                return PadRead::Read;
            };
            env.start_restart = [this] { return restart_ok_; };
            env.close_window = [this] { ++closes_; };
            // Deferred work is queued instead of run, so a test can look at the state between a
            // commit and its live application, or check that nothing was queued.
            env.defer_to_ui = [this](std::function<void()> f) { deferred_.push_back(std::move(f)); };
            dialog_ = std::make_unique<HostOverlayDialog>(nullptr, nullptr, std::move(env));
        }
        return *dialog_;
    }
    void Frame() { Dialog().RunFrame(nullptr); }
    void RunDeferred() {
        while (!deferred_.empty()) {
            // Taken out of the queue before it runs, so a function that defers more work can add
            // to the queue, and that work runs in this same loop.
            auto f = std::move(deferred_.front());
            deferred_.pop_front();
            f();
        }
    }
    // Presses the key as the window system sees it: one frame down, one frame up.
    void Tap(uint32_t vk) {
        // Only the polled key state changes here; no key event is sent. Each state needs its own
        // frame, or the dialog would never see the press or its end.
        keys_.insert(vk);
        Frame();
        keys_.erase(vk);
        Frame();
    }
    // A whole press as the window's key events bring it to the dialog: down, then up.
    void Key(uint32_t vk, bool shift = false) {
        KeyDown(vk, shift);
        Up(vk);
    }
    // Goes straight to the dialog, past the registered binds. keys_ is left alone, so the poll
    // does not see this press.
    void KeyDown(uint32_t vk, bool shift = false) {
        tern::ui::KeyEvent event(nullptr, vk, false, shift, false, false);
        Dialog().OnKeyDown(event);
    }
    void Up(uint32_t vk) {
        tern::ui::KeyEvent event(nullptr, vk, false, false, false, false);
        Dialog().OnKeyUp(event);
    }
    // A whole press whose key-down event reaches the registered bind (the page is closed, or the
    // dialog left the key unhandled).
    void BindKey(uint32_t vk) {
        BindDown(vk);
        Up(vk);
    }
    void BindDown(uint32_t vk) {
        // The dialog must exist before the event is processed, since otherwise a test that begins
        // with BindKey would have no bind for its key yet.
        Dialog();
        tern::ui::KeyEvent event(nullptr, vk, false, false, false, false);
        tern::ui::ProcessKeyEvent(event);
    }
    std::string Ini(const char* section, const char* key) {
        char buffer[256];
        // The "<missing>" default tells a key that is not in the file from one with an empty
        // value.
        hostapi::GetPrivateProfileStringA(section, key, "<missing>", buffer, sizeof(buffer),
                                          IniPath().c_str());
        return buffer;
    }
    // Opens the keys page and starts a capture on the input's row, armed after the keyboard was free.
    void ArmCapture(int input, uint32_t start_key) {
        // Row 7 of the video page leads to the keys page. It is activated directly, so no F1 press
        // is needed first.
        Dialog().set_video_row(7);
        Dialog().ChangeValue(0);
        ASSERT_EQ(Dialog().page(), OverlayPage::RedefineKeys);
        // Row 0 of the keys page is "Rebind all keys", so input 3 sits on row 4. The start key
        // picks the slot: 37 (Left) for the primary key, 39 (Right) for the alternate.
        Dialog().set_keys_row(input + 1);
        Key(start_key);
        // This frame sees the keyboard free and starts the wait; the frame 150 ms later arms the
        // capture.
        Frame();
        now_ += 150;
        Frame();
        ASSERT_EQ(Dialog().phase(), KeyCapturePhase::Armed);
    }

    uint64_t now_ = 1000;
    std::set<uint32_t> keys_;
    bool focused_ = true;
    std::array<uint16_t, 4> pads_{};
    bool restart_ok_ = true;
    int closes_ = 0;
    std::deque<std::function<void()>> deferred_;
    std::unique_ptr<HostOverlayDialog> dialog_;
};

// ---- opening and closing ----

TEST_F(HostOverlayTest, OneF1PressSeenThreeTimesOpensOnceAndTheDebounceLasts80Ms) {
    Dialog();
    // One press arrives by the bind, then by the poll, then as the dialog's own event. An even
    // number of actions would leave the page closed.
    BindKey(kF1);
    keys_.insert(kF1);
    Frame();
    Key(kF1);
    EXPECT_EQ(Dialog().page(), OverlayPage::VideoSettings);

    keys_.erase(kF1);
    Frame();
    // The clock has stood at 1000 until here: the press at 1079 is ignored and the one at 1080
    // closes the page. The ignored press therefore does not start the 80 ms again.
    now_ += 79;
    BindKey(kF1);
    EXPECT_EQ(Dialog().page(), OverlayPage::VideoSettings);
    now_ += 1;
    BindKey(kF1);
    EXPECT_EQ(Dialog().page(), OverlayPage::Closed);
}

// A slow UI thread (a live change) runs the paths of one press far apart: the press still acts once.
TEST_F(HostOverlayTest, OnePressActsOnceHoweverFarApartItsPathsRun) {
    BindDown(kF1);
    EXPECT_EQ(Dialog().page(), OverlayPage::VideoSettings);
    // Far longer than the 80 ms debounce, so time alone cannot tie these sightings together; the
    // press has to be remembered until its release.
    now_ += 500;
    keys_.insert(kF1);
    Frame();  // the poll sees the same F1 down
    KeyDown(kF1);
    EXPECT_EQ(Dialog().page(), OverlayPage::VideoSettings);
    keys_.erase(kF1);
    Frame();
    Up(kF1);

    // Closing after a change that needs a restart: the live application holds the UI thread.
    Dialog().set_video_row(3);
    // Right changes the internal resolution, which needs a restart, so the next F1 leads to the
    // restart prompt instead of closing the overlay.
    Key(39);
    KeyDown(kF1);
    ASSERT_EQ(Dialog().page(), OverlayPage::RestartPrompt);
    RunDeferred();
    now_ += 500;
    keys_.insert(kF1);
    Frame();
    EXPECT_EQ(Dialog().page(), OverlayPage::RestartPrompt) << "the same press closed the prompt";
    keys_.erase(kF1);
    Frame();
    now_ += 10;  // a new press, however soon after the end of the last
    KeyDown(kF1);
    EXPECT_EQ(Dialog().page(), OverlayPage::Closed);

    // Escape likewise: the bind, then the poll of the same press.
    now_ += 100;
    BindDown(kEsc);
    EXPECT_EQ(Dialog().page(), OverlayPage::QuitPrompt);
    now_ += 300;
    keys_.insert(kEsc);
    Frame();
    EXPECT_EQ(Dialog().page(), OverlayPage::QuitPrompt);
    keys_.erase(kEsc);
    Frame();
    now_ += 100;
    keys_.insert(kEsc);  // pressed again while another window has the focus: the poll alone sees it
    Frame();
    EXPECT_EQ(Dialog().page(), OverlayPage::Closed);
}

// Space is both the key that activates a row and, through the keyboard mapping, the pad's A.
TEST_F(HostOverlayTest, AKeyTheOverlayActedOnDoesNotActAgainAsItsPadButton) {
    constexpr uint16_t kPadA = 0x1000, kPadB = 0x2000, kPadDown = 0x0002;
    // Looked up by key and shift state together: Down stands for the pad's down only while Shift
    // is held.
    std::map<std::pair<uint32_t, bool>, uint16_t> mapped = {
        {{32, false}, kPadA}, {{13, false}, kPadStart}, {{40, true}, kPadDown}, {{8, false}, kPadB}};
    HostOverlayEnvironment env;
    env.now_ms = [this] { return now_; };
    env.key_down = [this](uint32_t vk) { return keys_.count(vk) != 0; };
    env.game_focused = [] { return true; };
    env.read_pads = [this](std::array<uint16_t, 4>& out) {
        out = pads_;
        return PadRead::Read;
    };
    env.close_window = [this] { ++closes_; };
    env.defer_to_ui = [this](std::function<void()> f) { deferred_.push_back(std::move(f)); };
    env.key_buttons = [&mapped](uint32_t vk, bool shift) {
        auto it = mapped.find({vk, shift});
        return it == mapped.end() ? uint16_t(0) : it->second;
    };
    // Stored before the first call to Dialog(), so the fixture's helpers use this dialog with its
    // key_buttons mapping instead of building the usual one.
    dialog_ = std::make_unique<HostOverlayDialog>(nullptr, nullptr, std::move(env));
    // The keyboard press and its mapped button arrive together, before the frame's pad poll.
    auto press = [&](uint32_t vk, bool shift, uint16_t button) {
        KeyDown(vk, shift);
        pads_[0] = button;
        Frame();
        Up(vk);
        pads_[0] = 0;
        Frame();
    };
    BindKey(kF1);
    ASSERT_EQ(Dialog().page(), OverlayPage::VideoSettings);

    Dialog().set_video_row(1);  // "Frame rate", 60
    press(32, false, kPadA);
    EXPECT_EQ(Dialog().current_value(1), 2) << "one step, to Unlimited";
    // Row 1 must become row 2; if the arrow and the pad button both counted, it would be row 3.
    press(40, true, kPadDown);  // Shift+Down: the arrow and the pad's down
    EXPECT_EQ(Dialog().video_row(), 2);

    Dialog().set_video_row(9);  // "Quit game"
    // Quitting takes two activations. If Space and its mapped A both acted, this single press
    // would arm the row and close the window at once.
    press(32, false, kPadA);
    EXPECT_TRUE(Dialog().quit_armed());
    EXPECT_EQ(closes_, 0) << "one Space quit without the second press";

    // A controller's A, with no key behind it, still acts.
    pads_[1] = kPadA;
    Frame();
    EXPECT_EQ(closes_, 1);
}

TEST_F(HostOverlayTest, AKeyTheOverlayLeavesToThePadStillActsThroughIt) {
    BindKey(kF1);
    ASSERT_EQ(Dialog().page(), OverlayPage::VideoSettings);
    // In contrast to Space on a row, this key event is not acted on by the overlay, so the B that
    // follows must not be swallowed as its echo.
    Key(kBackspace);  // the overlay has no use for it: the pad's B closes the page
    pads_[0] = 0x2000;
    Frame();
    EXPECT_EQ(Dialog().page(), OverlayPage::Closed);
}

TEST_F(HostOverlayTest, EscapeOpensTheQuitPromptOnNoAndClosesIt) {
    Tap(kEsc);
    EXPECT_EQ(Dialog().page(), OverlayPage::QuitPrompt);
    EXPECT_EQ(Dialog().selection(), 0);
    Key(39);  // Right selects "YES" ...
    EXPECT_EQ(Dialog().selection(), 1);
    now_ += 100;
    // Escape closes the prompt even with "YES" selected, and the window stays open. The 100 ms
    // before it get past the debounce.
    BindKey(kEsc);
    EXPECT_EQ(Dialog().page(), OverlayPage::Closed);
    EXPECT_EQ(closes_, 0);
}

TEST_F(HostOverlayTest, BackThenStartOnAnyPadOpensStartThenBackDoesNot) {
    // The order is read from successive polls: Back must be down for a frame before Start joins
    // it. In the last case both arrive in the same frame, which gives no order, and the page stays
    // closed.
    struct Case {
        int user;
        uint16_t first;
        uint16_t second;
        OverlayPage expected;
    } cases[] = {
        {0, kPadBack, kPadBack | kPadStart, OverlayPage::VideoSettings},
        {3, kPadBack, kPadBack | kPadStart, OverlayPage::VideoSettings},
        {1, kPadStart, kPadBack | kPadStart, OverlayPage::Closed},
        {2, 0, kPadBack | kPadStart, OverlayPage::Closed},
    };
    for (const Case& c : cases) {
        // Each case gets a new dialog and one frame with no buttons, so that the first button
        // counts as newly pressed.
        dialog_.reset();
        pads_ = {};
        now_ += 1000;
        Frame();
        pads_[size_t(c.user)] = c.first;
        Frame();
        pads_[size_t(c.user)] = c.second;
        Frame();
        EXPECT_EQ(Dialog().page(), c.expected) << "user " << c.user << " first " << c.first;
    }
}

TEST_F(HostOverlayTest, TheMarkerOpensRedefineKeysOnceAndIsDeleted) {
    const auto marker = kel_settings::GetSettingsFolder() / "open-keys.flag";
    std::filesystem::create_directories(marker.parent_path());
    // An empty file is enough, since only its presence counts.
    std::ofstream(marker) << "";
    BindKey(kF1);
    EXPECT_EQ(Dialog().page(), OverlayPage::RedefineKeys);
    EXPECT_FALSE(std::filesystem::exists(marker));
    now_ += 100;
    // This press closes the keys page. The next one opens the video page, because the marker was
    // used up by the first opening.
    BindKey(kF1);
    now_ += 100;
    BindKey(kF1);
    EXPECT_EQ(Dialog().page(), OverlayPage::VideoSettings);
}

TEST_F(HostOverlayTest, WhileAPageIsOpenTheGameGetsNoInputAndThePauseHolds) {
    tern::Runtime runtime("", "", "", "", "");
    tern::input::InputSystem input;
    runtime.set_input_system(&input);
    Tap(kF1);
    EXPECT_TRUE(input.IsUIInputBlocked());
    EXPECT_TRUE(kel_pause::IsPaused());
    // Closed from the pad in a frame: both are released before the frame ends.
    pads_[0] = 0x2000;  // B
    // One frame has to do it all: see the button, close the page, unblock the game's input and end
    // the pause.
    Frame();
    EXPECT_EQ(Dialog().page(), OverlayPage::Closed);
    EXPECT_FALSE(input.IsUIInputBlocked());
    EXPECT_FALSE(kel_pause::IsPaused());
    // Destroyed here while the runtime and the input system still exist; the fixture's destructor
    // would run only after these locals are gone.
    dialog_.reset();
    EXPECT_FALSE(input.IsUIInputBlocked());
}

TEST_F(HostOverlayTest, AFailedRestartClosesWithTheFailureNotice) {
    BindKey(kF1);
    Dialog().set_video_row(3);
    Dialog().ChangeValue(1);
    now_ += 100;
    BindKey(kF1);
    ASSERT_EQ(Dialog().page(), OverlayPage::RestartPrompt);
    // The scripted restart now fails. Right moves to the restart button and Enter chooses it; the
    // window must not be closed, since the game has to go on.
    restart_ok_ = false;
    Key(39);
    Key(13);
    EXPECT_EQ(Dialog().page(), OverlayPage::Closed);
    EXPECT_EQ(Dialog().notice(), "Restart failed. Your settings are saved for the next launch.");
    EXPECT_EQ(closes_, 0);
}

// ---- video page ----

TEST_F(HostOverlayTest, InternalResolutionChangedWritesPromptsAndSuppressesTheBinds) {
    BindKey(kF1);
    Dialog().set_video_row(3);
    Key(39);  // Low -> Medium
    now_ += 100;
    BindKey(kF1);
    EXPECT_EQ(Dialog().page(), OverlayPage::RestartPrompt);

    // Read as raw text because the order matters here: the schema line must stand in the display
    // section ahead of the changed value.
    const std::string ini = ReadIni();
    const size_t schema = ini.find("schema=2");
    const size_t scale = ini.find("resolution_scale=2");
    ASSERT_NE(schema, std::string::npos) << ini;
    ASSERT_NE(scale, std::string::npos) << ini;
    EXPECT_LT(schema, scale);
    EXPECT_LT(ini.find("[display]"), schema);

    // The commit writes the file at once but queues the live application as a single function; the
    // notice appears when that function runs, and its 9000 ms count from then.
    ASSERT_EQ(deferred_.size(), 1u);
    RunDeferred();
    EXPECT_EQ(Dialog().notice(), "Restart required for: Internal resolution");
    EXPECT_EQ(Dialog().notice_expiry(), now_ + 9000);

    // The prompt is closed with "Continue playing"; the binds and the chord wait 400 ms.
    Key(13);
    ASSERT_EQ(Dialog().page(), OverlayPage::Closed);
    // At 399 ms F1, Escape and the pad chord are all ignored, although the 80 ms debounce is long
    // over. One millisecond later F1 works again.
    now_ += 399;
    BindKey(kF1);
    BindKey(kEsc);
    pads_[0] = kPadBack;
    Frame();
    pads_[0] = kPadBack | kPadStart;
    Frame();
    EXPECT_EQ(Dialog().page(), OverlayPage::Closed);
    now_ += 1;
    BindKey(kF1);
    EXPECT_EQ(Dialog().page(), OverlayPage::VideoSettings);
}

TEST_F(HostOverlayTest, ValuesChangedAndSetBackWriteNothing) {
    BindKey(kF1);
    // Row 3 goes one step up and later one back, and row 0 likewise in between. The commit
    // compares final values and does not count steps, so no file is created and nothing is
    // deferred.
    Dialog().set_video_row(3);
    Dialog().ChangeValue(1);
    Dialog().set_video_row(0);
    Dialog().ChangeValue(0);  // Space steps forward like Right
    Dialog().ChangeValue(-1);
    Dialog().set_video_row(3);
    Dialog().ChangeValue(-1);
    now_ += 100;
    BindKey(kF1);
    EXPECT_EQ(Dialog().page(), OverlayPage::Closed);
    EXPECT_FALSE(std::filesystem::exists(IniPath()));
    EXPECT_TRUE(deferred_.empty());
}

TEST_F(HostOverlayTest, ALegacyFullscreenFileGetsADisplayModeAtTheFirstCommit) {
    // The two old keys together mean borderless. Only the vsync row is changed, yet the commit
    // also writes display_mode.
    WriteIni("[display]\nfullscreen=1\nfullscreen_exclusive=0\n");
    BindKey(kF1);
    Dialog().set_video_row(2);
    Dialog().ChangeValue(1);
    Dialog().CommitVideoChanges(true);
    EXPECT_EQ(Ini("display", "display_mode"), "borderless");
    // The expected text is looked up in the settings table by the row's current index, so the
    // check holds whatever value the step led to.
    EXPECT_EQ(Ini("display", "vsync"), kel_settings::kVideoSettingRows[2].values[Dialog().current_value(2)]);
}

TEST_F(HostOverlayTest, AFailedWriteIsLoggedAndTheNoticeSaysSo) {
    BindKey(kF1);
    Dialog().set_video_row(3);
    Dialog().ChangeValue(1);
    // A probe that answers false makes the profile write fail. It is set through a free function
    // and not on the dialog, so it is removed right after the commit to keep it from later writes.
    hostapi::SetProfileWriteProbe([](hostapi::ProfileWriteStep) { return false; });
    Dialog().CommitVideoChanges(true);
    hostapi::SetProfileWriteProbe(nullptr);
    RunDeferred();
    EXPECT_EQ(Dialog().notice(), "Settings could not be saved; they last until the game closes.");
    bool warned = false;
    for (const auto& line : log_.lines()) {
        // The warning must name both the key and the value that could not be saved; the notice on
        // screen names neither.
        if (line.level == spdlog::level::warn &&
            line.text.find("could not write resolution_scale=2") != std::string::npos) {
            warned = true;
        }
    }
    EXPECT_TRUE(warned);
}

TEST_F(HostOverlayTest, QuitGameTwiceWritesWithoutApplyingAndClosesTheWindow) {
    BindKey(kF1);
    Dialog().set_video_row(2);
    Dialog().ChangeValue(1);
    Dialog().set_video_row(9);
    // The first Enter only arms the row and changes its text; the second commits and closes.
    Key(13);
    EXPECT_TRUE(Dialog().quit_armed());
    EXPECT_EQ(Dialog().VideoValueText(9), "press again to quit");
    EXPECT_EQ(closes_, 0);
    Key(13);
    EXPECT_EQ(closes_, 1);
    EXPECT_EQ(Ini("display", "vsync"), kel_settings::kVideoSettingRows[2].values[Dialog().current_value(2)]);
    // The new vsync value is in the file, but nothing was queued to apply it live, as the game is
    // closing.
    EXPECT_TRUE(deferred_.empty());
}

// ---- keys page ----

TEST_F(HostOverlayTest, BindingAKeyTakesItFromTheInputThatHadIt) {
    ArmCapture(3, 37);  // "Y", primary
    Tap('L');
    EXPECT_EQ(Dialog().key_row(3), "L");
    EXPECT_EQ(Dialog().key_row(2), "");
    // KeyValueText counts page rows while key_row counts inputs, so row 3 here is input 2, which
    // has just lost its "L". An emptied list is stored as "(none)".
    EXPECT_EQ(Dialog().KeyValueText(3), "<  (none) / (none)  >");
    EXPECT_EQ(Ini("keybinds", "keybind_x"), "(none)");
    EXPECT_EQ(Ini("keybinds", "keybind_y"), "L");
    EXPECT_EQ(GetFlagByName("keybind_y"), "L");
    EXPECT_EQ(Dialog().capture_slot(), -1);
}

TEST_F(HostOverlayTest, AnAlternateKeyReplacesTheWholeRestOfTheList) {
    ArmCapture(4, 39);  // "Start", alternate
    Tap(' ');
    // "2,X,Return" becomes "2,Space": the first key stays and everything after it gives way to the
    // new one.
    EXPECT_EQ(Dialog().key_row(4), "2,Space");
    // Space may belong to one input only, so it must not be left in the list of input 0.
    EXPECT_EQ(Dialog().key_row(0), "Semicolon");
}

TEST_F(HostOverlayTest, ModifiersNameTheKeyAsTheKeyListsDo) {
    struct Case {
        // Each modifier is held under its sided and its general code at once, 160 with 16 or 162
        // with 17. Shift joins the key's name, while Ctrl is dropped when another key follows.
        std::vector<uint32_t> held;
        uint32_t key;  // 0: release the held keys only
        const char* bound;
    } cases[] = {
        {{kLShift, 16}, kUp, "Shift+Up"},
        {{kLShift, 16}, 0, "Shift"},
        {{kLCtrl, 17}, kUp, "Up"},
        {{kLCtrl, 17}, 0, "Ctrl"},
    };
    for (const Case& c : cases) {
        dialog_.reset();
        ArmCapture(16, 37);  // "D-pad up", primary
        for (uint32_t k : c.held) keys_.insert(k);
        Frame();
        if (c.key) Tap(c.key);
        // With no other key tapped, letting go of the modifier is what binds it by itself.
        for (uint32_t k : c.held) keys_.erase(k);
        Frame();
        // Only the primary key is compared, since the capture was started for that slot and the
        // rest of the list is not the subject here.
        EXPECT_EQ(kel_settings::SplitKeyList(Dialog().key_row(16)).primary, c.bound) << c.bound;
    }
}

TEST_F(HostOverlayTest, AHeldKeyKeepsTheCaptureWaitingUntilTheKeyboardIsFreeFor150Ms) {
    BindKey(kF1);
    Dialog().set_video_row(7);
    Dialog().ChangeValue(0);
    Dialog().set_keys_row(3);
    Key(37);
    // Held for 500 ms in all, more than three times the wait, to show that the 150 ms do not run
    // while a key is down.
    keys_.insert('Q');
    for (int i = 0; i < 5; ++i) {
        now_ += 100;
        Frame();
    }
    EXPECT_EQ(Dialog().KeyValueText(3), "release all keys...");
    keys_.erase('Q');
    // The wait starts at this frame, the first to see the keyboard free: 149 ms later the capture
    // still waits, at 150 ms it is armed.
    Frame();
    now_ += 149;
    Frame();
    EXPECT_EQ(Dialog().phase(), KeyCapturePhase::WaitForRelease);
    now_ += 1;
    Frame();
    EXPECT_EQ(Dialog().phase(), KeyCapturePhase::Armed);
    EXPECT_EQ(Dialog().KeyValueText(3), "press primary key...");
}

TEST_F(HostOverlayTest, ReservedKeysAreNeverTakenAndAnUnfocusedGameTakesNone) {
    ArmCapture(2, 37);
    // F4, F11, both Alt keys with their general code, and the two Windows keys. The capture must
    // stay armed through all of them and input 2 must keep its "L".
    for (uint32_t vk : {115u, 122u, 164u, 165u, 91u, 92u, 18u}) Tap(vk);
    focused_ = false;
    Tap('M');
    EXPECT_EQ(Dialog().phase(), KeyCapturePhase::Armed);
    EXPECT_EQ(Dialog().key_row(2), "L");
    focused_ = true;
    Tap('M');
    EXPECT_EQ(Dialog().key_row(2), "M");
}

TEST_F(HostOverlayTest, EscapeCancelsASingleCaptureAndBackspaceClearsTheSlot) {
    ArmCapture(4, 37);  // "Start" "2,X,Return", primary
    Tap(kEsc);
    EXPECT_EQ(Dialog().capture_slot(), -1);
    EXPECT_EQ(Dialog().page(), OverlayPage::RedefineKeys);
    EXPECT_EQ(Dialog().key_row(4), "2,X,Return");
    // The capture was cancelled, so it is started anew on the same row and has to go through the
    // 150 ms wait again before Backspace counts.
    Key(37);
    Frame();
    now_ += 150;
    Frame();
    Tap(kBackspace);
    // Clearing the primary slot moves the rest up: "2,X,Return" becomes "X,Return", so X is now
    // primary and Return the alternate.
    EXPECT_EQ(Dialog().key_row(4), "X,Return");
    EXPECT_EQ(Dialog().KeyValueText(5), "<  X / Return  >");
}

TEST_F(HostOverlayTest, RebindAllWalksTheInputsAndReturnsToTheFirstRow) {
    BindKey(kF1);
    Dialog().set_video_row(7);
    Dialog().ChangeValue(0);
    Key(13);  // "Rebind all keys"
    ASSERT_TRUE(Dialog().rebind_all());
    EXPECT_EQ(Dialog().KeysFooter(), "Waiting for: A (confirm) (1 of 24).  Esc = skip, Backspace = clear.");
    for (int i = 0; i < 24; ++i) {
        EXPECT_EQ(Dialog().keys_row(), i + 1);
        // The first frame sees the keyboard free after the previous tap; the second, 200 ms later,
        // is past the 150 ms wait and arms the next input.
        now_ += 200;
        Frame();
        now_ += 200;
        Frame();
        ASSERT_EQ(Dialog().phase(), KeyCapturePhase::Armed) << i;
        now_ += 100;
        // Even inputs are cleared and odd ones skipped. Input 1 keeps its "Backspace,Quote" to the
        // end, so Backspace acted as a command here and was not captured as a key.
        Tap(i % 2 ? kEsc : kBackspace);
    }
    EXPECT_FALSE(Dialog().rebind_all());
    EXPECT_EQ(Dialog().keys_row(), 0);
    EXPECT_EQ(Dialog().capture_slot(), -1);
    EXPECT_EQ(Dialog().key_row(0), "");                 // cleared
    EXPECT_EQ(Dialog().key_row(1), "Backspace,Quote");  // skipped
    EXPECT_EQ(Ini("keybinds", "keybind_a"), "(none)");
}

}  // namespace
