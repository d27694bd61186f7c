#pragma once
// The console's controller records as the title reads them: big-endian guest
// layout, button bits, pad virtual keys and the results of the input calls.

#include <cstdint>

#include "runtime/memory/be.h"

namespace tern::input {

constexpr uint32_t kUserCount = 4;
// Keystroke reads may ask for any user.
constexpr uint32_t kUserIndexAny = 0xFF;

// Results of the input calls.
constexpr uint32_t kInputSuccess = 0;
constexpr uint32_t kInputDeviceNotConnected = 1167;
constexpr uint32_t kInputEmpty = 4306;

enum GamepadButton : uint16_t {
    kButtonDpadUp = 0x0001,
    kButtonDpadDown = 0x0002,
    kButtonDpadLeft = 0x0004,
    kButtonDpadRight = 0x0008,
    kButtonStart = 0x0010,
    kButtonBack = 0x0020,
    kButtonLeftThumb = 0x0040,
    kButtonRightThumb = 0x0080,
    kButtonLeftShoulder = 0x0100,
    kButtonRightShoulder = 0x0200,
    kButtonGuide = 0x0400,
    kButtonA = 0x1000,
    kButtonB = 0x2000,
    kButtonX = 0x4000,
    kButtonY = 0x8000,
};

struct X_INPUT_GAMEPAD {
    be<uint16_t> buttons;
    uint8_t left_trigger;
    uint8_t right_trigger;
    be<int16_t> thumb_lx;
    be<int16_t> thumb_ly;
    be<int16_t> thumb_rx;
    be<int16_t> thumb_ry;
};
static_assert(sizeof(X_INPUT_GAMEPAD) == 12);

struct X_INPUT_STATE {
    be<uint32_t> packet_number;
    X_INPUT_GAMEPAD gamepad;
};
static_assert(sizeof(X_INPUT_STATE) == 16);

struct X_INPUT_VIBRATION {
    be<uint16_t> left_motor_speed;
    be<uint16_t> right_motor_speed;
};
static_assert(sizeof(X_INPUT_VIBRATION) == 4);

// Virtual keys of pad inputs in keystrokes.
enum PadVirtualKey : uint16_t {
    kVkPadA = 0x5800,
    kVkPadB = 0x5801,
    kVkPadX = 0x5802,
    kVkPadY = 0x5803,
    kVkPadRightShoulder = 0x5804,
    kVkPadLeftShoulder = 0x5805,
    kVkPadLeftTrigger = 0x5806,
    kVkPadRightTrigger = 0x5807,
    kVkPadDpadUp = 0x5810,
    kVkPadDpadDown = 0x5811,
    kVkPadDpadLeft = 0x5812,
    kVkPadDpadRight = 0x5813,
    kVkPadStart = 0x5814,
    kVkPadBack = 0x5815,
    kVkPadLeftThumbPress = 0x5816,
    kVkPadRightThumbPress = 0x5817,
    kVkPadLeftThumbUp = 0x5820,
    kVkPadLeftThumbDown = 0x5821,
    kVkPadLeftThumbRight = 0x5822,
    kVkPadLeftThumbLeft = 0x5823,
    kVkPadRightThumbUp = 0x5830,
    kVkPadRightThumbDown = 0x5831,
    kVkPadRightThumbRight = 0x5832,
    kVkPadRightThumbLeft = 0x5833,
};

enum KeystrokeFlags : uint16_t {
    kKeystrokeKeyDown = 0x0001,
    kKeystrokeKeyUp = 0x0002,
    kKeystrokeRepeat = 0x0004,
};

struct X_INPUT_KEYSTROKE {
    be<uint16_t> virtual_key;
    be<uint16_t> unicode;
    be<uint16_t> flags;
    uint8_t user_index;
    uint8_t hid_code;
};
static_assert(sizeof(X_INPUT_KEYSTROKE) == 8);

// One pad's state in host order, as the drivers keep it.
struct PadState {
    uint16_t buttons = 0;
    uint8_t left_trigger = 0;
    uint8_t right_trigger = 0;
    int16_t thumb_lx = 0;
    int16_t thumb_ly = 0;
    int16_t thumb_rx = 0;
    int16_t thumb_ry = 0;
    bool operator==(const PadState&) const = default;
};

// A keystroke in host order.
struct Keystroke {
    uint16_t virtual_key = 0;
    uint16_t flags = 0;
    uint8_t user_index = 0;
};

void WritePadState(const PadState& pad, uint32_t packet_number, X_INPUT_STATE* out);
void WriteKeystroke(const Keystroke& keystroke, X_INPUT_KEYSTROKE* out);

}  // namespace tern::input
