// The front end's pad states over the title's controller objects: the button
// map, trigger and button edges, connection edges, stick scaling with its
// saturating truncation, and the dead-zone normalisation.
//
// The controllers are the title's own game pads with their state written by
// the test: channel i is down when bit 16 + i of the pad's button word is set
// (the test's own channel masks), and the stick readers divide the pad's
// sticks by its range; stick navigation is off.

#include "generated/default/ui/ui_pads.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>

#include "generated/default/ui/ui_frame.h"
#include "generated/default/ui/ui_input_data.h"
#include "generated/default/users/game_pad.h"
#include "tests/support/guest_fixture.h"

namespace {

using namespace title;

// Each pad test writes raw button words, stick values or connection flags into the title's pad
// objects and reads back the records that an update derives from them. The fixture creates four
// pads and binds each to the user of the same index, so Hold, Connect and State with one index all
// speak of one user. The edge fields compare an update with the record left by the one before, so
// the order of Hold, Connect and Update is part of what is tested. Channel 0 is bit 0x10000 and
// channel 15 is 0x80000000, the last that fits the word.
uint32_t PadChannelBit(uint32_t channel) { return 1u << (16 + channel); }

class UiPads : public test::GuestFixture {
  protected:
    // The 16 bytes hold four 32-bit guest pointers, one pad per user. The pads must exist before
    // the loops below, since Pad() looks each one up through this array.
    UiPads() {
        pads_ = Alloc(16);
        CreateGamePads(guest(), pads_);
        // Button i is given channel mask i, the same bit that Hold() sets, so the numbers passed
        // to Hold() are button indices.
        for (uint32_t i = 0; i < kUiPadButtonCount; ++i) {
            Store32(game_pad_data::kChannelMasks + 4 * i, PadChannelBit(i));
        }
        for (uint32_t u = 0; u < 4; ++u) {
            // Sticks stay sticks: the direction channels follow the D-pad bits only.
            SetObjectByte64(guest(), Pad(u), 0);
            SetUiInputDevice(guest(), u, Pad(u).address());
        }
    }
    ~UiPads() override { DestroyGamePads(guest(), pads_); }

    GuestPtr<GamePad> Pad(uint32_t u = 0) { return GamePadOfController(pads_, int32_t(u)); }
    // The whole word is replaced, so a channel left out of the list is released and an empty list
    // releases everything. Channels 1 and 4 give 0x20000 | 0x100000 = 0x120000. The records change
    // only at the next Update().
    void Hold(std::initializer_list<uint32_t> channels, uint32_t u = 0) {
        uint32_t word = 0;
        for (uint32_t c : channels) word |= PadChannelBit(c);
        Pad(u)->button_word = word;
    }
    void Connect(bool connected, uint32_t u = 0) { Pad(u)->connected = connected ? 1 : 0; }
    // This points into the live table, so a pointer kept by a test shows the results of later
    // updates too.
    GuestPtr<UiPadState> State(uint32_t u = 0) { return UiPadStateTable() + int32_t(u); }
    // A null destination selects the shared state table; the last test passes a buffer of its own
    // instead.
    void Update() { UpdateUiPadStates(guest(), nullptr); }

