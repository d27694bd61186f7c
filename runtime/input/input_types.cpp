/*
 * Converts host-order pad states and keystrokes into the guest's big-endian records, field by
 * field; kButtonA, 0x1000, is stored as bytes 10 00. Callers must pass a non-null record.
 */
#include "runtime/input/input_types.h"

namespace tern::input {

void WritePadState(const PadState& pad, uint32_t packet_number, X_INPUT_STATE* out) {
    out->packet_number = packet_number;
    out->gamepad.buttons = pad.buttons;
    out->gamepad.left_trigger = pad.left_trigger;
    out->gamepad.right_trigger = pad.right_trigger;
    out->gamepad.thumb_lx = pad.thumb_lx;
    out->gamepad.thumb_ly = pad.thumb_ly;
    out->gamepad.thumb_rx = pad.thumb_rx;
    out->gamepad.thumb_ry = pad.thumb_ry;
}

void WriteKeystroke(const Keystroke& keystroke, X_INPUT_KEYSTROKE* out) {
    out->virtual_key = keystroke.virtual_key;
    // Written although constant, so no stale bytes stay in the caller's record.
    out->unicode = uint16_t(0);
    out->flags = keystroke.flags;
    out->user_index = keystroke.user_index;
    out->hid_code = 0;
}

}  // namespace tern::input
