#pragma once
// Where the computer player's animation choice, opponent check and step output
// find their constants and tables. Values: controller_output_data.cpp.

#include <cstdint>

#include "generated/default/sim/controller_data.h"

namespace title::controller_output_data {

// Animation codes by direction sector change (or opponent sector), one word each.
inline constexpr uint32_t kAnimMoveBySectorTable = 0x8200b5a4;
inline constexpr uint32_t kAnimMoveBallBySectorTable = 0x8200b5c4;
inline constexpr uint32_t kAnimOpponentGridTable = 0x8200b5f8;  // opponent sector + 8 x sector change
inline constexpr int32_t kAnimOpponentGridCount = 64;
inline constexpr uint32_t kAnimOpponentTable = 0x8200b6f8;
inline constexpr uint32_t kAnimHolderBySectorTable = 0x8200b718;
inline constexpr uint32_t kAnimHolderState3BySectorTable = 0x8200b738;
inline constexpr uint32_t kAnimState3BySectorTable = 0x8200b758;
inline constexpr int32_t kAnimSectorCount = 8;
// One word (the ball-holding variant) and one flag byte per animation code.
inline constexpr uint32_t kAnimBallVariantTable = 0x8200b828;
inline constexpr uint32_t kAnimSlowFlags = 0x8200b778;
inline constexpr int32_t kAnimationCodeCount = 172;

// Play rates of a flagged animation: by roster class, and for a boosted player.
inline constexpr uint32_t kSpeedFactorTable = 0x8200b5e4;
inline constexpr int32_t kSpeedFactorCount = 5;
inline constexpr uint32_t kFlaggedSpeedFactor = 0x8200b51c;

inline constexpr uint32_t kConstB588 = 0x8200b588;  // marking wait limit; a holder's cue phase
inline constexpr uint32_t kConst10C4 = 0x820010c4;  // a ball holder stops for an opponent beside it
inline constexpr uint32_t kReverseFactor = 0x82000de4;
inline constexpr uint32_t kHeadingAxisPos = 0x820010c8;
inline constexpr uint32_t kHeadingAxisNeg = 0x8200bf24;
inline constexpr uint32_t kTargetTimerRate = 0x8200b558;
inline constexpr uint32_t kAnim138CueTimeA = 0x8200bf20;
inline constexpr uint32_t kAnim138CueTimeB = 0x8200bf1c;
inline constexpr uint32_t kAnim151CueTimeA = 0x8200bf18;
inline constexpr uint32_t kAnim151CueTimeB = 0x8200bf14;

// Assertion texts of the image.
inline constexpr uint32_t kPositionNotANumberMessage = 0x8200bed0;
inline constexpr uint32_t kNoPlayerSlotMessage = 0x8200bee0;

// Names of the tables in our index reports.
inline constexpr uint32_t kAnimTableName = controller_data::Message(3);
inline constexpr uint32_t kSpeedTableName = controller_data::Message(4);

}  // namespace title::controller_output_data
