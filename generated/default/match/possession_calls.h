#pragma once
// The calls of possession, fouls, play stops and the score award into other
// subsystems, each through its guest entry as translated code makes it, so the
// owner's body (or a test's fake) placed in the function table serves every
// caller.

#include <cstdint>

#include "generated/default/title_function.h"

namespace title::possession_calls {

// Player, team and ball simulation.
inline constexpr uint32_t kGivePossessionToOpponent = 0x8209a2c8;
inline constexpr uint32_t kSetTeamWord16To8 = 0x8209a278;
inline constexpr uint32_t kGetByte24 = 0x8209a410;
inline constexpr uint32_t kIsTeamInFoulPenalty = 0x8209aa40;
inline constexpr uint32_t kDrawTeamPlayerRandoms = 0x8209b3b0;
inline constexpr uint32_t kGiveBallToPlayer = 0x8209c230;
inline constexpr uint32_t kPlaceBallAt = 0x8209c368;
inline constexpr uint32_t kFireShotCue = 0x8209c7b8;
inline constexpr uint32_t kGetPlayerTeam = 0x82096d88;
inline constexpr uint32_t kIsPlayerStateTimerPositive = 0x82096400;
inline constexpr uint32_t kIsControllerState11 = 0x820973e0;
inline constexpr uint32_t kIsControllerMoving = 0x820972a8;
inline constexpr uint32_t kGetPlayerFacingSector = 0x82097268;
inline constexpr uint32_t kStartPlayerTurn = 0x82096d80;
inline constexpr uint32_t kAddPlayerFoul = 0x82098808;
inline constexpr uint32_t kReleaseShotFixedTiming = 0x82098690;
// Snapshots and play state.
inline constexpr uint32_t kAdvancePlayState = 0x8209f970;
inline constexpr uint32_t kAddSideScore = 0x8209f518;
inline constexpr uint32_t kGetSideRecord = 0x8209f6d0;
inline constexpr uint32_t kGetByte68 = 0x8209f680;
inline constexpr uint32_t kGetByte69 = 0x8209f688;
// Timed effects.
inline constexpr uint32_t kGetTimedValue = 0x8220c818;
// Presentation feed.
inline constexpr uint32_t kFireMatchCue07 = 0x820daf98;
inline constexpr uint32_t kFireLiveCue4 = 0x820db0c0;
inline constexpr uint32_t kFireFoulCue = 0x820dab88;
inline constexpr uint32_t kFireMatchCueDelegated = 0x820db2d8;
inline constexpr uint32_t kFireCueByChance = 0x820dbb70;
inline constexpr uint32_t kUpdatePresentationFromMatch = 0x820d9cf8;
inline constexpr uint32_t kUpdatePresentationFromPlayer = 0x820d9e08;
inline constexpr uint32_t kSetPresentationTeamStat = 0x820d9c28;
// Application core.
inline constexpr uint32_t kQueueSideAchievement = 0x820cd420;

// When the team holds possession it loses it and its opponent gains it.
inline void GivePossessionToOpponent(Guest& g, uint32_t team) {
    CallGuest(g, kGivePossessionToOpponent, team);
}
inline void SetTeamWord16To8(Guest& g, uint32_t team) { CallGuest(g, kSetTeamWord16To8, team); }
// The team's possession byte.
inline bool HasPossession(Guest& g, uint32_t team) {
    return uint8_t(CallGuest<uint32_t>(g, kGetByte24, team)) != 0;
}
// Nonzero gives a non-shooting foul two attempts.
inline uint32_t IsTeamInFoulPenalty(Guest& g, uint32_t team) {
    return CallGuest<uint32_t>(g, kIsTeamInFoulPenalty, team);
}
// One match random draw per player of the team.
inline void DrawTeamPlayerRandoms(Guest& g, uint32_t team) { CallGuest(g, kDrawTeamPlayerRandoms, team); }
// Links the ball to the player: holder and last player become its slot.
inline void GiveBallToPlayer(Guest& g, uint32_t ball, uint32_t player) {
    CallGuest(g, kGiveBallToPlayer, ball, player);
}
inline void PlaceBallAt(Guest& g, uint32_t ball, uint32_t spot) { CallGuest(g, kPlaceBallAt, ball, spot); }
inline void FireShotCue(Guest& g, uint32_t ball) { CallGuest(g, kFireShotCue, ball); }
inline uint32_t GetPlayerTeam(Guest& g, uint32_t player) {
    return CallGuest<uint32_t>(g, kGetPlayerTeam, player);
}
// The two controller tests that together make a fouled player a shooter.
inline bool IsPlayerStateTimerPositive(Guest& g, uint32_t player) {
    return CallGuest<uint32_t>(g, kIsPlayerStateTimerPositive, player) != 0;
}
inline bool IsControllerState11(Guest& g, uint32_t player) {
    return CallGuest<uint32_t>(g, kIsControllerState11, player) != 0;
}
inline bool IsControllerMoving(Guest& g, uint32_t player) {
    return CallGuest<uint32_t>(g, kIsControllerMoving, player) != 0;
}
inline int32_t GetPlayerFacingSector(Guest& g, uint32_t player) {
    return CallGuest<int32_t>(g, kGetPlayerFacingSector, player);
}
// Tells the fouled player's controller about the foul.
inline void StartPlayerTurn(Guest& g, uint32_t player, int32_t sector, uint32_t flag) {
    CallGuest(g, kStartPlayerTurn, player, sector, flag);
}
inline void AddPlayerFoul(Guest& g, uint32_t player) { CallGuest(g, kAddPlayerFoul, player); }
inline void ReleaseShotFixedTiming(Guest& g, uint32_t player) {
    CallGuest(g, kReleaseShotFixedTiming, player);
}

inline void AdvancePlayState(Guest& g, uint32_t play_state, int32_t code) {
    CallGuest(g, kAdvancePlayState, play_state, code);
}
inline void AddSideScore(Guest& g, uint32_t play_state, int32_t side, int32_t points) {
    CallGuest(g, kAddSideScore, play_state, side, points);
}
inline int32_t GetSideRecord(Guest& g, uint32_t play_state, int32_t side) {
    return CallGuest<int32_t>(g, kGetSideRecord, play_state, side);
}
inline bool GetByte68(Guest& g, uint32_t play_state) {
    return uint8_t(CallGuest<uint32_t>(g, kGetByte68, play_state)) != 0;
}
inline bool GetByte69(Guest& g, uint32_t play_state) {
    return uint8_t(CallGuest<uint32_t>(g, kGetByte69, play_state)) != 0;
}

// The period time left, read from the play state.
inline float GetTimedValue(Guest& g, uint32_t record) { return CallGuest<float>(g, kGetTimedValue, record); }

inline void FireMatchCue07(Guest& g) { CallGuest(g, kFireMatchCue07); }
inline void FireLiveCue4(Guest& g) { CallGuest(g, kFireLiveCue4); }
inline void FireFoulCue(Guest& g) { CallGuest(g, kFireFoulCue); }
inline void FireMatchCueDelegated(Guest& g) { CallGuest(g, kFireMatchCueDelegated); }
inline void FireCueByChance(Guest& g, int32_t percent, float value) {
    CallGuest(g, kFireCueByChance, percent, value);
}
// Shows the possession clock and whether it is shown.
inline void UpdatePresentationFromMatch(Guest& g, uint32_t shown, float seconds) {
    CallGuest(g, kUpdatePresentationFromMatch, shown, seconds);
}
inline void UpdatePresentationFromPlayer(Guest& g, float value) {
    CallGuest(g, kUpdatePresentationFromPlayer, value);
}
inline void SetPresentationTeamStat(Guest& g, float value) { CallGuest(g, kSetPresentationTeamStat, value); }

inline void QueueSideAchievement(Guest& g, int32_t side, int32_t achievement) {
    CallGuest(g, kQueueSideAchievement, side, achievement);
}

}  // namespace title::possession_calls
