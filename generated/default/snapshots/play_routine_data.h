#pragma once
// Where the off-ball play routines' constants live (snapshots' title-data
// region). One address per value: the routines that share a value read the
// same word. The negative unit is the match's own flip factor, the value the
// period start pairs with one as the two attacking directions.

#include <cstdint>

#include "generated/default/match/match_data.h"

namespace title::play_routine_data {

inline constexpr uint32_t kNegativeUnit = match_data::kFlipFactor;  // NEG
inline constexpr uint32_t kOne = match_data::kFloatOne;
inline constexpr uint32_t kZero = match_data::kFloatZero;

// Shared by the routine target, the marking, the anchors, the reaction and
// the routines of the dispatcher.
inline constexpr uint32_t kBase = 0x846C9000;
inline constexpr uint32_t kStepLength = kBase + 0x00;  // S: also the sideways shift
inline constexpr uint32_t kNearMargin = kBase + 0x04;  // N: lead margin, follow margin
inline constexpr uint32_t kProbe = kBase + 0x08;       // W: probe distance, reaction range, zone set-back
inline constexpr uint32_t kTimerReload =
    kBase + 0x0C;  // TR: prediction time, zone margin, lead-run high line
inline constexpr uint32_t kDepthMargin = kBase + 0x10;  // XG: also the busy reaction range
inline constexpr uint32_t kTimerReset = kBase + 0x14;   // MY
inline constexpr uint32_t kUpperLane = kBase + 0x18;    // YA
inline constexpr uint32_t kLowerLane = kBase + 0x1C;    // EDGE

// The marking's predicted point is held inside these.
inline constexpr uint32_t kPredictXCap = kBase + 0x40;
inline constexpr uint32_t kPredictYCapHigh = kBase + 0x44;
inline constexpr uint32_t kPredictYCapLow = kBase + 0x48;
// The lead run turns back toward the middle below this y line.
inline constexpr uint32_t kLeadRunLowLine = kBase + 0x4C;
// The reaction's own.
inline constexpr uint32_t kContactRangeSq = kBase + 0x50;
inline constexpr uint32_t kReactionOptionWeight = kBase + 0x54;
inline constexpr uint32_t kReactionMeasureThreshold = kBase + 0x58;

// The routines of modes 2 to 8 and their dispatcher.
inline constexpr uint32_t kTimerStep = kBase + 0x60;        // subtracted from the routine timer every step
inline constexpr uint32_t kOuterHighLine = kBase + 0x64;    // above the upper lane line
inline constexpr uint32_t kOuterLowLine = kBase + 0x68;     // below the lower lane line
inline constexpr uint32_t kBallDepthLimit = kBase + 0x6C;   // the ball's depth that sends a lead man back
inline constexpr uint32_t kDepthLineMargin = kBase + 0x70;  // MX: also the x nearness of modes 4 and 7
inline constexpr uint32_t kDepthMarginNear = kBase + 0x74;  // XH
inline constexpr uint32_t kDeadBandLow = kBase + 0x78;      // YF
inline constexpr uint32_t kLineYB = kBase + 0x7C;
inline constexpr uint32_t kLineYC = kBase + 0x80;
inline constexpr uint32_t kLineYD = kBase + 0x84;
inline constexpr uint32_t kLineYE = kBase + 0x88;
inline constexpr uint32_t kLineYI = kBase + 0x8C;
inline constexpr uint32_t kBandYJ = kBase + 0x90;
inline constexpr uint32_t kBandYK = kBase + 0x94;
// Title globals the routines read and nothing in the match simulation writes.
inline constexpr uint32_t kPlayDepthLine = kBase + 0x98;
inline constexpr uint32_t kPlayDepthLimit = kBase + 0x9C;

// The zone boxes: two sets of five (x, y, z) corners; x in the attack frame.
inline constexpr uint32_t kZoneMinTable = kBase + 0x100;
inline constexpr uint32_t kZoneMaxTable = kBase + 0x180;
inline constexpr uint32_t kZoneEntrySize = 12;
inline constexpr int32_t kZoneSets = 2;
inline constexpr int32_t kZonesPerSet = 5;

}  // namespace title::play_routine_data
