// The four game pads over the runtime's input system: stick shaping, the
// button word, channel times, the stick readers and the channel test, and the
// keyboard's pad following the key binding flags.
//
// The pad constants are this build's own choices for the title's (released
// value -1, thresholds +-0.5, shaping scale 10000/32768, output scale 10000).

#include "generated/default/users/game_pad.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <optional>

#include "generated/default/core/text_table.h"
#include "generated/default/sdk/xapi/xapi_input.h"
#include "generated/default/sdk/xapi/xapi_time.h"
#include "runtime/cvar/cvar.h"
#include "runtime/input/input_system.h"
#include "runtime/input/keybind_flags.h"
#include "runtime/input/sdl_input_driver.h"
#include "tests/support/guest_fixture.h"

namespace {

using namespace title;
using namespace tern::input;

constexpr float kReleased = -1.0f;
// At 1000 ticks a second Frame(5.5) sets the clock to 5500, which the pads read back as exactly
// 5.5f.
constexpr uint64_t kTicksPerSecond = 1000;

// Controllers whose state the test sets; an empty slot is not connected.
class ScriptedPads : public tern::system::IInputSystem {
  public:
    std::array<std::optional<X_INPUT_STATE>, kUserCount> pads;
    uint32_t GetState(uint32_t user, X_INPUT_STATE* out) override {
        // The range check comes first, so a user number past the array never indexes it.
        if (user >= kUserCount || !pads[user]) return kInputDeviceNotConnected;
        *out = *pads[user];
        return kInputSuccess;
    }
};

// Puts a scripted driver behind the input system, with controller 0 alone plugged in, and a clock
// that the test sets. A test changes the controller state and then calls Frame, because the pads
// see neither the new state nor the new time until they are updated.
class GamePadTest : public test::GuestFixture {
  protected:
    GamePadTest() {
        auto driver = std::make_unique<ScriptedPads>();
        // The raw pointer is taken before the move gives the driver to input_, and the tests use
        // it to change controllers later.
        scripted_ = driver.get();
        input_.AddDriver(std::move(driver));
        scripted_->pads[0] = X_INPUT_STATE{};
        xapi::SetInputSource(&input_);
        // The clock captures this fixture and the input source points at its member, so the
        // destructor has to unset both before the fixture is gone.
        xapi::SetPerformanceClock([this] { return ticks_; }, kTicksPerSecond);
        // Sixteen bytes hold four 32-bit guest pointers, one for each pad.
        pads_ = Alloc(16);
        CreateGamePads(guest(), pads_);
    }
    ~GamePadTest() override {
        DestroyGamePads(guest(), pads_);
        xapi::SetInputSource(nullptr);
        xapi::SetPerformanceClock(nullptr, 0);
    }

    GuestPtr<GamePad> Pad(int32_t i = 0) { return GamePadOfController(pads_, i); }
    // The slot must be filled first, since dereferencing an empty optional is undefined. At the
    // start only controller 0 is.
    X_INPUT_STATE& Controller(uint32_t i = 0) { return *scripted_->pads[i]; }
    void Frame(double seconds) {
        ticks_ = uint64_t(seconds * kTicksPerSecond);
        UpdateGamePads(guest(), pads_);
    }

