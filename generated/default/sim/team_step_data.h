#pragma once
// Image addresses of the team step's constants, tables and texts: teammate
// choice, court spots, the line-up choice, the phase reactions and the set play.

#include <cstdint>

namespace title::team_step_data {

inline constexpr uint32_t kFloatOrigin = 0x82001324;
inline constexpr uint32_t kFloatUnit = 0x8200107c;
inline constexpr uint32_t kStepTime = 0x8200088c;
inline constexpr uint32_t kReverseFactor = 0x82000de4;
inline constexpr uint32_t kFarDistanceSquared = 0x82001650;

// Teammate choice: ball position along the attack beyond which nobody is called back.
inline constexpr uint32_t kPhase5BallLine = 0x82001628;

// Court spots: 12-byte rows {x, y, z}, five per group, fifteen rows per
// placement mode. Modes 3 to 7 are the formations of awarded attempts, one
// per team position of the player who takes them: the restart kinds the
// play stops hand to the placement.
inline constexpr uint32_t kTeamPositionTable = 0x82290238;
inline constexpr int32_t kTeamPositionRows = 120;
inline constexpr int32_t kRowsPerMode = 15;
// Chosen member for a flagged team, one s32 per placement mode 0..7.
inline constexpr uint32_t kTeamSlotChoiceTable = 0x82001630;
inline constexpr int32_t kPlacementModes = 8;

// Line-up choice.
inline constexpr uint32_t kConst16C4 = 0x820016c4;  // first player's base score; late-clock bound
inline constexpr uint32_t kLineupLateClock = 0x820016c8;
inline constexpr uint32_t kLineupFatigueScale = 0x820016cc;
inline constexpr uint32_t kLineupFoulWeight = 0x820016d0;
inline constexpr uint32_t kLineupFloat8Limit = 0x820016d4;
inline constexpr uint32_t kLineupFloat8Penalty = 0x820016d8;
inline constexpr uint32_t kLongBallLevel = 0x820016dc;
inline constexpr uint32_t kConst15C0 = 0x820015c0;  // bench bonus per point of lead
inline constexpr uint32_t kNoFreeEntryMessage = 0x82001694;

// Team step.
inline constexpr uint32_t kTrailClockHigh = 0x820016e0;
inline constexpr uint32_t kAdvanceLine = 0x820016e8;
inline constexpr uint32_t kPhase7Format = 0x820016ec;

// Set-up and set play.
inline constexpr uint32_t kConst1590 = 0x82001590;  // set-up countdown start
inline constexpr uint32_t kPlayResetTime = 0x82001208;
inline constexpr uint32_t kSetPlayReachSquared = 0x820016e4;
inline constexpr uint32_t kSetupLine = 0x82290224;

}  // namespace title::team_step_data
