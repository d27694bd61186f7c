#pragma once
// Where the constants of the attack tests, the court geometry, the passes,
// the shot and the ball throws lie in the image. play_data.cpp lists the
// values of those no other table writes; an address shared with another
// table keeps that table's value.

#include <cstdint>

#include "generated/default/sim/controller_data.h"

namespace title::play_data {

using controller_data::kFloatOrigin;
using controller_data::kFloatUnit;
using controller_data::kStepTime;

// Attack opportunity tests.
inline constexpr uint32_t kBasketX = 0x822901f4;
inline constexpr uint32_t kJumpReachSq = 0x8200158c;
inline constexpr uint32_t kStealCueValue = 0x820015b8;  // drive range, not boosted
inline constexpr uint32_t kDriveRangeBoosted = 0x820012b4;
using controller_data::kPredictLeadDistance;  // factor of the option in lane radius A
inline constexpr uint32_t kDriveLaneBaseA = 0x820015b4;
inline constexpr uint32_t kDriveLaneScaleB = 0x820015b0;
inline constexpr uint32_t kDriveLaneBaseB = 0x820015ac;
inline constexpr uint32_t kConst1590 = 0x82001590;  // lane radius of a team without pads; lane point divisor
inline constexpr uint32_t kLanePointReachSq = 0x820015bc;

// Stick.
using controller_data::kConst15A4;  // subtracted from the stick angle

// Court geometry.
inline constexpr uint32_t kStickLimitYMin = 0x82001584;
inline constexpr uint32_t kCourtEdgeYMax = 0x82001580;
inline constexpr uint32_t kCourtEdgeXMin = 0x82001594;
inline constexpr uint32_t kCourtEdgeXMax = 0x82001598;
inline constexpr uint32_t kBehindStartScore = 0x82001588;
inline constexpr uint32_t kLaneDepth = 0x822901f0;
inline constexpr uint32_t kCourtXMin = 0x82000dd0;
inline constexpr uint32_t kCourtXMax = 0x82001294;
inline constexpr uint32_t kLaneYMin = 0x82000de0;
inline constexpr uint32_t kLaneYMax = 0x8200129c;

// Pass receiver choice.
inline constexpr uint32_t kConst15CC = 0x820015cc;  // length of the aim segment
inline constexpr uint32_t kPassScoreLimit = 0x820015c8;
inline constexpr uint32_t kPassLeadLimit = 0x820015c4;
inline constexpr uint32_t kNoReceiverMessage = 0x820015d0;

// Shot release.
inline constexpr uint32_t kConst15C0 = 0x820015c0;  // fixed timing and scale

// Ball throws, rolls and prediction.
inline constexpr uint32_t kArcFactor = 0x8200176c;
inline constexpr uint32_t kReboundSpeedStep = 0x820017b0;
inline constexpr uint32_t kLobSpeed = 0x820017bc;
inline constexpr uint32_t kLobRise = 0x820017c0;
inline constexpr uint32_t kHeadingAxisPos = 0x820010c8;  // chance to percent
inline constexpr uint32_t kPredictTimeScale = 0x820017b8;
inline constexpr uint32_t kPredictDrop = 0x820017b4;
inline constexpr uint32_t kZeroDivisorMessage = 0x8200179c;

// Pass launches.
inline constexpr uint32_t kPassSpeed = 0x82001748;
inline constexpr uint32_t kHighArcLift = 0x82001794;
inline constexpr uint32_t kConst1798 = 0x82001798;  // low-arc drop; receiver-tight squared distance
inline constexpr uint32_t kCarriedBallHeight = 0x822907fc;
inline constexpr uint32_t kNearBallSq = 0x82001848;
inline constexpr uint32_t kLeadPassMaxError = 0x82001840;
inline constexpr uint32_t kLeadPassMaxSpeed = 0x82001788;

// Throw at the rim and shot launch.
inline constexpr uint32_t kRimX = 0x822907e0;
inline constexpr uint32_t kRimHeight = 0x822907e4;
inline constexpr uint32_t kRimThrowHeight = 0x8200183c;
using controller_data::kConst16C4;  // rim throw flight, in steps' time
inline constexpr uint32_t kShotArcLevel = 0x82001720;
inline constexpr uint32_t kShotSpeedPerDistance = 0x82001844;
inline constexpr uint32_t kShotMinStep = 0x82001780;
inline constexpr uint32_t kShotMaxStep = 0x82001784;
using controller_data::kConst1614;  // squared-time factor of the shot
inline constexpr uint32_t kReverseFactor = 0x82000de4;

}  // namespace title::play_data
