#pragma once
// Where the computer ball handler's and the reposition routines' constants
// live (snapshots' title-data region). The step length is the match's own;
// the stall limit is the shot evaluation's steep ratio (one title value).

#include <cstdint>

#include "generated/default/match/match_data.h"
#include "generated/default/snapshots/shot_evaluation_data.h"

namespace title::ball_handler_data {

inline constexpr uint32_t kStep = match_data::kStepLength;       // STEP
inline constexpr uint32_t kStallLimit = shot_data::kSteepRatio;  // STALL

// Shared by the reposition routines and the ball handler.
inline constexpr uint32_t kRoutineBase = 0x846C4000;
inline constexpr uint32_t kUniformScale = kRoutineBase + 0x00;     // U
inline constexpr uint32_t kShotSpotSpan = kRoutineBase + 0x04;     // SPAN
inline constexpr uint32_t kShotSpotYScale = kRoutineBase + 0x08;   // YS
inline constexpr uint32_t kShotSpotYOffset = kRoutineBase + 0x0C;  // YO
inline constexpr uint32_t kBack = kRoutineBase + 0x10;             // BACK, also the handler's PROBE
inline constexpr uint32_t kSecondWeight = kRoutineBase + 0x14;     // W2, also the handler's ROUT0
inline constexpr uint32_t kNotBehind = kRoutineBase + 0x18;        // NOTBEHIND
inline constexpr uint32_t kDeep = kRoutineBase + 0x1C;             // DEEP
inline constexpr uint32_t kBandSpan = kRoutineBase + 0x20;         // YSPAN
inline constexpr uint32_t kBandEdge = kRoutineBase + 0x24;         // YEDGE
inline constexpr uint32_t kMiddleBand = kRoutineBase + 0x28;       // YMID
inline constexpr uint32_t kCadenceFactor = kRoutineBase + 0x2C;    // CAD
inline constexpr uint32_t kInnerLine = kRoutineBase + 0x30;        // the global X0

// The ball handler's own.
inline constexpr uint32_t kHandlerBase = 0x846C4080;
inline constexpr uint32_t kSlowStep = kHandlerBase + 0x00;      // SLOW
inline constexpr uint32_t kHoldBase = kHandlerBase + 0x04;      // HBASE
inline constexpr uint32_t kHoldBandLow = kHandlerBase + 0x08;   // YLO
inline constexpr uint32_t kHoldBandHigh = kHandlerBase + 0x0C;  // YHI
inline constexpr uint32_t kPassReset = kHandlerBase + 0x10;     // PASSRESET
inline constexpr uint32_t kBeyondFactor = kHandlerBase + 0x14;  // BEYONDF
inline constexpr uint32_t kPercent = kHandlerBase + 0x18;       // PCT
inline constexpr uint32_t kJitter = kHandlerBase + 0x1C;        // JIT
inline constexpr uint32_t kLanePenalty = kHandlerBase + 0x20;   // LANE
inline constexpr uint32_t kClockFull = kHandlerBase + 0x24;     // TFULL
inline constexpr uint32_t kClockScale = kHandlerBase + 0x28;    // TSCALE
inline constexpr uint32_t kThresholdA = kHandlerBase + 0x2C;    // TA
inline constexpr uint32_t kThresholdB = kHandlerBase + 0x30;    // TB
inline constexpr uint32_t kThresholdC = kHandlerBase + 0x34;    // TC
inline constexpr uint32_t kHoldStart = kHandlerBase + 0x38;     // HOLD0
inline constexpr uint32_t kCoverRadius2 = kHandlerBase + 0x3C;  // COVER2
inline constexpr uint32_t kPassBasket = kHandlerBase + 0x40;    // the global BP

}  // namespace title::ball_handler_data
