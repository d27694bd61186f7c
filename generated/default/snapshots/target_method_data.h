#pragma once
// Where the constants of the hold, direct-target, waypoint and play-phase
// action methods live (snapshots' title-data region). Values the title uses in
// several roles are one word: the step is the play routines' timer step, the
// catch height is the waypoint spread, the arrival band is the band's high
// edge and the computer's aim step, the band's upper x bound is the random
// waypoint's low y bound for the other side, and the open-spot end points are
// the play area's x bounds.

#include <cstdint>

#include "generated/default/sim/play_data.h"
#include "generated/default/snapshots/play_routine_data.h"

namespace title::target_method_data {

inline constexpr uint32_t kStep = play_routine_data::kTimerStep;  // DT
inline constexpr uint32_t kOne = play_routine_data::kOne;
inline constexpr uint32_t kZero = play_routine_data::kZero;
inline constexpr uint32_t kNegativeUnit = play_routine_data::kNegativeUnit;  // NEG

inline constexpr uint32_t kBase = 0x846CA800;

// Waypoint set-up.
inline constexpr uint32_t kSpread = kBase + 0x00;      // SPREAD; also the catch height
inline constexpr uint32_t kSideLow = kBase + 0x04;     // sideline y for an owner below zero
inline constexpr uint32_t kSideHigh = kBase + 0x08;    // sideline y for the others
inline constexpr uint32_t kBandHigh = kBase + 0x0C;    // BAND_HIGH = ARRIVE_Y = AIM_STEP
inline constexpr uint32_t kBandLow = kBase + 0x10;     // BAND_LOW
inline constexpr uint32_t kDrawScale = kBase + 0x14;   // SCALE: a draw of 0..999 to a fraction
inline constexpr uint32_t kYLowPos = kBase + 0x18;     // YL_POS
inline constexpr uint32_t kYHighPos = kBase + 0x1C;    // YH_POS
inline constexpr uint32_t kYLowNeg = kBase + 0x20;     // YL_NEG = XMAX_BAND
inline constexpr uint32_t kYHighNeg = kBase + 0x24;    // YH_NEG
inline constexpr uint32_t kXHighBall = kBase + 0x28;   // XH_BALL
inline constexpr uint32_t kXHighOther = kBase + 0x2C;  // XH_OTHER
inline constexpr uint32_t kLanePos = kBase + 0x30;     // LANE_POS
inline constexpr uint32_t kLaneNeg = kBase + 0x34;     // LANE_NEG
// A title global nothing in the match writes.
inline constexpr uint32_t kRandomWaypointDepth = kBase + 0x38;

// Waypoint pursuit.
inline constexpr uint32_t kArriveY = kBandHigh;
inline constexpr uint32_t kSwing = kBase + 0x40;            // SWING
inline constexpr uint32_t kPursuitXMin = kBase + 0x44;      // XMIN
inline constexpr uint32_t kSidelineXMax = kBase + 0x48;     // XMAX_SIDE
inline constexpr uint32_t kBandXMax = kYLowNeg;             // XMAX_BAND
inline constexpr uint32_t kEdgeTriggerHigh = kBase + 0x4C;  // EDGE_TRIGGER_HIGH
inline constexpr uint32_t kEdgeHigh = play_data::kCourtEdgeXMax;
inline constexpr uint32_t kEdgeLow = play_data::kCourtEdgeXMin;

// Direct targets and the ball chase.
inline constexpr uint32_t kNearLeadTime = kBase + 0x60;
inline constexpr uint32_t kChaseLeadTime = kBase + 0x64;
inline constexpr uint32_t kCatchRadiusSq = kBase + 0x68;
inline constexpr uint32_t kCatchLow = kBase + 0x6C;
inline constexpr uint32_t kCatchHigh = kBase + 0x70;
inline constexpr uint32_t kAttackScale = kBase + 0x74;  // S
inline constexpr uint32_t kAttackDepth = kBase + 0x78;  // Cx
inline constexpr uint32_t kAttackWidth = kBase + 0x7C;  // Cy

// Hold and release.
inline constexpr uint32_t kCatchHeight = kSpread;

// Play phases.
inline constexpr uint32_t kClaimDelay = kBase + 0x80;
inline constexpr uint32_t kAimStep = kBandHigh;
inline constexpr uint32_t kResumeMessage = kBase + 0xA0;        // text, 32 bytes
inline constexpr uint32_t kFormationRowMessage = kBase + 0xC0;  // text, 64 bytes: %d the row

// Formation points: five rows of the five lineup places, (x, y, height) each;
// x in the attack frame.
inline constexpr uint32_t kFormationTable = kBase + 0x100;
inline constexpr uint32_t kFormationEntrySize = 12;
inline constexpr int32_t kFormationRows = 5;
inline constexpr int32_t kLineupPlaces = 5;

}  // namespace title::target_method_data
