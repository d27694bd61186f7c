#pragma once
// The presentation feed's calls into other subsystems that are reached through
// their guest entries, so a later body (or a test's fake) serves every caller.

#include <cstdint>

#include "generated/default/title_function.h"
#include "generated/default/ui/hud_entry_points.h"

namespace title::presentation_calls {

inline constexpr uint32_t kGetTimedValue = 0x8220c818;

// The value field of a timed record; on the PlayState, the period clock.
inline float GetTimedValue(Guest& g, uint32_t record) { return CallGuest<float>(g, kGetTimedValue, record); }

// The figures' reads of players, teams and the match.
inline constexpr uint32_t kGetPlayerTeam = 0x82096d88;
inline constexpr uint32_t kIsControllerMoving = 0x820972a8;
inline constexpr uint32_t kGetPlayerActionTime = 0x820972d8;  // the controller's action time
inline constexpr uint32_t kGetShotBoostFlag = 0x820974f8;
inline constexpr uint32_t kIsTeamSideOne = 0x8209a268;
inline constexpr uint32_t kLacksPossession = 0x8209a418;
inline constexpr uint32_t kGetSide0AttackDirection = 0x820902e8;
inline constexpr uint32_t kCompareSideFloats = 0x82092430;
inline constexpr uint32_t kGetPlayerMatchStats = 0x820c7038;

inline uint32_t GetPlayerTeam(Guest& g, uint32_t player) {
    return CallGuest<uint32_t>(g, kGetPlayerTeam, player);
}
inline bool IsControllerMoving(Guest& g, uint32_t player) {
    return CallGuest<uint32_t>(g, kIsControllerMoving, player) != 0;
}
inline float GetPlayerActionTime(Guest& g, uint32_t player) {
    return CallGuest<float>(g, kGetPlayerActionTime, player);
}
inline uint8_t GetShotBoostFlag(Guest& g, uint32_t player) {
    return uint8_t(CallGuest<uint32_t>(g, kGetShotBoostFlag, player));
}
inline bool IsTeamSideOne(Guest& g, uint32_t team) {
    return CallGuest<uint32_t>(g, kIsTeamSideOne, team) != 0;
}
inline bool LacksPossession(Guest& g, uint32_t team) {
    return CallGuest<uint32_t>(g, kLacksPossession, team) != 0;
}
inline float GetSide0AttackDirection(Guest& g, uint32_t match) {
    return CallGuest<float>(g, kGetSide0AttackDirection, match);
}
inline bool CompareSideFloats(Guest& g, uint32_t match, uint32_t team) {
    return CallGuest<uint32_t>(g, kCompareSideFloats, match, team) != 0;
}
// The stats record of player index 0..19, 0 when there is none.
inline uint32_t GetPlayerMatchStats(Guest& g, int32_t index) {
    return CallGuest<uint32_t>(g, kGetPlayerMatchStats, index);
}

inline void ShowHudPanelForCue(Guest& g, uint32_t manager, uint32_t panel) {
    CallGuest(g, GuestAddressOf<&::title::ShowHudPanelForCue>(), manager, panel);
}

}  // namespace title::presentation_calls
