/*
 * Turns the readings of each user's controller into a record with current values and press and
 * connection edges. UpdateUiPadStates walks the users and UpdateOnePadState fills one record,
 * using NormaliseStickAxis for the sticks. The edges come from comparing new readings with what
 * the same record held after the last update, so old fields must be read before they are
 * overwritten, and a caller with its own table has to pass the same one each time.
 */
#include "generated/default/ui/ui_pads.h"

#include <cstring>

#include "generated/default/core/float_convert.h"
#include "generated/default/ui/ui_frame.h"
#include "generated/default/ui/ui_input_data.h"
#include "generated/default/users/game_pad.h"

namespace title {

using namespace ui_data;

namespace {

constexpr uint32_t kLeftTriggerButton = 4;
constexpr uint32_t kRightTriggerButton = 15;
constexpr uint8_t kTriggerFullyDown = 255;
constexpr uint8_t kTriggerDownThreshold = 31;

// The bit each controller button sets in the buttons word; the triggers set
// none. Buttons 6 and 8 share 0x0100 and nothing sets 0x0020: the menus read
// the words this way, so the map stays as the title has it.
constexpr uint32_t kUiPadButtonBits[kUiPadButtonCount] = {
    0x4000, 0x1000, 0x2000, 0x8000, 0x0000, 0x0040, 0x0100, 0x0200,
    0x0100, 0x0010, 0x0002, 0x0001, 0x0004, 0x0008, 0x0080, 0x0000,
};

// The product rounded to single precision, truncated with saturation, kept
// as its low 16 bits.
int16_t ScaledStickAxis(float reading, uint32_t scale_address) {
    const float product = reading * LoadF32(scale_address);
    // The low 16 bits wrap, so the scale has to keep the product in range: 32768.0 would come out
    // as -32768.
    return int16_t(uint16_t(uint32_t(SaturateToInt32(product))));
}

int16_t DeadZone(uint32_t address) { return int16_t(Load16(address)); }

void UpdateOnePadState(Guest& g, GuestPtr<UiPadState> r, uint32_t user) {
    // A missing controller object reads as a pad that is not connected.
    GuestPtr<GamePad> device(UiInputDevice(user));
    const uint8_t connected = device ? GetObjectByte4(g, device) : 0;
    // Both edges compare against the old connected byte, so it is replaced only after them.
    r->just_disconnected = r->connected != 0 && connected == 0 ? 1 : 0;
    r->just_connected = r->connected == 0 && connected != 0 ? 1 : 0;
    r->connected = connected;
    if (connected == 0) return;
    if (r->just_connected) {
        // The clear also wipes the two connection bytes, hence they are set again. With the old
        // buttons and trigger flags at 0, a button already held while connecting counts as newly
        // pressed.
        std::memset(r.get(), 0, sizeof(UiPadState));
        r->connected = 1;
        r->just_connected = 1;
    }

    r->previous_buttons = uint32_t(r->buttons);
    uint32_t buttons = 0;
    for (uint32_t b = 0; b < kUiPadButtonCount; ++b) {
        // Bits are combined with OR, so with buttons 6 and 8 both held, releasing one leaves
        // 0x0100 set and pressing it again gives no new press.
        if (IsPadChannelDown(g, device, int32_t(b))) buttons |= kUiPadButtonBits[b];
        r->button_values[b] = GetTableFloatOrDefault(g, device, int32_t(b));
    }
    r->buttons = buttons;
    r->left_trigger = IsPadChannelDown(g, device, kLeftTriggerButton) ? kTriggerFullyDown : 0;
    r->right_trigger = IsPadChannelDown(g, device, kRightTriggerButton) ? kTriggerFullyDown : 0;

    // The controller's stick readers, unturned.
    r->left_stick_x = ScaledStickAxis(PadLeftStickX(g, device, 0.0f), kStickScaleX);
    r->left_stick_y = ScaledStickAxis(PadLeftStickY(g, device, 0.0f), kStickScaleY);
    r->right_stick_x = ScaledStickAxis(PadRightStickX(g, device, 0.0f), kStickScaleX);
    r->right_stick_y = ScaledStickAxis(PadRightStickY(g, device, 0.0f), kStickScaleY);
    const int16_t left_dead = DeadZone(kLeftStickDeadZone);
    const int16_t right_dead = DeadZone(kRightStickDeadZone);
    r->normalised_sticks[0] = NormaliseStickAxis(g, r->left_stick_x, left_dead);
    r->normalised_sticks[1] = NormaliseStickAxis(g, r->left_stick_y, left_dead);
    r->normalised_sticks[2] = NormaliseStickAxis(g, r->right_stick_x, right_dead);
    r->normalised_sticks[3] = NormaliseStickAxis(g, r->right_stick_y, right_dead);

    // Keeps the bits that are set now and were clear before: 0x1000 followed by 0x1100 gives
    // 0x0100.
    r->newly_pressed = buttons & ~uint32_t(r->previous_buttons);

    const uint8_t left_down = r->left_trigger >= kTriggerDownThreshold ? 1 : 0;
    const uint8_t right_down = r->right_trigger >= kTriggerDownThreshold ? 1 : 0;
    // The down flags still hold the previous update here, so a trigger held over two updates gives
    // 1, then 0.
    r->left_trigger_pressed = left_down != 0 && r->left_trigger_down == 0 ? 1 : 0;
    r->right_trigger_pressed = right_down != 0 && r->right_trigger_down == 0 ? 1 : 0;
    r->left_trigger_down = left_down;
    r->right_trigger_down = right_down;

    r->user_index = user;
}

}  // namespace

GuestPtr<UiPadState> UiPadStateTable() { return GuestPtr<UiPadState>(kUiPadStateTable); }

void UpdateUiPadStates(Guest& g, GuestPtr<UiPadState> destination) {
    // The ready word makes this a one-time clear of the shared table; a table passed by the caller
    // is not cleared here.
    if (Load32(kUiPadStateReady) == 0) {
        std::memset(UiPadStateTable().get(), 0, kUiUserCount * sizeof(UiPadState));
        Store32(kUiPadStateReady, 1);
    }
    if (!destination) destination = UiPadStateTable();
    for (uint32_t u = 0; u < kUiUserCount; ++u) UpdateOnePadState(g, destination + int32_t(u), u);
}
TITLE_FUNCTION_SYNTHETIC(UpdateUiPadStates);

float NormaliseStickAxis(Guest&, int16_t value, int16_t dead_zone) {
    const float v = float(value);
    const float d = float(dead_zone);
    // The dead zone must be smaller than the maximum, or the span is not positive. With a maximum
    // of 32767 and a dead zone of 7000 the span is 25767: 32767 gives 1, -32768 gives -1, and 7000
    // and -7000 both give 0.
    const float span = LoadF32(kStickAxisMaximum) - d;
    // The +1 on the negative side gives -32768 the magnitude of 32767.
    if (value > dead_zone) return (v - d) / span;
    if (int32_t(value) < -int32_t(dead_zone)) return (v + d + 1.0f) / span;
    return 0.0f;
}
TITLE_FUNCTION_SYNTHETIC(NormaliseStickAxis);

}  // namespace title
