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

// The zone boxes: two sets of five (x, y, z) corners; x in the attack frame.
inline constexpr uint32_t kZoneMinTable = kBase + 0x100;
inline constexpr uint32_t kZoneMaxTable = kBase + 0x180;
inline constexpr uint32_t kZoneEntrySize = 12;
inline constexpr int32_t kZoneSets = 2;
inline constexpr int32_t kZonesPerSet = 5;

}  // namespace title::play_routine_data
