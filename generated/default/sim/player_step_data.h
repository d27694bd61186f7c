#pragma once
// Where the constants of the player step, its timers, the loose-ball pickup,
// the lane exit and the basket credit lie in the image. player_step_data.cpp
// lists the values of those no other table writes; an address shared with
// another table keeps that table's value.

#include <cstdint>

#include "generated/default/sim/controller_data.h"
#include "generated/default/sim/play_data.h"

namespace title::player_step_data {

using controller_data::kFloatOrigin;
using controller_data::kFloatUnit;
using controller_data::kSectorVectorTable;
using controller_data::kStepTime;
using play_data::kBasketX;
using play_data::kConst15C0;  // floor of the sprint cap; length of a lane-exit step
using play_data::kCourtXMax;
using play_data::kCourtXMin;
using play_data::kLaneDepth;
using play_data::kLaneYMax;
using play_data::kLaneYMin;
using play_data::kRimHeight;
using play_data::kRimX;

// Contest of a ball in flight.
inline constexpr uint32_t kBallContestHeightOffset = 0x82290214;
inline constexpr uint32_t kBallContestReachSq = 0x820015a0;
inline constexpr uint32_t kBallContestMinClearance = 0x8200159c;
inline constexpr uint32_t kBallContestMaxClearance = 0x820012dc;

// Timers and sprint meter.
inline constexpr uint32_t kConst15A8 = 0x820015a8;  // computer lane-time factor; sprint cap drop
inline constexpr uint32_t kConst10C4 = 0x820010c4;  // facing threshold; sprint rate; squared pickup reach
inline constexpr uint32_t kSprintRefillLevel = 0x820012d0;

// Loose-ball pickup.
inline constexpr uint32_t kGroundPickupReach = 0x8229020c;
inline constexpr uint32_t kAirPickupReach = 0x82290210;

}  // namespace title::player_step_data
