#pragma once
// Where the controller's constants, tables, label format and reports live.
// The image holds most of them; our own reports lie in the simulation's part
// of the title-data region. controller_data.cpp lists the values.

#include <cstdint>

#include "generated/default/sim/sim_data.h"

namespace title::controller_data {

inline constexpr uint32_t kFloatOrigin = 0x82001324;
inline constexpr uint32_t kFloatUnit = 0x8200107c;
inline constexpr uint32_t kStepTime = 0x8200088c;

inline constexpr uint32_t kDefaultMoveSpeed = 0x8200b50c;
inline constexpr uint32_t kCarryRateScale = 0x8200b518;
inline constexpr uint32_t kConstB528 = 0x8200b528;  // half factor; also ratio bound B of the sectors
inline constexpr uint32_t kState4Time = 0x8200b53c;
inline constexpr uint32_t kTargetReachRadiusSq = 0x8200be38;
inline constexpr uint32_t kMoveLatePartRatio = 0x8200bed8;  // a double
inline constexpr uint32_t kPredictHeight = 0x8200be88;
inline constexpr uint32_t kPredictLiftHeight = 0x8200be84;
inline constexpr uint32_t kPredictLeadDistance = 0x82001204;

// Ratio bounds of the direction sectors (x / y): A < B < C, D < A.
inline constexpr uint32_t kConst1614 = 0x82001614;           // A (the pads' down threshold too)
inline constexpr uint32_t kAdjacentBlockSpeed = 0x8200b58c;  // C
inline constexpr uint32_t kSectorRatioLow = 0x8200171c;      // D

// One {x, y, height} per direction sector.
inline constexpr uint32_t kSectorVectorTable = 0x82292700;
inline constexpr int32_t kSectorCount = 8;

// Move table: 16 entries of 52 bytes (ControllerMoveEntry, controller_moves.h).
inline constexpr uint32_t kMoveTable = 0x8200bad8;
inline constexpr int32_t kMoveTableCount = 16;
inline constexpr uint32_t kMoveEntrySize = 52;
inline constexpr uint32_t kMoveEntryFloat = 8;
inline constexpr uint32_t kMoveEntryKind = 32;
// Turn variants: four 8-byte entries directly after the move table.
inline constexpr uint32_t kTurnVariantTable = 0x8200be18;
inline constexpr int32_t kTurnVariantCount = 4;
inline constexpr uint32_t kTurnVariantSize = 8;

// Basket point, facing and move choice.
inline constexpr uint32_t kControllerBasketX = 0x82292a20;  // per unit of attacking direction
inline constexpr uint32_t kOpponentNearRadiusSq = 0x8200be40;
inline constexpr uint32_t kMoveAngleScale = 0x8200be3c;
inline constexpr uint32_t kConst16C4 = 0x820016c4;  // clock below which a call chance rises
inline constexpr uint32_t kConst15A4 = 0x820015a4;  // facing toward the attacking direction
inline constexpr uint32_t kFacingBasketLine = 0x8200be60;
inline constexpr uint32_t kAngleQuantStep = 0x82000de8;
inline constexpr uint32_t kBallFacingTime = 0x8200ea08;

// State entries.
inline constexpr uint32_t kState2Time = 0x8200b524;
inline constexpr uint32_t kState11Time = 0x8200b52c;
inline constexpr uint32_t kLandingRecoveryTime = 0x8200b534;
inline constexpr uint32_t kConstB544 = 0x8200b544;  // line that picks the state-3 hold
inline constexpr uint32_t kState3LongTime = 0x8200bec8;
inline constexpr uint32_t kJumpStartSpeed = 0x82001704;

// Move start and flight timing.
inline constexpr uint32_t kMoveTableTimeScale = 0x8200b504;
inline constexpr uint32_t kRandomMoveRangeSq = 0x8200be7c;
inline constexpr uint32_t kMoveLengthOffset = 0x8200b57c;
inline constexpr uint32_t kMoveLengthScale = 0x8200becc;
inline constexpr uint32_t kMoveTimerScale = 0x8200be80;

// Player timers.
inline constexpr uint32_t kPlayerTimerLimit = 0x820012ac;
inline constexpr uint32_t kPassLineX = 0x820012b0;  // limit of the lane timer

// The player's snapshot label: a format of the image (%d: the slot index).
inline constexpr uint32_t kPlayerLabelFormat = 0x82001574;
inline constexpr uint32_t kPlayerLabelSize = 64;

// Ratings by roster class (the word +4 of the player's roster record).
inline constexpr uint32_t kPlayerRatingTable = 0x8200b590;
inline constexpr int32_t kPlayerRatingCount = 8;

// The roster word a new controller hands to the presentation.
inline constexpr uint32_t kInitialRosterWord = 0x8200bebc;

// Snapshot registration: label format (%d: the slot index). The field table
// and its row count are ours (sim_data.h): the match's own table runs over
// the image address of the title's.
inline constexpr uint32_t kControllerLabelFormat = 0x8200be44;
inline constexpr uint32_t kControllerLabelSize = 128;
inline constexpr uint32_t kControllerFieldTable = sim_data::Table(sim_data::kControllerRecord);
inline constexpr uint32_t kControllerFieldCount = sim_data::RowCount(sim_data::kControllerRecord);

// Assertion texts of the image.
inline constexpr uint32_t kSectorRangeMessage = 0x8200be64;
inline constexpr uint32_t kMarkedSlotMessage = 0x8200be8c;
inline constexpr uint32_t kLineRecordMessage = 0x8200bea8;

// Our own reports.
inline constexpr uint32_t kMessageBase = sim_data::kRegionBase + 0x3000;
constexpr uint32_t Message(uint32_t i) { return kMessageBase + 0x80 * i; }
// %s: the table; %d: the index read.
inline constexpr uint32_t kTableIndexMessage = Message(0);
inline constexpr uint32_t kMoveTableName = Message(1);
inline constexpr uint32_t kRatingTableName = Message(2);

}  // namespace title::controller_data
