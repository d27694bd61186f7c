#pragma once
// Where the constants of the per-step rule checks, the match restart and the
// period starts live. The court box, the timer rest value, the step and the
// full possession clock are the match's and possession's own; the two clock
// limits share their image floats with the score award's presentation values.
// rule_check_data.cpp lists the values this file adds.

#include <cstdint>

#include "generated/default/match/match_data.h"
#include "generated/default/match/possession_data.h"

namespace title::rule_check_data {

// The possession clock and the period clock warn below this many seconds.
inline constexpr uint32_t kClockWarning = possession_data::kScoreValueMoving;
// Seconds the side in possession may keep the ball in its back half.
inline constexpr uint32_t kBackHalfLimit = possession_data::kScoreValueStill;

// Taken from the event sink's delay for the HUD timer of a centre restart.
inline constexpr uint32_t kHudLead = 0x820008a4;
// The overlay timer a new period starts with; the users' cue definitions
// write this image float.
inline constexpr uint32_t kPeriodOverlayTimer = 0x82001114;

// Event names: 23 characters at most.
inline constexpr uint32_t kRestartEvent = 0x820010cc;
inline constexpr uint32_t kSide1OpensEvent = 0x820010e4;
inline constexpr uint32_t kSide0OpensEvent = 0x820010fc;

}  // namespace title::rule_check_data