    GuestPtr<GuestPtr<GamePad>> pads_;
};

TEST_F(UiPads, EachButtonSetsItsBitAndTheTriggersTheirBytes) {
    const struct {
        uint32_t button;
        uint32_t bit;
        uint8_t left_trigger, right_trigger;
    } cases[] = {
        {0, 0x4000, 0, 0},
        {1, 0x1000, 0, 0},
        {2, 0x2000, 0, 0},
        {3, 0x8000, 0, 0},
        {4, 0x0000, 255, 0},
        {5, 0x0040, 0, 0},
        {6, 0x0100, 0, 0},
        {7, 0x0200, 0, 0},
        // Button 8 shares 0x0100 with button 6, and no button sets 0x0020:
        // the menus read the words this way.
        {8, 0x0100, 0, 0},
        {9, 0x0010, 0, 0},
        {10, 0x0002, 0, 0},
        {11, 0x0001, 0, 0},
        {12, 0x0004, 0, 0},
        {13, 0x0008, 0, 0},
        {14, 0x0080, 0, 0},
        {15, 0x0000, 0, 255},
    };
    // One connection serves the whole loop. Only the held button changes between cases, so each
    // exact comparison also shows that the previous case's bit has gone.
    Connect(true);
    uint32_t every_bit = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        Hold({c.button});
        Update();
        EXPECT_EQ(State()->buttons, c.bit);
        EXPECT_EQ(State()->left_trigger, c.left_trigger);
        EXPECT_EQ(State()->right_trigger, c.right_trigger);
        every_bit |= c.bit;
    }
    EXPECT_EQ(every_bit & 0x0020u, 0u);

    // Buttons 6 and 8 fold into the same bit and button 15 shows only in its trigger byte, so five
    // held channels give just three bits, 0xC100.
    Hold({0, 3, 6, 8, 15});
    Update();
    EXPECT_EQ(State()->buttons, 0x4000u | 0x8000u | 0x0100u);
}

TEST_F(UiPads, ButtonValuesComeFromTheController) {
    Connect(true);
    // Multiples of 0.5 are exact in a float, and each index has its own value, so the equality
    // below also catches swapped entries.
    for (uint32_t i = 0; i < kUiPadButtonCount; ++i) Pad()->channel_times[i] = 0.5f * float(i);
    Update();
    for (uint32_t i = 0; i < kUiPadButtonCount; ++i) EXPECT_EQ(State()->button_values[i], 0.5f * float(i));
}

TEST_F(UiPads, ButtonsAndTriggersAreNewlyPressedOnlyOnTheFirstUpdate) {
    Connect(true);
    // This update uses up the connection edge, so the presses that follow are judged against an
    // ordinary earlier record.
    Update();
    EXPECT_EQ(State()->just_connected, 1u);
    Hold({1, 4});
    Update();
    EXPECT_EQ(State()->newly_pressed, 0x1000u);
    EXPECT_EQ(State()->left_trigger_down, 1u);
    EXPECT_EQ(State()->left_trigger_pressed, 1u);
    EXPECT_EQ(State()->just_connected, 0u);

    // Button 1 stays down while button 2 joins it: 0x1000 before and 0x3000 now leave 0x2000 as
    // new. Channel 4 is still held, so its trigger is down but no longer pressed anew.
    Hold({1, 4, 2});
    Update();
    EXPECT_EQ(State()->previous_buttons, 0x1000u);
    EXPECT_EQ(State()->newly_pressed, 0x2000u) << "only the button pressed since";
    EXPECT_EQ(State()->left_trigger_down, 1u);
    EXPECT_EQ(State()->left_trigger_pressed, 0u);

    // An update with nothing held has to come between two presses, or button 1 would count as held
    // throughout and give no second edge.
    Hold({});
    Update();
    EXPECT_EQ(State()->newly_pressed, 0u);
    EXPECT_EQ(State()->left_trigger_down, 0u);
    Hold({1, 15});
    Update();
    EXPECT_EQ(State()->newly_pressed, 0x1000u) << "pressed again";
    EXPECT_EQ(State()->right_trigger_pressed, 1u);
    EXPECT_EQ(State()->user_index, 0u);
}

