#pragma once
// Where the constants of the ball's step and its boundary tests lie in the
// image. ball_update_data.cpp lists the values no other table writes.

#include <cstdint>

#include "generated/default/sim/play_data.h"

namespace title::ball_update_data {

using play_data::kArcFactor;
using play_data::kCarriedBallHeight;
using play_data::kFloatOrigin;
using play_data::kFloatUnit;
using play_data::kReverseFactor;
using play_data::kRimHeight;
using play_data::kRimX;
using play_data::kStepTime;

// Held ball.
inline constexpr uint32_t kHoldHeightOffset = 0x82001758;

// Free ball.
inline constexpr uint32_t kAirborneHeight = 0x82001834;
inline constexpr uint32_t kTipOffHeight = 0x822907f4;
inline constexpr uint32_t kRimReachSq = 0x82001830;
inline constexpr uint32_t kBoardYMin = 0x82001808;
inline constexpr uint32_t kBoardYMax = 0x8200180c;
inline constexpr uint32_t kBoardX = 0x82290800;
inline constexpr uint32_t kLongBallLevel = 0x820016dc;
inline constexpr uint32_t kCatchReach = 0x82001750;
inline constexpr uint32_t kFloorHeight = 0x82001790;
inline constexpr uint32_t kMinBounceSpeed = 0x82001768;
inline constexpr uint32_t kBounceFactor = 0x820017c4;

// Boundaries.
inline constexpr uint32_t kSidelineMinY = 0x82000dd4;  // the court's negative sideline
inline constexpr uint32_t kSidelineMaxY = 0x82001738;
inline constexpr uint32_t kCourtXMin = play_data::kCourtXMin;  // the court's negative end line
inline constexpr uint32_t kEndLineMaxX = 0x82001734;

}  // namespace title::ball_update_data
