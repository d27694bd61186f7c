#pragma once
// Where the action-state methods' constants live (snapshots' title-data
// region). Values shared with the play routines are read at the routines'
// addresses: the step time DT is the routine timer's step, the negative unit
// and one are the match's own, and the lane slopes reuse the routines' YI and
// N.

#include <cstdint>

#include "generated/default/snapshots/play_routine_data.h"

namespace title::action_method_data {

inline constexpr uint32_t kOne = play_routine_data::kOne;
inline constexpr uint32_t kNegativeUnit = play_routine_data::kNegativeUnit;  // NEG
inline constexpr uint32_t kStepTime = play_routine_data::kTimerStep;         // DT
inline constexpr uint32_t kSlopeLow = play_routine_data::kNegativeUnit;      // SLOPE_LOW
inline constexpr uint32_t kSlopeMid1 = play_routine_data::kLineYI;           // SLOPE_MID1
inline constexpr uint32_t kSlopeMid2 = play_routine_data::kNearMargin;       // SLOPE_MID2

inline constexpr uint32_t kBase = 0x846CA000;
// Turns a draw of 0 to 999 (or 1999) into a fraction.
inline constexpr uint32_t kDrawScale = kBase + 0x00;

// The ball holder.
inline constexpr uint32_t kHoldNear2 = kBase + 0x10;      // HOLD_NEAR2
inline constexpr uint32_t kOpenHold = kBase + 0x14;       // OPEN_HOLD: also the drive step
inline constexpr uint32_t kOpenX = kBase + 0x18;          // OPEN_X
inline constexpr uint32_t kOpenTimer = kBase + 0x1C;      // OPEN_TIMER
inline constexpr uint32_t kPressLineup0 = kBase + 0x20;   // PRESS_LINEUP0
inline constexpr uint32_t kPressOther = kBase + 0x24;     // PRESS_OTHER
inline constexpr uint32_t kPassXMin = kBase + 0x28;       // PASS_XMIN
inline constexpr uint32_t kPassXMax = kBase + 0x2C;       // PASS_XMAX
inline constexpr uint32_t kPassYMin = kBase + 0x30;       // PASS_YMIN
inline constexpr uint32_t kYMax = kBase + 0x34;           // YMAX: also the side-line distance
inline constexpr uint32_t kLaneReload = kBase + 0x38;     // LANE_RELOAD
inline constexpr uint32_t kLaneFar = kBase + 0x3C;        // LANE_FAR
inline constexpr uint32_t kLaneScale = kBase + 0x40;      // LANE_SCALE
inline constexpr uint32_t kLaneFull = kBase + 0x44;       // LANE_FULL
inline constexpr uint32_t kSideScale = kBase + 0x48;      // SIDE_SCALE
inline constexpr uint32_t kTargetYTop = kBase + 0x4C;     // Y_TOP
inline constexpr uint32_t kTargetYBottom = kBase + 0x50;  // Y_BOTTOM

// Wander and ball-side follow.
inline constexpr uint32_t kWanderXBase = kBase + 0x80;
inline constexpr uint32_t kWanderXSpan = kBase + 0x84;
inline constexpr uint32_t kWanderYSpan = kBase + 0x88;
inline constexpr uint32_t kWanderYTop = kBase + 0x8C;
inline constexpr uint32_t kWanderYBottom = kBase + 0x90;
inline constexpr uint32_t kWanderMinX = kBase + 0x94;  // the title global WanderMinX
inline constexpr uint32_t kFollowReload = kBase + 0x98;
inline constexpr uint32_t kFollowNear = kBase + 0x9C;
inline constexpr uint32_t kFollowFar = kBase + 0xA0;  // also the follow step
inline constexpr uint32_t kFollowGap = kBase + 0xA4;
inline constexpr uint32_t kFollowLow = kBase + 0xA8;

// The timed action.
inline constexpr uint32_t kActionTime = kBase + 0xC0;
inline constexpr uint32_t kActionEarly = kBase + 0xC4;

// Texts.
inline constexpr uint32_t kLaneAssertText = kBase + 0x100;
inline constexpr uint32_t kPadStepAssertText = kBase + 0x140;

}  // namespace title::action_method_data