TEST_F(UiPads, ConnectionEdgesClearOnConnectAndKeepTheLastStateWhileAway) {
    Connect(true, 2);
    // A range of 1 leaves the thumb value undivided. The scale is whatever the title's data holds,
    // so the test saves the resulting number instead of expecting a fixed one.
    Pad(2)->stick_range = 1;
    Pad(2)->state.gamepad.thumb_ly = 12;
    Hold({0, 4}, 2);
    Update();
    GuestPtr<UiPadState> s = State(2);
    EXPECT_EQ(s->connected, 1u);
    EXPECT_EQ(s->just_connected, 1u);
    EXPECT_EQ(s->newly_pressed, s->buttons) << "a fresh connection starts from a cleared record";
    EXPECT_EQ(s->user_index, 2u);
    const int16_t stick_y = s->left_stick_y;
    EXPECT_NE(stick_y, 0);

    // The raw buttons and stick are cleared along with the connection, so the values still seen
    // afterwards can only be those kept in the record.
    Connect(false, 2);
    Hold({}, 2);
    Pad(2)->state.gamepad.thumb_ly = 0;
    Update();
    EXPECT_EQ(s->connected, 0u);
    EXPECT_EQ(s->just_disconnected, 1u);
    EXPECT_EQ(s->just_connected, 0u);
    EXPECT_EQ(s->buttons, 0x4000u) << "the last state stays";
    EXPECT_EQ(s->left_trigger, 255u);
    EXPECT_EQ(s->left_stick_y, stick_y);
    // A second update while away ends the disconnect edge but still leaves the buttons as they
    // were.
    Update();
    EXPECT_EQ(s->just_disconnected, 0u);
    EXPECT_EQ(s->buttons, 0x4000u);

    // Back with the same button held: the cleared record makes it newly pressed.
    Connect(true, 2);
    Hold({0}, 2);
    Update();
    EXPECT_EQ(s->just_connected, 1u);
    EXPECT_EQ(s->previous_buttons, 0u);
    EXPECT_EQ(s->newly_pressed, 0x4000u);
    EXPECT_EQ(s->left_trigger_down, 0u);

    // The other users' records never connected.
    EXPECT_EQ(State(1)->connected, 0u);
    EXPECT_EQ(State(1)->user_index, 0u) << "a record that never connected is never written";
}

TEST_F(UiPads, AUserWithoutAControllerObjectReadsAsDisconnected) {
    // A zero address stands for no controller object. User 0 is connected in the same update to
    // show that the empty slot does not stop the others.
    SetUiInputDevice(guest(), 3, 0);
    Connect(true);
    Update();
    EXPECT_EQ(State(3)->connected, 0u);
    EXPECT_EQ(State(0)->connected, 1u);
}

