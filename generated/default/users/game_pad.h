#pragma once
// The title's four controllers. Once per frame each pad reads its controller
// state, shapes both sticks (a radial dead zone and a rescale into a fixed
// range), builds a button word that includes the two triggers, and keeps for
// each of 16 channels the clock time at which it went down. Readers ask for a
// stick turned by an angle and for whether a channel is down; with the stick
// navigation flag set the four direction channels also follow the sticks and
// the D-pad.

#include <atomic>
#include <cstdint>

#include "generated/default/title_function.h"
#include "runtime/input/input_types.h"

namespace title {

using PadState = tern::input::X_INPUT_STATE;

struct GamePad {
    be<uint32_t> vtable;
    uint8_t connected;  // the last poll succeeded
    uint8_t unused0[3];
    PadState state;     // the sticks hold shaped values after an update
    PadState previous;  // the state before the last poll
    be<uint32_t> controller;
    be<int32_t> stick_lower;      // configurable; not read by the pad itself
    be<int32_t> stick_range;      // the readers divide the shaped sticks by it
    be<int32_t> outer_dead_zone;  // raw magnitude (times the shaping scale) of full deflection
    be<int32_t> inner_dead_zone;  // raw magnitude (times the shaping scale) still read as centred
    GuestPtr<be<int32_t>> channel_settings;
    uint8_t stick_navigation;
    uint8_t unused1[3];
    be<uint32_t> button_word;  // buttons, plus the trigger bits
    GuestPtr<be<float>> channel_times;
    be<float> angle;  // the cached rotation
    be<float> sine;
    be<float> cosine;
};
static_assert(sizeof(GamePad) == 88);
static_assert(offsetof(GamePad, state) == 8);
static_assert(offsetof(GamePad, previous) == 24);
static_assert(offsetof(GamePad, controller) == 40);
static_assert(offsetof(GamePad, channel_settings) == 60);
static_assert(offsetof(GamePad, stick_navigation) == 64);
static_assert(offsetof(GamePad, button_word) == 68);
static_assert(offsetof(GamePad, channel_times) == 72);
static_assert(offsetof(GamePad, angle) == 76);
static_assert(offsetof(GamePad, cosine) == 84);

// The menus switch stick navigation on and off while the pad thread polls it.
inline std::atomic_ref<uint8_t> StickNavigation(GuestPtr<GamePad> pad) {
    return std::atomic_ref<uint8_t>(pad->stick_navigation);
}

inline constexpr int32_t kGamePadCount = 4;
inline constexpr uint32_t kLeftTriggerBit = 0x10000000;
inline constexpr uint32_t kRightTriggerBit = 0x20000000;
inline constexpr uint8_t kTriggerThreshold = 31;

namespace game_pad_data {
inline constexpr uint32_t kGamePadVtable = 0x82014ab4;
// Pad globals.
inline constexpr uint32_t kChannelCount = 0x82355820;
inline constexpr uint32_t kSettingKeysPointer = 0x82355824;
inline constexpr uint32_t kUpChannel = 0x82355828;
inline constexpr uint32_t kDownChannel = 0x8235582c;
inline constexpr uint32_t kLeftChannel = 0x82355830;
inline constexpr uint32_t kRightChannel = 0x82355834;
inline constexpr uint32_t kTextSwitch = 0x82355838;
// Image constants.
inline constexpr uint32_t kReleasedValue = 0x82000de4;
inline constexpr uint32_t kUpThreshold = 0x82014a5c;    // T1
inline constexpr uint32_t kDownThreshold = 0x82001614;  // T2
inline constexpr uint32_t kShapeScale = 0x82014adc;     // S
inline constexpr uint32_t kShapeOutput = 0x8200f470;    // K
inline constexpr uint32_t kDefaultAngle = 0x82007be0;   // double
inline constexpr uint32_t kChannelMasks = 0x82014a60;   // one word per channel, -1 = no button
inline constexpr uint32_t kSettingKeys = 0x82292c78;    // one key text pointer per channel
inline constexpr uint32_t kChannelSettings = 0x82294384;
inline constexpr uint32_t kTextSwitchKey = 0x82014aa0;
inline constexpr uint32_t kStickLowerKey = 0x82014ad4;
inline constexpr uint32_t kStickRangeKey = 0x82014acc;
inline constexpr uint32_t kInnerDeadZoneKey = 0x82014ac4;
inline constexpr uint32_t kOuterDeadZoneKey = 0x82014abc;
// The channel key texts, in the title-data region.
inline constexpr uint32_t kChannelKeyTexts = 0x84620000;  // 16 texts, 16 bytes apart
}  // namespace game_pad_data

// The pad set: an array of four pad pointers, index = controller index.
void CreateGamePads(Guest& g, GuestPtr<GuestPtr<GamePad>> pads);
void UpdateGamePads(Guest& g, GuestPtr<GuestPtr<GamePad>> pads);
void DestroyGamePads(Guest& g, GuestPtr<GuestPtr<GamePad>> pads);
// The pad of a controller index, or null for an index outside 0 to 3 (99 and -1
// stand for no controller) or a missing pad.
GuestPtr<GamePad> GamePadOfController(GuestPtr<GuestPtr<GamePad>> pads, int32_t controller);

void ConstructGamePad(Guest& g, GuestPtr<GamePad> pad, uint32_t index);
void DeleteGamePad(Guest& g, GuestPtr<GamePad> pad, uint32_t flags);
void LoadGamePadSettings(Guest& g, GuestPtr<GamePad> pad);
void UpdateGamePad(Guest& g, GuestPtr<GamePad> pad);
void ReadTextTableSwitch(Guest& g);

uint8_t GetObjectByte4(Guest& g, GuestPtr<GamePad> pad);
void SetObjectByte64(Guest& g, GuestPtr<GamePad> pad, uint8_t value);
// The time the channel went down, or the released value while it is up.
float GetTableFloatOrDefault(Guest& g, GuestPtr<GamePad> pad, int32_t channel);

float RotateLeftStickX(Guest& g, GuestPtr<GamePad> pad, GuestPtr<PadState> state, float angle);
float RotateLeftStickY(Guest& g, GuestPtr<GamePad> pad, GuestPtr<PadState> state, float angle);
float RotateRightStickX(Guest& g, GuestPtr<GamePad> pad, GuestPtr<PadState> state, float angle);
float RotateRightStickY(Guest& g, GuestPtr<GamePad> pad, GuestPtr<PadState> state, float angle);
float PadLeftStickX(Guest& g, GuestPtr<GamePad> pad, float angle);
float PadLeftStickY(Guest& g, GuestPtr<GamePad> pad, float angle);
float PadRightStickX(Guest& g, GuestPtr<GamePad> pad, float angle);
float PadRightStickY(Guest& g, GuestPtr<GamePad> pad, float angle);

bool TestPadChannel(Guest& g, GuestPtr<GamePad> pad, GuestPtr<PadState> state, int32_t channel);
bool IsPadChannelDown(Guest& g, GuestPtr<GamePad> pad, int32_t channel);

}  // namespace title
