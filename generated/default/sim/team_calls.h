#pragma once
// The team step's calls into the match code, the play state, the application
// and the UI, each through its guest entry so the owner's body (or a test's
// fake) serves every caller.

#include <cstdint>

#include "generated/default/title_function.h"

namespace title::team_calls {

// Play state.
inline constexpr uint32_t kEvaluateSlotTransition = 0x8209fca8;
inline constexpr uint32_t kAdvancePlayState = 0x8209f970;
inline constexpr uint32_t kQueueTeamEvent = 0x8209f5c0;
inline constexpr uint32_t kGetSideRecord = 0x8209f6d0;
// Match model.
inline constexpr uint32_t kUpdateTeamPhase = 0x82092e28;
inline constexpr uint32_t kRebuildSlotAssignments = 0x82093d50;
inline constexpr uint32_t kBuildSideRosterList = 0x82092908;
inline constexpr uint32_t kUpdatePlayerTarget = 0x820910e0;
inline constexpr uint32_t kGetPossessionSide = 0x82090288;
inline constexpr uint32_t kControllerResetFromPlayer = 0x82095f28;
inline constexpr uint32_t kGetOptionWord = 0x82092b98;
// Application.
inline constexpr uint32_t kGetSharedRecord28 = 0x820c7038;
inline constexpr uint32_t kGetSharedRecord64 = 0x820c6fc0;
inline constexpr uint32_t kReloadSceneAssetsUnderDevice = 0x820c7588;
// Front-end UI.
inline constexpr uint32_t kGetUiManager = 0x820a7fb8;

inline uint32_t EvaluateSlotTransition(Guest& g, uint32_t play_state, uint32_t team) {
    return uint8_t(CallGuest<uint32_t>(g, kEvaluateSlotTransition, play_state, team));
}
inline void AdvancePlayState(Guest& g, uint32_t play_state, int32_t code) {
    CallGuest(g, kAdvancePlayState, play_state, code);
}
inline void QueueTeamEvent(Guest& g, uint32_t play_state, uint32_t team) {
    CallGuest(g, kQueueTeamEvent, play_state, team);
}
// The points of a side.
inline int32_t GetSideRecord(Guest& g, uint32_t play_state, int32_t side) {
    return CallGuest<int32_t>(g, kGetSideRecord, play_state, side);
}
inline uint32_t UpdateTeamPhase(Guest& g, uint32_t match, uint32_t team) {
    return uint8_t(CallGuest<uint32_t>(g, kUpdateTeamPhase, match, team));
}
inline void RebuildSlotAssignments(Guest& g, uint32_t match, uint32_t team) {
    CallGuest(g, kRebuildSlotAssignments, match, team);
}
// Records the differences of the five entries at `lineup` from the side's
// line-up as its pending change.
inline void BuildSideRosterList(Guest& g, uint32_t match, int32_t side, uint32_t lineup) {
    CallGuest(g, kBuildSideRosterList, match, side, lineup);
}
inline void UpdatePlayerTarget(Guest& g, uint32_t match, uint32_t player, uint32_t cue) {
    CallGuest(g, kUpdatePlayerTarget, match, player, cue);
}
// 0 for the team at Match+60, 1 for Match+64, -1 when neither holds the ball.
inline int32_t GetPossessionSide(Guest& g, uint32_t match) {
    return CallGuest<int32_t>(g, kGetPossessionSide, match);
}
inline void ControllerResetFromPlayer(Guest& g, uint32_t player) {
    CallGuest(g, kControllerResetFromPlayer, player);
}
inline int32_t GetOptionWord(Guest& g) { return CallGuest<int32_t>(g, kGetOptionWord); }
inline uint32_t GetSharedRecord28(Guest& g, int32_t index) {
    return CallGuest<uint32_t>(g, kGetSharedRecord28, index);
}
inline uint32_t GetSharedRecord64(Guest& g, int32_t index) {
    return CallGuest<uint32_t>(g, kGetSharedRecord64, index);
}
inline void ReloadSceneAssetsUnderDevice(Guest& g, uint32_t slot, int32_t index) {
    CallGuest(g, kReloadSceneAssetsUnderDevice, slot, index);
}
inline uint32_t GetUiManager(Guest& g) { return CallGuest<uint32_t>(g, kGetUiManager); }

}  // namespace title::team_calls