    InputSystem input_;
    ScriptedPads* scripted_ = nullptr;
    uint64_t ticks_ = 0;
    GuestPtr<GuestPtr<GamePad>> pads_;
};

// The stick shaping written out in single precision, fused where the title fuses.
std::pair<int16_t, int16_t> ReferenceShape(int16_t raw_x, int16_t raw_y) {
    const float s = 10000.0f / 32768.0f, k = 10000.0f;
    float x = raw_x, y = raw_y;
    float m = std::sqrt(std::fmaf(y, y, x * x));
    // A centred stick has length 0; the test keeps the division below from running on it, and x
    // and y stay 0.
    if (m > 0) {
        float inverse = 1.0f / m;
        float ux = x * inverse, uy = y * inverse;
        // The scaled length maps to 0 at 2000 and to 1 at 9500, with a straight line between. For
        // (15000, -8000) the length is 17000, scaled about 5188, so t is about 0.425 and the
        // result about (3750, -2000).
        float t = std::fmaf(m, s, -2000.0f) / 7500.0f;
        t = std::fmin(std::fmax(t, 0.0f), 1.0f);
        x = ux * t;
        y = uy * t;
    }
    // Adding 1 and then taking k off again maps -1..1 onto -10000..10000 measured from the lower
    // end. The cast cuts towards zero, and rounding anywhere else would break the exact comparison
    // with the pad.
    return {int16_t(int32_t(std::fmaf(x + 1.0f, k, -k))), int16_t(int32_t(std::fmaf(y + 1.0f, k, -k)))};
}

TEST_F(GamePadTest, SticksAreShapedRadiallyAgainstTheSinglePrecisionReference) {
    enum Zone { kCentred, kInside, kBetween, kOutside };
    struct Case {
        int16_t x, y;
        Zone zone;
    };
    // Some rows sit right at the thresholds: 6553 scales to about 1999.8, just short of where
    // output begins, and 31130 to about 9500.1, just past where it is full.
    const Case cases[] = {
        {0, 0, kCentred},          {1000, 0, kInside},         {-3000, 4000, kInside},
        {6553, 0, kInside},        {0, -6553, kInside},        {15000, -8000, kBetween},
        {-9000, 12000, kBetween},  {31130, 0, kOutside},       {32767, 0, kOutside},
        {0, -32768, kOutside},     {-32768, -32768, kOutside}, {23170, 23170, kOutside},
        {-20000, 30000, kOutside},
    };
    for (const Case& c : cases) {
        Controller().gamepad.thumb_lx = c.x;
        Controller().gamepad.thumb_ly = c.y;
        // The right stick gets the same pair with its axes swapped, so a mix-up of sticks or axes
        // shows wherever x and y differ.
        Controller().gamepad.thumb_rx = c.y;
        Controller().gamepad.thumb_ry = c.x;
        Frame(1);
        const title::PadState& state = Pad()->state;
        auto [ex, ey] = ReferenceShape(c.x, c.y);
        int16_t lx = state.gamepad.thumb_lx, ly = state.gamepad.thumb_ly;
        EXPECT_EQ(lx, ex) << c.x << "," << c.y;
        EXPECT_EQ(ly, ey) << c.x << "," << c.y;
        EXPECT_EQ(int16_t(state.gamepad.thumb_rx), ey) << "the right stick is shaped the same way";
        EXPECT_EQ(int16_t(state.gamepad.thumb_ry), ex);

        // A zero output has no direction, so the sign, angle and length checks below cannot apply
        // to it.
        if (c.zone == kCentred || c.zone == kInside) {
            EXPECT_EQ(lx, 0) << c.x << "," << c.y;
            EXPECT_EQ(ly, 0) << c.x << "," << c.y;
            continue;
        }
        // The direction stays; only the length is remapped.
        EXPECT_EQ(lx > 0, c.x > 0);
        EXPECT_EQ(ly > 0, c.y > 0);
        // Cutting each axis to a whole number turns the stick slightly. The shortest output here
        // is about 3437 long, so the error is at most about 1.41/3437, or 0.0004 radians.
        EXPECT_NEAR(std::atan2(double(ly), double(lx)), std::atan2(double(c.y), double(c.x)), 1e-3);
        double length = std::hypot(double(lx), double(ly));
        if (c.zone == kOutside)
            EXPECT_NEAR(length, 10000.0, 2.0) << "full deflection at " << c.x << "," << c.y;
        else
            EXPECT_LT(length, 9999.0);
    }
}

TEST_F(GamePadTest, AHeldChannelKeepsItsFirstTimeAndReleasingRestoresTheReleasedValue) {
    constexpr int32_t kChannelA = 0;
    Controller().gamepad.buttons = kButtonA;
    Frame(1.0);
    Frame(2.0);
    Frame(3.0);
    // The channel holds the time of the frame that first saw the press, 1.0, although two more
    // frames have passed with the button down.
    EXPECT_EQ(GetTableFloatOrDefault(guest(), Pad(), kChannelA), 1.0f);
    EXPECT_TRUE(IsPadChannelDown(guest(), Pad(), kChannelA));

    Controller().gamepad.buttons = 0;
    Frame(4.0);
    EXPECT_EQ(GetTableFloatOrDefault(guest(), Pad(), kChannelA), kReleased);
    EXPECT_FALSE(IsPadChannelDown(guest(), Pad(), kChannelA));

    Controller().gamepad.buttons = kButtonA;
    Frame(5.5);
    EXPECT_EQ(GetTableFloatOrDefault(guest(), Pad(), kChannelA), 5.5f) << "a new press takes a new time";

    // These indexes give the same -1 as a channel that is up, so the value alone does not tell a
    // bad index from a released button.
    for (int32_t outside : {-1, 16, 99})
        EXPECT_EQ(GetTableFloatOrDefault(guest(), Pad(), outside), kReleased) << outside;
}

TEST_F(GamePadTest, TriggersSetTheirBitsFromThirtyOne) {
    struct Case {
        uint8_t left, right;
        uint32_t bits;
    };
    // 30 and 31 lie on either side of the threshold. The last row's 0x30000000 is both trigger
    // bits together.
    const Case cases[] = {
        {30, 30, 0}, {31, 0, kLeftTriggerBit}, {0, 31, kRightTriggerBit}, {255, 200, 0x30000000}};
    for (const Case& c : cases) {
        // B stays held in each row to show that the trigger bits join the button word without
        // disturbing the buttons.
        Controller().gamepad.buttons = kButtonB;
        Controller().gamepad.left_trigger = c.left;
        Controller().gamepad.right_trigger = c.right;
        Frame(1);
        EXPECT_EQ(uint32_t(Pad()->button_word), kButtonB | c.bits) << int(c.left) << "/" << int(c.right);
    }
}

TEST_F(GamePadTest, AControllerIndexOfNoneNeverReachesThePadArray) {
    // 4 is the first index past the four pads, and the negative values would slip through a signed
    // check that had an upper bound alone.
    for (int32_t none : {99, -1, 4, INT32_MIN}) EXPECT_FALSE(GamePadOfController(pads_, none)) << none;
    for (int32_t i = 0; i < kGamePadCount; ++i) EXPECT_EQ(GamePadOfController(pads_, i), pads_[i]);
    EXPECT_FALSE(GamePadOfController(nullptr, 0));
}

TEST_F(GamePadTest, OnlyAnsweringControllersReadAsConnected) {
    Frame(1);
    EXPECT_EQ(GetObjectByte4(guest(), Pad(0)), 1);
    EXPECT_EQ(GetObjectByte4(guest(), Pad(1)), 0);
    // Filling the slot plugs the controller in, but the pad's connected byte changes only with the
    // next frame.
    scripted_->pads[1] = X_INPUT_STATE{};
    Frame(2);
    EXPECT_EQ(GetObjectByte4(guest(), Pad(1)), 1);
    // With no input source a pad that was connected drops out at its next update instead of
    // keeping its old state.
    xapi::SetInputSource(nullptr);
    Frame(3);
    EXPECT_EQ(GetObjectByte4(guest(), Pad(0)), 0);
}

TEST_F(GamePadTest, DirectionChannelsFollowTheDpadOrTheSticksWhileNavigating) {
    const int32_t up = 11, down = 10, left = 12, right = 13;
    auto channel = [&](int32_t c) { return IsPadChannelDown(guest(), Pad(), c); };

    // Byte 64 of the pad lets the sticks drive the direction channels. The D-pad drives them even
    // while it is clear.
    SetObjectByte64(guest(), Pad(), 0);
    Controller().gamepad.buttons = kButtonDpadLeft | kButtonDpadRight;
    Frame(1);
    EXPECT_TRUE(channel(left));
    EXPECT_FALSE(channel(right)) << "right and left together read as left";
    Controller().gamepad.buttons = 0;
    Controller().gamepad.thumb_ly = 32767;
    Frame(2);
    EXPECT_FALSE(channel(up)) << "the stick does not navigate while the flag is clear";

    SetObjectByte64(guest(), Pad(), 1);
    Frame(3);
    EXPECT_TRUE(channel(up));
    EXPECT_FALSE(channel(down));
    // The stick has been up since frame 2, but the time is 3.0, because the channel goes down in
    // the first frame after the flag is set.
    EXPECT_EQ(GetTableFloatOrDefault(guest(), Pad(), up), 3.0f);
    EXPECT_NEAR(PadLeftStickY(guest(), Pad(), 0.0f), 1.0f, 1e-3f);

    // A D-pad direction overrides the stick for the left-stick readers.
    Controller().gamepad.buttons = kButtonDpadDown;
    Frame(4);
    // The left stick is still fully up here, so the exact -1.0 comes from the D-pad, and the up
    // channel lets go as well.
    EXPECT_EQ(PadLeftStickY(guest(), Pad(), 0.0f), -1.0f);
    EXPECT_TRUE(channel(down));
    EXPECT_EQ(GetTableFloatOrDefault(guest(), Pad(), up), kReleased);

    // The right stick navigates the channel test too.
    Controller().gamepad.buttons = 0;
    // The left stick is centred so that the right one alone can be the cause of what follows.
    Controller().gamepad.thumb_ly = 0;
    Controller().gamepad.thumb_rx = -32768;
    Frame(5);
    EXPECT_TRUE(channel(left));
    EXPECT_EQ(PadRightStickX(guest(), Pad(), 0.0f), 1.0f) << "the X readers turn left into positive";
    EXPECT_FALSE(channel(99)) << "a channel outside the table has no button";
    EXPECT_FALSE(channel(-1));
}

TEST_F(GamePadTest, ANewAngleRecomputesTheCachedRotation) {
    Controller().gamepad.thumb_lx = 32767;
    Frame(1);
    const float quarter = float(M_PI / 2);
    // Full right has no Y part of its own; a quarter turn moves it wholly onto Y, as -1.
    float turned = PadLeftStickY(guest(), Pad(), quarter);
    EXPECT_EQ(float(Pad()->angle), quarter);
    EXPECT_NEAR(turned, -1.0f, 1e-3f);
    // The same angle keeps the cached values, even ones written behind the cache's back.
    Pad()->sine = 0.5f;
    PadLeftStickY(guest(), Pad(), quarter);
    EXPECT_EQ(float(Pad()->sine), 0.5f);
    // Going back to angle 0 differs from the cached angle, so the sine and cosine are worked out
    // again and the planted 0.5 is replaced.
    PadLeftStickY(guest(), Pad(), 0.0f);
    EXPECT_EQ(float(Pad()->sine), 0.0f);
    EXPECT_EQ(float(Pad()->cosine), 1.0f);
}

TEST_F(GamePadTest, TextTableKeysOverrideTheLimitsAndMissingKeysKeepTheDefaults) {
    const std::string keys =
        "<keywords><pad_in>5000</pad_in><pad_out>9000</pad_out><pad_channel_3>77</pad_channel_3></keywords>";
    ParseTextTable(guest(), GuestPtr<char>(GuestText(keys)), uint32_t(keys.size()));
    auto pad = New<GamePad>();
    // The limits are read while a pad is constructed, so this one must come after the table is
    // parsed. The fixture's pads were built before it and keep the defaults.
    ConstructGamePad(guest(), pad, 0);
    EXPECT_EQ(int32_t(pad->inner_dead_zone), 5000);
    EXPECT_EQ(int32_t(pad->outer_dead_zone), 9000);
    EXPECT_EQ(int32_t(pad->stick_range), 10000);
    EXPECT_EQ(int32_t(pad->stick_lower), -10000);
    EXPECT_EQ(int32_t(pad->channel_settings[3]), 77);

    Controller().gamepad.thumb_lx = 13107;  // 4000 after scaling: outside the default dead zone only
    // This pad is not in the fixture's array, so Frame would not reach it and it is updated
    // directly.
    UpdateGamePad(guest(), pad);
    EXPECT_EQ(int16_t(pad->state.gamepad.thumb_lx), 0);
    // The same input on a default pad gives (4000 - 2000) / 7500 of full deflection, about 2666.
    UpdateGamePad(guest(), Pad());
    EXPECT_GT(int16_t(Pad()->state.gamepad.thumb_lx), 0);
    DeleteGamePad(guest(), pad, 0);
}

// Builds the event by hand, so no window or event queue is involved. Only the scancode names the
// key; the rest of the event stays zero.
SDL_Event Key(SDL_Scancode scancode, bool down) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = scancode;
    return event;
}