TEST_F(UiPads, SticksAreScaledTruncatedAndSaturated) {
    StoreF32(ui_data::kStickScaleY, 1.0f);
    Connect(true);
    // The expected value is thumb / range * scale, cut to a 32-bit integer, of which the low 16
    // bits are kept. So 3 / 2 gives 1.5 and then 1, while 30000 * 1.0e5 is 3.0e9, above
    // 2147483647, and 65537 is 0x10001, whose low half is 1.
    const struct {
        const char* what;
        int16_t thumb;
        int32_t range;
        float scale;
        int16_t expected;
    } cases[] = {
        {"in range", 1234, 1, 1.0f, 1234},
        {"scaled", -1234, 1, 1.5f, -1851},
        {"toward zero", -3, 1, 0.5f, -1},
        {"toward zero, positive", 3, 2, 1.0f, 1},
        {"beyond 2^31 saturates to 0x7FFFFFFF, low half -1", 30000, 1, 1.0e5f, -1},
        {"below -2^31 saturates to 0x80000000, low half 0", -30000, 1, 1.0e5f, 0},
        {"not a number gives 0x80000000", 0, 0, 1.0f, 0},
        {"low 16 bits of a value past 16 bits", 1, 1, 65537.0f, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StoreF32(ui_data::kStickScaleY, c.scale);
        Pad()->stick_range = c.range;
        Pad()->state.gamepad.thumb_ly = c.thumb;
        Update();
        EXPECT_EQ(State()->left_stick_y, c.expected);
    }
}

TEST_F(UiPads, EachStickReadsItsOwnAxisWithItsOwnScaleAndDeadZone) {
    StoreF32(ui_data::kStickScaleX, -1.0f);
    StoreF32(ui_data::kStickScaleY, 1.0f);
    // The small maximum and the two different dead zones keep the arithmetic readable and expose a
    // mix-up: with the left dead zone, the right x of 400 would give 300 / 900 instead of 0.
    StoreF32(ui_data::kStickAxisMaximum, 1000.0f);
    Store16(ui_data::kLeftStickDeadZone, 100);
    Store16(ui_data::kRightStickDeadZone, 500);
    Connect(true);
    Pad()->stick_range = 1;
    auto& pad = Pad()->state.gamepad;
    pad.thumb_lx = 300;
    pad.thumb_ly = -200;
    pad.thumb_rx = 400;
    pad.thumb_ry = 800;
    Update();
    // The controller's first-axis readers turn the axis over; K1 = -1 turns it back.
    EXPECT_EQ(State()->left_stick_x, 300);
    EXPECT_EQ(State()->left_stick_y, -200);
    EXPECT_EQ(State()->right_stick_x, 400);
    EXPECT_EQ(State()->right_stick_y, 800);
    // Positive values use (value - dead zone) / (maximum - dead zone), here (300 - 100) / (1000 -
    // 100). Negative ones add the dead zone and one more: -200 + 100 + 1 = -99.
    EXPECT_EQ(State()->normalised_sticks[0], 200.0f / 900.0f);
    EXPECT_EQ(State()->normalised_sticks[1], -99.0f / 900.0f);
    EXPECT_EQ(State()->normalised_sticks[2], 0.0f) << "inside the right dead zone";
    EXPECT_EQ(State()->normalised_sticks[3], 300.0f / 500.0f);
}

TEST_F(UiPads, NormalisationIsZeroInsideTheDeadZoneAndSymmetricAtTheEnds) {
    // The divisor is this maximum less the dead zone, 32767 - 7849 = 24918. The extra 1 on the
    // negative side makes -32768 end at -24918, so both ends reach exactly 1 in size, and it is
    // also why -1 with no dead zone gives 0.
    StoreF32(ui_data::kStickAxisMaximum, 32767.0f);
    const struct {
        int16_t value, dead_zone;
        float expected;
    } cases[] = {
        {7849, 7849, 0.0f},
        {-7849, 7849, 0.0f},
        {0, 7849, 0.0f},
        {7850, 7849, 1.0f / 24918.0f},
        {-7850, 7849, 0.0f},  // the +1 moves the negative edge by one
        {-7851, 7849, -1.0f / 24918.0f},
        {32767, 7849, 1.0f},
        {-32768, 7849, -1.0f},
        {32767, 0, 1.0f},
        {-32768, 0, -1.0f},
        {1, 0, 1.0f / 32767.0f},
        {-1, 0, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " with dead zone " << c.dead_zone);
        EXPECT_EQ(NormaliseStickAxis(guest(), c.value, c.dead_zone), c.expected);
    }
}

TEST_F(UiPads, TheFirstUpdateClearsTheTableAndAnotherDestinationCanBeFilled) {
    // Junk goes into the table before any update has run. No pad is connected, so only the
    // clearing on first use can bring these fields to zero.
    Store32(UiPadStateTable().address(), 0xdeadbeef);
    Store8(UiPadStateTable().address() + offsetof(UiPadState, connected), 1);
    Update();
    EXPECT_EQ(Load32(ui_data::kUiPadStateReady), 1u);
    EXPECT_EQ(State()->buttons, 0u);
    EXPECT_EQ(State()->connected, 0u);

    // The buffer has room for four records because an update covers all four users.
    auto other = GuestPtr<UiPadState>(Alloc(4 * sizeof(UiPadState)));
    Connect(true);
    Hold({2});
    UpdateUiPadStates(guest(), other);
    EXPECT_EQ(other->buttons, 0x2000u);
    EXPECT_EQ(State()->buttons, 0u) << "the table is left alone";
}

}  // namespace
