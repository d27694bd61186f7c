#pragma once
// Where the computer player's step, timed actions and movement find their
// constants and trace formats. Values: controller_step_data.cpp.

#include <cstdint>

namespace title::controller_step_data {

// Squared planar distance to the target under which the arrival counter counts.
inline constexpr uint32_t kArrivalRadiusSq = 0x8200bf80;
// Squared distance from the approach box that counts as having reached it.
inline constexpr uint32_t kZoneReachRadiusSq = 0x8200bf34;
// Fractions of the step length that bound the axis steps of the diagonal part.
inline constexpr uint32_t kDiagonalStepPos = 0x8200bf2c;
inline constexpr uint32_t kDiagonalStepNeg = 0x8200bf30;
// The move heading stored at +80 is (heading - offset) x scale.
inline constexpr uint32_t kFacingAngleOffset = 0x8200bf28;
inline constexpr uint32_t kAngleQuantScale = 0x82000dec;  // the match's quantize scale
// Length of the exit line; offset of the points that give the zone's side lines.
inline constexpr uint32_t kExitLineLength = 0x820015cc;  // shared with other uses

// Debug traces of the flight's end phases (x, y of the wanted point).
inline constexpr uint32_t kFlightFirstEndFormat = 0x8200bf60;
inline constexpr uint32_t kFlightSecondEndFormat = 0x8200bf38;

}  // namespace title::controller_step_data
