#pragma once
// Where the front end's input globals and constants live: the frame update,
// the keystroke routing, the front-end callbacks, the pad states and the
// named-element helpers. ui_input_data.cpp lists their values.

#include <cstdint>

namespace title::ui_data {

// Image addresses.
constexpr uint32_t kUiInputDeviceTable = 0x82435b28;  // four controller pointers, index = user

// Globals.
constexpr uint32_t kFrontEndCallbackList = 0x84683010;  // an EventHandlerList
constexpr uint32_t kUiLastUpdateTime = 0x84689000;      // float seconds, 0.0 before the first update
constexpr uint32_t kUserInputRedirect = 0x84689004;     // four bytes, index = user
constexpr uint32_t kUiPadStateReady = 0x84689008;       // word, set once the table was cleared
constexpr uint32_t kUiPadStateTable = 0x84689010;       // four UiPadState records

// Frame update constants.
constexpr uint32_t kUiMaxFrameStep = 0x84689200;  // float seconds
constexpr uint32_t kUiTimerScale = 0x84689204;    // float

// Pad constants. The dead zones are signed 16-bit values.
constexpr uint32_t kStickScaleX = 0x84689208;       // K1, float
constexpr uint32_t kStickScaleY = 0x8468920c;       // K2, float
constexpr uint32_t kStickAxisMaximum = 0x84689210;  // A, float
constexpr uint32_t kLeftStickDeadZone = 0x84689214;
constexpr uint32_t kRightStickDeadZone = 0x84689218;

// Named elements and animations.
constexpr uint32_t kEndFrameFormat = 0x84689240;              // wide, takes the frame name
constexpr uint32_t kNamedElementMissingMessage = 0x84689280;  // wide, takes the identifier
constexpr uint32_t kElementWithoutIdMessage = 0x84689300;

}  // namespace title::ui_data