TEST_F(GamePadTest, TheKeyboardPadFollowsTheKeyBindingFlags) {
    const std::string flag(KeybindFlagName(PadInput::kA));
    // The presses below rely on these default bindings, so the test stops here if they differ.
    ASSERT_EQ(flag, "keybind_a");
    ASSERT_EQ(tern::cvar::GetFlagByName(flag), "Space,Semicolon");
    ASSERT_EQ(tern::cvar::GetFlagByName("keybind_rstick_right"), "Numpad6");

    InputSystem keyboard_input;
    auto driver = CreateDefaultInputSystem(true);
    auto* keyboard = driver.get();
    ASSERT_TRUE(keyboard_input.AddDriver(std::move(driver)));
    xapi::SetInputSource(&keyboard_input);
    // Hands one key event to the driver, runs a frame so that pad 0 picks it up, and tells whether
    // A is now in the button word.
    auto press = [&](SDL_Scancode key, bool down) {
        SDL_Event event = Key(key, down);
        keyboard->HandleHostEvent(&event);
        Frame(1);
        return (uint32_t(Pad()->button_word) & kButtonA) != 0;
    };

    EXPECT_TRUE(press(SDL_SCANCODE_SPACE, true));
    EXPECT_FALSE(press(SDL_SCANCODE_SPACE, false));

    ASSERT_TRUE(tern::cvar::SetFlagByName(flag, "J"));
    EXPECT_FALSE(press(SDL_SCANCODE_SPACE, true)) << "the old key no longer presses A";
    // Each key is let go before the next step, so that a key still held cannot pass for a new
    // press.
    press(SDL_SCANCODE_SPACE, false);
    EXPECT_TRUE(press(SDL_SCANCODE_J, true));
    EXPECT_FALSE(press(SDL_SCANCODE_J, false));

    // A list with a name the keyboard does not know keeps the keys it had.
    tern::cvar::SetFlagByName(flag, "J,NoSuchKey");
    EXPECT_TRUE(press(SDL_SCANCODE_J, true));
    press(SDL_SCANCODE_J, false);

    tern::cvar::SetFlagByName(flag, "");
    EXPECT_FALSE(press(SDL_SCANCODE_J, true)) << "an empty list leaves A without keys";
    press(SDL_SCANCODE_J, false);

    // The flag is reached by name and not through the fixture, so putting the default back keeps
    // the rebinding from other tests in the process. Semicolon is the second key of that list,
    // which shows that names after the first bind too.
    tern::cvar::SetFlagByName(flag, std::string(DefaultKeyList(PadInput::kA)));
    EXPECT_TRUE(press(SDL_SCANCODE_SEMICOLON, true));
    press(SDL_SCANCODE_SEMICOLON, false);
}

}  // namespace
