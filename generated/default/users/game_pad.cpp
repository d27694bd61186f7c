/*
 * Polls the controllers and turns their raw state into shaped stick values, a button word and a
 * press time for each channel. CreateGamePads first writes the channel count, the key pointer and
 * the direction channels to guest memory, because the pads it then constructs read them.
 * UpdateGamePad keeps the old state, polls, shapes the sticks in place, adds the triggers to the
 * button word and last sets the channel times. The stick readers and the channel test work on
 * those results and share one cached sine and cosine per pad. The table at the end supplies masks,
 * thresholds and setting keys.
 */
#include "generated/default/users/game_pad.h"

#include <cmath>

#include "generated/default/core/alloc.h"
#include "generated/default/core/float_convert.h"
#include "generated/default/core/float_ops.h"
#include "generated/default/core/math_data.h"
#include "generated/default/core/text_table.h"
#include "generated/default/gfx/title_clock.h"
#include "generated/default/sdk/crt/crt_math.h"
#include "generated/default/sdk/crt/crt_string.h"
#include "generated/default/sdk/xapi/xapi_input.h"
#include "generated/default/title_data.h"

namespace title {

using namespace game_pad_data;

namespace {

constexpr uint32_t kDeleteGamePadEntry = 0x8210e790;
constexpr uint32_t kNoButton = 0xffffffff;
constexpr uint32_t kDefaultChannelCount = 16;

// Read from guest data at each call; the table at the end sets it to -1, a value that marks a
// channel as not pressed.
float ReleasedValue() { return LoadF32(kReleasedValue); }
float Zero() { return LoadF32(data::kFloatOrigin); }
float One() { return LoadF32(data::kFloatUnit); }
uint32_t ChannelCount() { return Load32(kChannelCount); }
uint32_t ChannelMask(uint32_t channel) { return Load32(kChannelMasks + 4 * channel); }
// The all-ones mask means a channel without a button. It has to be told apart first, or it would
// match any word that has a bit set.
bool MaskMatches(uint32_t channel, uint32_t word) {
    uint32_t mask = ChannelMask(channel);
    return mask != kNoButton && (mask & word) != 0;
}

// Keeps the sine and cosine of the last angle a reader was asked for.
void UseAngle(GuestPtr<GamePad> pad, float angle) {
    float cached = pad->angle;
    if (angle != cached) {  // also when either is not a number
        pad->angle = angle;
        pad->sine = CrtSin(angle);
        pad->cosine = CrtCos(angle);
    }
}

struct StickInput {
    float x, y;
};
// Brings shaped values to about -1 to 1: with the default range of 10000, a value of 5000 gives
// 0.5.
StickInput ReadStick(GuestPtr<GamePad> pad, int16_t x, int16_t y) {
    float range = float(int32_t(pad->stick_range));
    return {float(x) / range, float(y) / range};
}

// The D-pad as a direction, for the left-stick readers while navigating: left
// and up give the released value (-1), right and down give 1.
bool DpadDirection(GuestPtr<GamePad> pad, float& dx, float& dy) {
    // False, when navigation is off or no direction is held, sends the caller on to the real
    // stick.
    if (!StickNavigation(pad).load(std::memory_order_relaxed)) return false;
    uint32_t word = pad->button_word;
    using namespace tern::input;
    // Left is tested before right and up before down, so of two opposite directions held together
    // the first wins. A diagonal gives both parts at full size.
    dx = (word & kButtonDpadLeft) ? ReleasedValue() : (word & kButtonDpadRight) ? One() : Zero();
    dy = (word & kButtonDpadUp) ? ReleasedValue() : (word & kButtonDpadDown) ? One() : Zero();
    return dx != 0.0f || dy != 0.0f;
}

// The turned X is positive to the left: at angle 0 it is -x, so a stick pushed fully left gives 1.
// This is why the left channel is tested against the positive threshold.
float TurnX(float x, float y, float s, float c) { return -MulAdd(y, s, x * c); }
float TurnY(float x, float y, float s, float c) { return -MulAdd(x, s, -(y * c)); }

// Radial dead zone and rescale of one stick, written back as shaped values.
void ShapeStick(GuestPtr<GamePad> pad, be<int16_t>& stick_x, be<int16_t>& stick_y) {
    // Works on the length, not on each axis, so the direction is kept. With the default zones 2000
    // and 9500, x = 16384 and y = 0 give a length of 16384, scaled to 5000, and t = (5000 - 2000)
    // / 7500 = 0.4, which is written back as about 4000.
    float x = float(int16_t(stick_x));
    float y = float(int16_t(stick_y));
    float m = std::sqrt(MulAdd(y, y, x * x));
    // A centred stick has no direction, and the division below would be by zero; x and y are then
    // 0 already.
    if (m > 0.0f) {
        float inverse = 1.0f / m;
        float ux = x * inverse;
        float uy = y * inverse;
        int32_t dead = pad->inner_dead_zone;
        int32_t span = int32_t(uint32_t(int32_t(pad->outer_dead_zone)) - uint32_t(dead));
        float t = MulAdd(m, LoadF32(kShapeScale), -float(dead)) / float(span);
        // Inside the inner zone t is 0; past the outer zone it is 1, so a diagonal cannot exceed
        // full length.
        if (t < Zero()) t = Zero();
        if (t > One()) t = One();
        x = ux * t;
        y = uy * t;
    }
    float k = LoadF32(kShapeOutput);
    stick_x = int16_t(SaturateToInt32(MulAdd(x + One(), k, -k)));
    stick_y = int16_t(SaturateToInt32(MulAdd(y + One(), k, -k)));
}

// A key that is not in the table leaves the field at its default; a text that is no number sets it
// to 0, as atol does.
void ReadSettingInto(Guest& g, uint32_t key, be<int32_t>& field) {
    uint32_t value = FindTextTableString(g, key);
    if (value != 0) field = crt::Atol(value);
}

}  // namespace

// The pad set.

void CreateGamePads(Guest& g, GuestPtr<GuestPtr<GamePad>> pads) {
    ReadTextTableSwitch(g);
    // These words must be in place before the loop: ConstructGamePad sizes the time array by the
    // count, reads the settings through the key pointer and runs a first update that looks up the
    // direction channels.
    Store32(kChannelCount, kDefaultChannelCount);
    Store32(kSettingKeysPointer, kSettingKeys);
    Store32(kUpChannel, 11);
    Store32(kDownChannel, 10);
    Store32(kLeftChannel, 12);
    Store32(kRightChannel, 13);
    for (int32_t i = 0; i < kGamePadCount; ++i) {
        GuestPtr<GamePad> pad(AllocTracked(g, sizeof(GamePad)));
        // A pad that could not be allocated leaves a null entry, which the loops over the set
        // skip.
        if (pad) ConstructGamePad(g, pad, uint32_t(i));
        pads[i] = pad.address();
    }
}
TITLE_FUNCTION(0x820cd210, CreateGamePads);

void DestroyGamePads(Guest& g, GuestPtr<GuestPtr<GamePad>> pads) {
    for (int32_t i = 0; i < kGamePadCount; ++i) {
        // Slot 1 of the vtable is DeleteGamePad, and flag 1 frees the pad as well. The entries are
        // not cleared, so the array must not be walked again before it is refilled.
        if (pads[i]) CallVirtual(g, pads[i].address(), 1, 1u);
    }
}
TITLE_FUNCTION(0x820cd2b8, DestroyGamePads);

void UpdateGamePads(Guest& g, GuestPtr<GuestPtr<GamePad>> pads) {
    if (!pads) return;  // no pads made yet (before start-up or after shutdown)
    for (int32_t i = 0; i < kGamePadCount; ++i) {
        if (pads[i]) UpdateGamePad(g, pads[i]);
    }
}
TITLE_FUNCTION(0x820cd318, UpdateGamePads);

GuestPtr<GamePad> GamePadOfController(GuestPtr<GuestPtr<GamePad>> pads, int32_t controller) {
    if (!pads || controller < 0 || controller >= kGamePadCount) return nullptr;
    return pads[uint32_t(controller)];
}

// One pad.

void ConstructGamePad(Guest& g, GuestPtr<GamePad> pad, uint32_t index) {
    pad->controller = index;
    pad->vtable = kGamePadVtable;
    // Defaults for LoadGamePadSettings to replace. Range and dead zones are in units of 10000 for
    // full deflection, not in raw stick units.
    pad->stick_lower = -10000;
    pad->stick_range = 10000;
    pad->outer_dead_zone = 9500;
    pad->inner_dead_zone = 2000;
    pad->connected = 0;
    StickNavigation(pad).store(1, std::memory_order_relaxed);
    // Angle, sine and cosine are filled together, since UseAngle recomputes only when the angle
    // changes and would otherwise hand out a pair never computed.
    pad->angle = Zero();
    double angle = LoadF64(kDefaultAngle);
    pad->sine = float(crt::Sin(angle));
    pad->cosine = float(crt::Cos(angle));

    pad->button_word = 0u;
    pad->state = {};
    pad->previous = {};
    pad->channel_settings = kChannelSettings;

    uint32_t count = ChannelCount();
    uint32_t size = count > 0x3fffffff ? 0xffffffff : count * 4;
    // May be null: the update then stops before the channels, and GetTableFloatOrDefault answers
    // released.
    pad->channel_times = AllocTracked(g, size);
    for (uint32_t i = 0; pad->channel_times && i < count; ++i) pad->channel_times[i] = ReleasedValue();

    // The settings come before the first update because shaping uses the dead zones.
    LoadGamePadSettings(g, pad);
    UpdateGamePad(g, pad);
}
TITLE_FUNCTION(0x8210f298, ConstructGamePad);

void DeleteGamePad(Guest& g, GuestPtr<GamePad> pad, uint32_t flags) {
    pad->vtable = kGamePadVtable;
    FreeTracked(g, pad->channel_times.address());
    if (flags & 1) FreeTracked(g, pad.address());
}
TITLE_FUNCTION(0x8210e790, DeleteGamePad);

// Entry i of the key array holds the address of the text key for channel i. Values are stored by
// plain address, so the channel count must not exceed the size of channel_settings.
void LoadGamePadSettings(Guest& g, GuestPtr<GamePad> pad) {
    uint32_t keys = Load32(kSettingKeysPointer);
    for (uint32_t i = 0; i < ChannelCount(); ++i) {
        uint32_t value = FindTextTableString(g, Load32(keys + 4 * i));
        if (value != 0) Store32(pad->channel_settings.address() + 4 * i, uint32_t(crt::Atol(value)));
    }
    ReadSettingInto(g, kStickLowerKey, pad->stick_lower);
    ReadSettingInto(g, kStickRangeKey, pad->stick_range);
    ReadSettingInto(g, kInnerDeadZoneKey, pad->inner_dead_zone);
    ReadSettingInto(g, kOuterDeadZoneKey, pad->outer_dead_zone);
}
TITLE_FUNCTION(0x8210e680, LoadGamePadSettings);

void UpdateGamePad(Guest& g, GuestPtr<GamePad> pad) {
    // Must come before the poll, which overwrites state.
    pad->previous = pad->state;
    uint32_t result = xapi::InputGetState(g, pad->controller, 1, pad.At(&GamePad::state).address());
    pad->connected = result == 0 ? 1 : 0;

    PadState& state = pad->state;
    ShapeStick(pad, state.gamepad.thumb_lx, state.gamepad.thumb_ly);
    ShapeStick(pad, state.gamepad.thumb_rx, state.gamepad.thumb_ry);

    uint32_t word = uint16_t(state.gamepad.buttons);
    // Adding works like setting a bit only because each trigger bit is added once and must lie
    // outside the 16 button bits.
    if (state.gamepad.left_trigger >= kTriggerThreshold) word += kLeftTriggerBit;
    if (state.gamepad.right_trigger >= kTriggerThreshold) word += kRightTriggerBit;
    pad->button_word = word;

    if (!pad->channel_times) return;
    GuestPtr<PadState> current = pad.At(&GamePad::state);
    for (uint32_t i = 0; i < ChannelCount(); ++i) {
        bool down = MaskMatches(i, word);
        // While navigating, the left stick presses the direction channels too. The D-pad counts
        // here as well, since the left-stick readers put it ahead of the stick.
        if (!down && StickNavigation(pad).load(std::memory_order_relaxed)) {
            if (i == Load32(kUpChannel))
                down = RotateLeftStickY(g, pad, current, Zero()) > LoadF32(kUpThreshold);
            else if (i == Load32(kDownChannel))
                down = RotateLeftStickY(g, pad, current, Zero()) < LoadF32(kDownThreshold);
            else if (i == Load32(kLeftChannel))
                down = RotateLeftStickX(g, pad, current, Zero()) > LoadF32(kUpThreshold);
            else if (i == Load32(kRightChannel))
                down = RotateLeftStickX(g, pad, current, Zero()) < LoadF32(kDownThreshold);
        }
        // Holds the time at which the press began. A press at 12.5 seconds stores 12.5, and later
        // updates leave it alone until the release writes -1 back.
        be<float>& time = pad->channel_times[i];
        if (!down)
            time = ReleasedValue();
        else if (float(time) == ReleasedValue())
            time = float(ReadTimerSeconds());
    }
}
TITLE_FUNCTION(0x8210ec90, UpdateGamePad);

// The presence of the key is enough; its text is not looked at, and nothing here sets the byte
// back to 0.
void ReadTextTableSwitch(Guest& g) {
    if (FindTextTableString(g, kTextSwitchKey) != 0) Store8(kTextSwitch, 1);
}
TITLE_FUNCTION(0x8210e630, ReadTextTableSwitch);

uint8_t GetObjectByte4(Guest&, GuestPtr<GamePad> pad) { return pad->connected; }
TITLE_FUNCTION(0x8210e670, GetObjectByte4);

void SetObjectByte64(Guest&, GuestPtr<GamePad> pad, uint8_t value) {
    StickNavigation(pad).store(value, std::memory_order_relaxed);
}
TITLE_FUNCTION(0x8210e678, SetObjectByte64);

// Gives the timer seconds at which the channel went down, or the released value when it is up, out
// of range or without a time array.
float GetTableFloatOrDefault(Guest&, GuestPtr<GamePad> pad, int32_t channel) {
    if (channel >= 0 && uint32_t(channel) < ChannelCount() && pad->channel_times) {
        return pad->channel_times[uint32_t(channel)];
    }
    return ReleasedValue();
}
TITLE_FUNCTION(0x8210e758, GetTableFloatOrDefault);

// The stick readers.

float RotateLeftStickX(Guest&, GuestPtr<GamePad> pad, GuestPtr<PadState> state, float angle) {
    // Has to run first: sine and cosine belong to the last angle asked for, by any reader of this
    // pad.
    UseAngle(pad, angle);
    float s = pad->sine, c = pad->cosine;
    float dx, dy;
    // The same turn as TurnX with y counted downward, as DpadDirection does: left alone at angle 0
    // has dx = -1 and gives 1. The D-pad comes from the pad's last update even when state is
    // another one.
    if (DpadDirection(pad, dx, dy)) return MulAdd(dy, s, -(dx * c));
    StickInput in = ReadStick(pad, state->gamepad.thumb_lx, state->gamepad.thumb_ly);
    return TurnX(in.x, in.y, s, c);
}
TITLE_FUNCTION(0x8210e7f0, RotateLeftStickX);

float RotateLeftStickY(Guest&, GuestPtr<GamePad> pad, GuestPtr<PadState> state, float angle) {
    UseAngle(pad, angle);
    float s = pad->sine, c = pad->cosine;
    float dx, dy;
    if (DpadDirection(pad, dx, dy)) return -MulAdd(dx, s, dy * c);
    StickInput in = ReadStick(pad, state->gamepad.thumb_lx, state->gamepad.thumb_ly);
    return TurnY(in.x, in.y, s, c);
}
TITLE_FUNCTION(0x8210e958, RotateLeftStickY);

float RotateRightStickX(Guest&, GuestPtr<GamePad> pad, GuestPtr<PadState> state, float angle) {
    UseAngle(pad, angle);
    StickInput in = ReadStick(pad, state->gamepad.thumb_rx, state->gamepad.thumb_ry);
    return TurnX(in.x, in.y, pad->sine, pad->cosine);
}
TITLE_FUNCTION(0x8210eac0, RotateRightStickX);

float RotateRightStickY(Guest&, GuestPtr<GamePad> pad, GuestPtr<PadState> state, float angle) {
    UseAngle(pad, angle);
    StickInput in = ReadStick(pad, state->gamepad.thumb_rx, state->gamepad.thumb_ry);
    return TurnY(in.x, in.y, pad->sine, pad->cosine);
}
TITLE_FUNCTION(0x8210eb98, RotateRightStickY);

float PadLeftStickX(Guest& g, GuestPtr<GamePad> pad, float angle) {
    return RotateLeftStickX(g, pad, pad.At(&GamePad::state), angle);
}
TITLE_FUNCTION(0x8210ec70, PadLeftStickX);

float PadLeftStickY(Guest& g, GuestPtr<GamePad> pad, float angle) {
    return RotateLeftStickY(g, pad, pad.At(&GamePad::state), angle);
}
TITLE_FUNCTION(0x8210ec78, PadLeftStickY);

float PadRightStickX(Guest& g, GuestPtr<GamePad> pad, float angle) {
    return RotateRightStickX(g, pad, pad.At(&GamePad::state), angle);
}
TITLE_FUNCTION(0x8210ec80, PadRightStickX);

float PadRightStickY(Guest& g, GuestPtr<GamePad> pad, float angle) {
    return RotateRightStickY(g, pad, pad.At(&GamePad::state), angle);
}
TITLE_FUNCTION(0x8210ec88, PadRightStickY);

// The channel test.

bool TestPadChannel(Guest& g, GuestPtr<GamePad> pad, GuestPtr<PadState> state, int32_t channel) {
    // A channel outside the table has no button: the masks would be read past its end.
    if (channel < 0 || uint32_t(channel) >= ChannelCount()) return false;
    using namespace tern::input;
    // The buttons are those of the last update; only the sticks are taken from state.
    const uint32_t word = pad->button_word;
    const bool navigating = StickNavigation(pad).load(std::memory_order_relaxed) != 0;
    const float up = LoadF32(kUpThreshold);
    const float down = LoadF32(kDownThreshold);
    const uint32_t c = uint32_t(channel);
    bool result = false;
    // X is positive to the left, hence the up threshold for left and the down threshold for right.
    // While navigating, either stick can press the channel, whereas the channel times follow the
    // left stick alone; otherwise the D-pad bits decide.
    if (c == Load32(kLeftChannel)) {
        result = navigating ? RotateLeftStickX(g, pad, state, Zero()) > up ||
                                  RotateRightStickX(g, pad, state, Zero()) > up
                            : (word & kButtonDpadLeft) != 0;
    } else if (c == Load32(kRightChannel)) {
        result = navigating ? RotateLeftStickX(g, pad, state, Zero()) < down ||
                                  RotateRightStickX(g, pad, state, Zero()) < down
                            : (word & kButtonDpadRight) && !(word & kButtonDpadLeft);
    } else if (c == Load32(kUpChannel)) {
        result = navigating ? RotateLeftStickY(g, pad, state, Zero()) > up ||
                                  RotateRightStickY(g, pad, state, Zero()) > up
                            : (word & kButtonDpadUp) != 0;
    } else if (c == Load32(kDownChannel)) {
        result = navigating ? RotateLeftStickY(g, pad, state, Zero()) < down ||
                                  RotateRightStickY(g, pad, state, Zero()) < down
                            : (word & kButtonDpadDown) && !(word & kButtonDpadUp);
    }
    // Adds the channel's own button; with the masks of the table below this changes nothing for
    // the direction channels.
    return result || MaskMatches(c, word);
}
TITLE_FUNCTION(0x8210efd8, TestPadChannel);

bool IsPadChannelDown(Guest& g, GuestPtr<GamePad> pad, int32_t channel) {
    return TestPadChannel(g, pad, pad.At(&GamePad::state), channel);
}
TITLE_FUNCTION(0x8210f3d0, IsPadChannelDown);

// The image's pad data. The values are ours: they keep the stick-derived
// direction channels in step with the D-pad bits (thresholds inside (0, 1) and
// (-1, 0), a released value of -1, a default angle of 0). The direction
// channels have no button of their own: the channel test reads the D-pad for
// them, where right with left held reads as left.

namespace {

using data_origin::C;
using data_origin::G;
using tern::input::GamepadButton;

// Key texts lie 16 bytes apart. The longest, pad_channel_15, takes 15 bytes with its end; a longer
// one could run into the next slot.
constexpr uint32_t ChannelKeyText(uint32_t i) { return kChannelKeyTexts + 16 * i; }

// A further channel needs a mask, a key address and a key text here, room in channel_settings and
// a higher kDefaultChannelCount, as the loops run to that count without looking at the table. The
// shaping scale 10000 / 32768 brings raw stick lengths to the units of the dead zones.
constexpr TitleDatum kGamePadData[] = {
    DatumU32("GamePad vtable: delete", kGamePadVtable + 4, kDeleteGamePadEntry, G),
    DatumF32("pads: released channel value", kReleasedValue, -1.0f, C),
    DatumF32("pads: up threshold", kUpThreshold, 0.5f, C),
    DatumF32("pads: down threshold", kDownThreshold, -0.5f, C),
    DatumF32("pads: stick shaping scale", kShapeScale, 10000.0f / 32768.0f, C),
    DatumF32("pads: stick output scale", kShapeOutput, 10000.0f, C),
    DatumF64("pads: default stick angle", kDefaultAngle, 0.0, C),
    DatumU32("pads: channel 0 mask (A)", kChannelMasks + 0, tern::input::kButtonA, C),
    DatumU32("pads: channel 1 mask (B)", kChannelMasks + 4, tern::input::kButtonB, C),
    DatumU32("pads: channel 2 mask (X)", kChannelMasks + 8, tern::input::kButtonX, C),
    DatumU32("pads: channel 3 mask (Y)", kChannelMasks + 12, tern::input::kButtonY, C),
    DatumU32("pads: channel 4 mask (left shoulder)", kChannelMasks + 16, tern::input::kButtonLeftShoulder, C),
    DatumU32("pads: channel 5 mask (right shoulder)", kChannelMasks + 20, tern::input::kButtonRightShoulder,
             C),
    DatumU32("pads: channel 6 mask (left trigger)", kChannelMasks + 24, kLeftTriggerBit, C),
    DatumU32("pads: channel 7 mask (right trigger)", kChannelMasks + 28, kRightTriggerBit, C),
    DatumU32("pads: channel 8 mask (start)", kChannelMasks + 32, tern::input::kButtonStart, C),
    DatumU32("pads: channel 9 mask (back)", kChannelMasks + 36, tern::input::kButtonBack, C),
    DatumU32("pads: channel 10 (down) has no button", kChannelMasks + 40, kNoButton, C),
    DatumU32("pads: channel 11 (up) has no button", kChannelMasks + 44, kNoButton, C),
    DatumU32("pads: channel 12 (left) has no button", kChannelMasks + 48, kNoButton, C),
    DatumU32("pads: channel 13 (right) has no button", kChannelMasks + 52, kNoButton, C),
    DatumU32("pads: channel 14 mask (left stick press)", kChannelMasks + 56, tern::input::kButtonLeftThumb,
             C),
    DatumU32("pads: channel 15 mask (right stick press)", kChannelMasks + 60, tern::input::kButtonRightThumb,
             C),
    DatumText("pads: text switch key", kTextSwitchKey, "pad_text_switch", C),
    DatumText("pads: stick lower limit key", kStickLowerKey, "pad_low", C),
    DatumText("pads: stick range key", kStickRangeKey, "pad_rng", C),
    DatumText("pads: inner dead zone key", kInnerDeadZoneKey, "pad_in", C),
    DatumText("pads: outer dead zone key", kOuterDeadZoneKey, "pad_out", C),
    DatumU32("pads: channel 0 key", kSettingKeys + 0, ChannelKeyText(0), C),
    DatumU32("pads: channel 1 key", kSettingKeys + 4, ChannelKeyText(1), C),
    DatumU32("pads: channel 2 key", kSettingKeys + 8, ChannelKeyText(2), C),
    DatumU32("pads: channel 3 key", kSettingKeys + 12, ChannelKeyText(3), C),
    DatumU32("pads: channel 4 key", kSettingKeys + 16, ChannelKeyText(4), C),
    DatumU32("pads: channel 5 key", kSettingKeys + 20, ChannelKeyText(5), C),
    DatumU32("pads: channel 6 key", kSettingKeys + 24, ChannelKeyText(6), C),
    DatumU32("pads: channel 7 key", kSettingKeys + 28, ChannelKeyText(7), C),
    DatumU32("pads: channel 8 key", kSettingKeys + 32, ChannelKeyText(8), C),
    DatumU32("pads: channel 9 key", kSettingKeys + 36, ChannelKeyText(9), C),
    DatumU32("pads: channel 10 key", kSettingKeys + 40, ChannelKeyText(10), C),
    DatumU32("pads: channel 11 key", kSettingKeys + 44, ChannelKeyText(11), C),
    DatumU32("pads: channel 12 key", kSettingKeys + 48, ChannelKeyText(12), C),
    DatumU32("pads: channel 13 key", kSettingKeys + 52, ChannelKeyText(13), C),
    DatumU32("pads: channel 14 key", kSettingKeys + 56, ChannelKeyText(14), C),
    DatumU32("pads: channel 15 key", kSettingKeys + 60, ChannelKeyText(15), C),
    DatumText("pads: channel 0 key text", ChannelKeyText(0), "pad_channel_0", C),
    DatumText("pads: channel 1 key text", ChannelKeyText(1), "pad_channel_1", C),
    DatumText("pads: channel 2 key text", ChannelKeyText(2), "pad_channel_2", C),
    DatumText("pads: channel 3 key text", ChannelKeyText(3), "pad_channel_3", C),
    DatumText("pads: channel 4 key text", ChannelKeyText(4), "pad_channel_4", C),
    DatumText("pads: channel 5 key text", ChannelKeyText(5), "pad_channel_5", C),
    DatumText("pads: channel 6 key text", ChannelKeyText(6), "pad_channel_6", C),
    DatumText("pads: channel 7 key text", ChannelKeyText(7), "pad_channel_7", C),
    DatumText("pads: channel 8 key text", ChannelKeyText(8), "pad_channel_8", C),
    DatumText("pads: channel 9 key text", ChannelKeyText(9), "pad_channel_9", C),
    DatumText("pads: channel 10 key text", ChannelKeyText(10), "pad_channel_10", C),
    DatumText("pads: channel 11 key text", ChannelKeyText(11), "pad_channel_11", C),
    DatumText("pads: channel 12 key text", ChannelKeyText(12), "pad_channel_12", C),
    DatumText("pads: channel 13 key text", ChannelKeyText(13), "pad_channel_13", C),
    DatumText("pads: channel 14 key text", ChannelKeyText(14), "pad_channel_14", C),
    DatumText("pads: channel 15 key text", ChannelKeyText(15), "pad_channel_15", C),
};
TITLE_DATA_TABLE(kGamePadData);

}  // namespace

}  // namespace title
