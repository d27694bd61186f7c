#pragma once
// Where the constants of possession, fouls, play stops and the score award
// live: clock values, late-game thresholds, restart spots, presentation
// values, event names and messages in the image; our own reports in the
// match's part of the title-data region. possession_data.cpp lists the values.

#include <cstdint>

#include "generated/default/match/match_data.h"

namespace title::possession_data {

// Possession clock.
inline constexpr uint32_t kClockFull = 0x82000890;
inline constexpr uint32_t kClockFrontCourtMinimum = 0x82000894;
// Late game: period time left below this in the fourth period.
inline constexpr uint32_t kLateClock = 0x820008a0;
// A change of possession this recent (above this, below one) still counts as late play.
inline constexpr uint32_t kRecentChangeFloor = 0x820010c4;

// Restart spots.
inline constexpr uint32_t kLateSpotX = 0x82001118;  // times the attacking direction
inline constexpr uint32_t kBackSpotX = 0x822901d0;  // times the attacking direction, negated

// Play stops that award the ball.
inline constexpr uint32_t kAwardStopTimer = 0x8200112c;
inline constexpr uint32_t kAwardEventOtherwise = 0x82001130;
inline constexpr uint32_t kAwardEventBelow = 0x82001154;
inline constexpr uint32_t kAdvanceEventOtherwise = 0x82001178;  // 15 characters at most
inline constexpr uint32_t kAdvanceEventBelow = 0x82001198;

// Presentation values after a score.
inline constexpr uint32_t kScoreValueMoving = 0x82000880;
inline constexpr uint32_t kScoreValueStill = 0x82000884;
inline constexpr uint32_t kScoreValueOther = 0x82000888;
inline constexpr int32_t kLeadTakenAchievement = 10;

// The title's reports.
inline constexpr uint32_t kTeamPositionMessage = 0x8200111c;   // %d: the team position
inline constexpr uint32_t kViolationCodeMessage = 0x820011b8;  // %d: the code
inline constexpr uint32_t kNoAttemptMessage = 0x820009c4;

// Our own reports.
inline constexpr uint32_t kNoLastPlayerMessage = match_data::Message(17);
inline constexpr uint32_t kNoAttemptPlayerMessage = match_data::Message(18);  // %d: the slot

}  // namespace title::possession_data
