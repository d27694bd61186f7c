#pragma once
// The simulation's calls into other subsystems, each through its guest entry
// as translated code calls it, so the owner's body (or a test's fake) placed
// in the function table serves every caller.

#include <bit>
#include <cmath>
#include <cstdint>

#include "generated/default/title_function.h"

namespace title::sim_calls {

// Title core.
inline constexpr uint32_t kAllocTracked = 0x820edcc0;
inline constexpr uint32_t kFreeTracked = 0x820edcc8;
// Match model.
inline constexpr uint32_t kNormalizeFlatVector = 0x82095ce0;
inline constexpr uint32_t kQuantizeValue = 0x82091158;
inline constexpr uint32_t kGetTeamSlotPlayer = 0x82090518;
inline constexpr uint32_t kRequestSideStop = 0x82092d48;
inline constexpr uint32_t kSetWord76 = 0x82092df0;
inline constexpr uint32_t kAssignPlayerPad = 0x82095f50;
inline constexpr uint32_t kRunTeamPlayersFromPlayer = 0x82095f38;
inline constexpr uint32_t kGetFloat52 = 0x820902e8;
inline constexpr uint32_t kPickRandomPlayer = 0x82091090;
inline constexpr uint32_t kClassifyCourtPoint = 0x82090470;
inline constexpr uint32_t kPostHolderMatchEvents = 0x820905e8;
inline constexpr uint32_t kDecrementMatchWord120 = 0x82090538;
inline constexpr uint32_t kGetOptionFloat = 0x82092df8;
inline constexpr uint32_t kCompareSideFloats = 0x82092430;
inline constexpr uint32_t kIsTeamTrailingLate = 0x82092520;
inline constexpr uint32_t kGetOpeningSide = 0x820900a8;  // the Match word +76
inline constexpr uint32_t kIsSideFloatAbove = 0x82092410;
inline constexpr uint32_t kIsPadControlled = 0x82095f78;
inline constexpr uint32_t kPostMatchCall = 0x82090830;
inline constexpr uint32_t kGetFloat56 = 0x820902f0;
inline constexpr uint32_t kGetMatchTeam = 0x82090218;
inline constexpr uint32_t kGetOptionByte = 0x82092e08;
inline constexpr uint32_t kUpdatePlayerTarget = 0x820910e0;
inline constexpr uint32_t kUpdateSideFloats = 0x820925d0;
inline constexpr uint32_t kChangePossessionQuiet = 0x82092f38;
inline constexpr uint32_t kUpdatePlayStateRecord = 0x82095520;  // counts the foul, among other things
inline constexpr uint32_t kUpdatePlayerSideState = 0x82093978;
// Snapshots and the match's random source.
inline constexpr uint32_t kRegisterRecordFields = 0x8209e5e8;
inline constexpr uint32_t kNextRandom = 0x820a0778;
inline constexpr uint32_t kMatchRandomState = 0x822c4670;
inline constexpr uint32_t kGetSideRecord = 0x8209f6d0;
inline constexpr uint32_t kGetByte69 = 0x8209f688;
// Play state and shot evaluation.
inline constexpr uint32_t kApplyPlayStateChange = 0x8209ee38;
inline constexpr uint32_t kEvaluatePlayerRecord = 0x820a08e0;
inline constexpr uint32_t kComputeScaledFloatDelta = 0x820a07c0;
// Timed values.
inline constexpr uint32_t kGetTimedValue = 0x8220c818;
// Presentation cues.
inline constexpr uint32_t kFireMatchCue03 = 0x820da918;
inline constexpr uint32_t kFireMatchCue04 = 0x820da970;
inline constexpr uint32_t kFireMatchCue05 = 0x820daa80;
inline constexpr uint32_t kFireMatchCue10 = 0x820dab30;
inline constexpr uint32_t kFireMatchCue11 = 0x820daad8;
inline constexpr uint32_t kFireLiveCue1 = 0x820da8c0;
inline constexpr uint32_t kFireLiveCue2 = 0x820daa28;
inline constexpr uint32_t kFireMatchCueRanged = 0x820da718;
inline constexpr uint32_t kFireShotKindCue = 0x820d9d78;
inline constexpr uint32_t kChooseAndFireMatchCue = 0x820db750;
inline constexpr uint32_t kFirePlayerMatchCue3 = 0x820da580;
inline constexpr uint32_t kFirePlayerMatchCue = 0x820da7f0;
inline constexpr uint32_t kFireMatchCueOfTwo = 0x820da9c8;
inline constexpr uint32_t kSetRecordFlag20 = 0x820c8220;
// Front-end UI.
inline constexpr uint32_t kGetUiManager = 0x820a7fb8;
inline constexpr uint32_t kHudOnSimulationEvent = 0x820a7210;

inline uint32_t AllocTracked(Guest& g, uint32_t size) { return CallGuest<uint32_t>(g, kAllocTracked, size); }
inline void FreeTracked(Guest& g, uint32_t block) { CallGuest(g, kFreeTracked, block); }

// The Player of the match's slot player (the slot index at Match+116).
inline uint32_t GetTeamSlotPlayer(Guest& g, uint32_t match) {
    return CallGuest<uint32_t>(g, kGetTeamSlotPlayer, match);
}
inline void RequestSideStop(Guest& g, uint32_t match, uint32_t player) {
    CallGuest(g, kRequestSideStop, match, player);
}
inline void SetWord76(Guest& g, uint32_t record, int32_t value) { CallGuest(g, kSetWord76, record, value); }
// The player takes the pad: its pad index and its controller's word +76.
inline void AssignPlayerPad(Guest& g, uint32_t player, int32_t pad) {
    CallGuest(g, kAssignPlayerPad, player, pad);
}
// Hands the pad to the player through its team.
inline void RunTeamPlayersFromPlayer(Guest& g, uint32_t player, int32_t pad) {
    CallGuest(g, kRunTeamPlayersFromPlayer, player, pad);
}

// Records the match call `code` (33 to 42) with its value and point: 1 when
// recorded. The point travels as three float words in r6 (x, y) and the high
// word of r7 (height).
inline uint32_t PostMatchCall(Guest& g, uint32_t match, int32_t code, float value, float x, float y,
                              float height) {
    const uint64_t xy = uint64_t(std::bit_cast<uint32_t>(x)) << 32 | std::bit_cast<uint32_t>(y);
    const uint64_t h = uint64_t(std::bit_cast<uint32_t>(height)) << 32;
    return CallGuest<uint32_t>(g, kPostMatchCall, match, code, value, xy, h);
}

// The match's attacking direction (+1 or -1) of the Match at `match`.
inline float GetFloat52(Guest& g, uint32_t match) { return CallGuest<float>(g, kGetFloat52, match); }
inline int32_t GetOpeningSide(Guest& g, uint32_t match) {
    return CallGuest<int32_t>(g, kGetOpeningSide, match);
}
inline uint32_t IsSideFloatAbove(Guest& g, uint32_t match) {
    return CallGuest<uint32_t>(g, kIsSideFloatAbove, match);
}
inline uint32_t IsPadControlled(Guest& g, uint32_t player) {
    return CallGuest<uint32_t>(g, kIsPadControlled, player);
}
// Draws once: the Player of slot draw mod 10.
inline uint32_t PickRandomPlayer(Guest& g, uint32_t match) {
    return CallGuest<uint32_t>(g, kPickRandomPlayer, match);
}
// 1 inside the area of the attacked basket (the circle or the band beyond it).
inline uint32_t ClassifyCourtPoint(Guest& g, uint32_t point) {
    return CallGuest<uint32_t>(g, kClassifyCourtPoint, point);
}
// The shooter's roster index travels in r6.
inline void PostHolderMatchEvents(Guest& g, uint32_t match, uint32_t score, float time, int32_t shooter) {
    CallGuest(g, kPostHolderMatchEvents, match, score, time, shooter);
}
inline void DecrementMatchWord120(Guest& g, uint32_t match) { CallGuest(g, kDecrementMatchWord120, match); }
inline float GetOptionFloat(Guest& g) { return CallGuest<float>(g, kGetOptionFloat); }
inline uint32_t CompareSideFloats(Guest& g, uint32_t match, uint32_t team) {
    return CallGuest<uint32_t>(g, kCompareSideFloats, match, team);
}
// The match argument is not read.
inline uint32_t IsTeamTrailingLate(Guest& g, uint32_t match, uint32_t team) {
    return CallGuest<uint32_t>(g, kIsTeamTrailingLate, match, team);
}
inline void ApplyPlayStateChange(Guest& g, uint32_t play_state) {
    CallGuest(g, kApplyPlayStateChange, play_state);
}
// Fills the shot evaluation record for the shooter at `position`.
inline void EvaluatePlayerRecord(Guest& g, uint32_t record, uint32_t position, uint32_t rating,
                                 uint32_t boosted, uint32_t pads) {
    CallGuest<uint32_t>(g, kEvaluatePlayerRecord, record, position, rating, boosted, pads);
}
// The shot's success chance from the record, the timing and the scale.
inline float ComputeScaledFloatDelta(Guest& g, uint32_t record, float timing, float scale) {
    return CallGuest<float>(g, kComputeScaledFloatDelta, record, timing, scale);
}
// The match's defending direction (+1 or -1).
inline float GetFloat56(Guest& g, uint32_t match) { return CallGuest<float>(g, kGetFloat56, match); }
// The Team of side 0 (Match+60) or 1 (Match+64).
inline uint32_t GetMatchTeam(Guest& g, uint32_t match, int32_t side) {
    return CallGuest<uint32_t>(g, kGetMatchTeam, match, side);
}
// The match option byte at 0x822c4668.
inline uint32_t GetOptionByte(Guest& g) { return uint8_t(CallGuest<uint32_t>(g, kGetOptionByte)); }
// Gives the ball and, when its team lacks it, the possession to the player.
inline void UpdatePlayerTarget(Guest& g, uint32_t match, uint32_t player, uint32_t cue) {
    CallGuest(g, kUpdatePlayerTarget, match, player, cue);
}
inline void UpdateSideFloats(Guest& g, uint32_t match, uint32_t team, int32_t code) {
    CallGuest(g, kUpdateSideFloats, match, team, code);
}
inline void ChangePossessionQuiet(Guest& g, uint32_t match) { CallGuest(g, kChangePossessionQuiet, match); }
// The foul of `fouler` on `fouled`.
inline void UpdatePlayStateRecord(Guest& g, uint32_t match, uint32_t fouler, uint32_t fouled, uint32_t flag) {
    CallGuest(g, kUpdatePlayStateRecord, match, fouler, fouled, flag);
}
// Credits the basket; `flag` 1 while the team at Match+64 holds possession.
inline void UpdatePlayerSideState(Guest& g, uint32_t match, int32_t flag) {
    CallGuest(g, kUpdatePlayerSideState, match, flag);
}
// The points of a side.
inline int32_t GetSideRecord(Guest& g, uint32_t play_state, int32_t side) {
    return CallGuest<int32_t>(g, kGetSideRecord, play_state, side);
}
// The play state's byte +69.
inline uint32_t GetByte69(Guest& g, uint32_t play_state) {
    return uint8_t(CallGuest<uint32_t>(g, kGetByte69, play_state));
}
// The scorer cue: shooter and passer by roster index (-1 none), the points.
inline void FirePlayerMatchCue3(Guest& g, int32_t shooter, int32_t passer, int32_t points) {
    CallGuest(g, kFirePlayerMatchCue3, shooter, passer, points);
}
// The player's match cue with `code`, the player by roster index.
inline void FirePlayerMatchCue(Guest& g, uint32_t code, int32_t player) {
    CallGuest(g, kFirePlayerMatchCue, code, player);
}
inline void FireMatchCueOfTwo(Guest& g) { CallGuest(g, kFireMatchCueOfTwo); }
// One draw of the match's random generator: 0..32767.
inline uint32_t NextMatchRandom(Guest& g) { return CallGuest<uint32_t>(g, kNextRandom, kMatchRandomState); }
inline float GetTimedValue(Guest& g, uint32_t record) { return CallGuest<float>(g, kGetTimedValue, record); }
inline void FireCue(Guest& g, uint32_t trigger) { CallGuest(g, trigger); }
inline void FireMatchCue04(Guest& g) { CallGuest(g, kFireMatchCue04); }
// The passes' cue, kind 1 or 2, with the pass's flight time.
inline void FireMatchCueRanged(Guest& g, int32_t kind, float time) {
    CallGuest(g, kFireMatchCueRanged, kind, time);
}
// The shot's cue, kind 3 or 4.
inline void FireShotKindCue(Guest& g, int32_t kind) { CallGuest(g, kFireShotKindCue, kind); }
inline void ChooseAndFireMatchCue(Guest& g, int32_t selector) {
    CallGuest(g, kChooseAndFireMatchCue, selector);
}
// Stores the byte at +20 of the record the object holds at +8.
inline void SetRecordFlag20(Guest& g, uint32_t object, uint32_t flag) {
    CallGuest(g, kSetRecordFlag20, object, flag);
}

inline uint32_t GetUiManager(Guest& g) { return CallGuest<uint32_t>(g, kGetUiManager); }
// Shows a foul on the in-match overlay.
inline void HudOnSimulationEvent(Guest& g, uint32_t ui, uint32_t side_flag, int32_t number_digit,
                                 int32_t personal_fouls, int32_t team_fouls) {
    CallGuest(g, kHudOnSimulationEvent, ui, side_flag, number_digit, personal_fouls, team_fouls);
}

// Scales (x, y) of the three floats at `v` to unit planar length, height 0.
inline void NormalizeFlatVector(Guest& g, uint32_t v) { CallGuest(g, kNormalizeFlatVector, v); }
inline float QuantizeValue(Guest& g, float value) { return CallGuest<float>(g, kQuantizeValue, value); }

// The heading of a planar offset (x, y), measured from +y toward +x, on whole
// quantisation steps.
inline float QuantizeHeadingAngle(Guest& g, float x, float y) { return QuantizeValue(g, std::atan2(x, y)); }

// The field table and the word holding its row count are title data.
inline void RegisterRecordFields(Guest& g, uint32_t store, uint32_t record, uint32_t label, uint32_t table,
                                 uint32_t count_word, uint32_t declared_size) {
    CallGuest(g, kRegisterRecordFields, store, record, label, table, int32_t(Load32(count_word)),
              declared_size);
}

}  // namespace title::sim_calls
