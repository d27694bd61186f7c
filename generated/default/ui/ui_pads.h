#pragma once
// The front end's own view of the four game pads, read once per full UI
// frame from the controller objects of the input device table: buttons with
// their previous and newly pressed bits, triggers with press edges, sticks
// raw and normalised past a dead zone, and connection edges. A pad that is
// not connected keeps its last state; the update at which it connects starts
// from a cleared record.

#include <cstddef>
#include <cstdint>

#include "generated/default/title_function.h"

namespace title {

constexpr uint32_t kUiPadButtonCount = 16;
// The bit Start (controller button 8) sets in the buttons word; button 6
// shares it.
constexpr uint32_t kUiPadStartBit = 0x0100;

struct UiPadState {
    be<uint32_t> buttons;
    uint8_t left_trigger;   // 255 while button 4 is down, else 0
    uint8_t right_trigger;  // 255 while button 15 is down, else 0
    be<int16_t> left_stick_x;
    be<int16_t> left_stick_y;
    be<int16_t> right_stick_x;
    be<int16_t> right_stick_y;
    uint8_t padding0[2];
    be<float> normalised_sticks[4];  // left x, left y, right x, right y
    be<uint32_t> previous_buttons;
    uint8_t left_trigger_down;
    uint8_t right_trigger_down;
    uint8_t padding1[2];
    be<float> button_values[kUiPadButtonCount];
    be<uint32_t> newly_pressed;
    uint8_t left_trigger_pressed;
    uint8_t right_trigger_pressed;
    uint8_t connected;
    uint8_t just_connected;
    uint8_t just_disconnected;
    uint8_t padding2[3];
    be<uint32_t> user_index;
};
static_assert(sizeof(UiPadState) == 120);
static_assert(offsetof(UiPadState, left_stick_x) == 6 && offsetof(UiPadState, right_stick_y) == 12);
static_assert(offsetof(UiPadState, normalised_sticks) == 16 && offsetof(UiPadState, previous_buttons) == 32);
static_assert(offsetof(UiPadState, left_trigger_down) == 36 && offsetof(UiPadState, button_values) == 40);
static_assert(offsetof(UiPadState, newly_pressed) == 104 && offsetof(UiPadState, connected) == 110);
static_assert(offsetof(UiPadState, just_disconnected) == 112 && offsetof(UiPadState, user_index) == 116);

// The table of four records the frame update fills.
GuestPtr<UiPadState> UiPadStateTable();

// `destination` is a table of four records; null stands for UiPadStateTable.
void UpdateUiPadStates(Guest& g, GuestPtr<UiPadState> destination);
// The axis value past the dead zone, scaled into [-1, 1] (single precision).
float NormaliseStickAxis(Guest& g, int16_t value, int16_t dead_zone);

}  // namespace title
