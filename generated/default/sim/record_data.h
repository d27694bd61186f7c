#pragma once
// Where the image keeps what the player, team and ball records use: the
// action-state operation tables, the snapshot labels and field tables of the
// team and the ball, the team's texts and its far-distance bound, and the
// application globals these records read. record_data.cpp lists the values
// the image does not bring with it here.

#include <cstdint>

#include "generated/default/sim/sim_data.h"

namespace title::record_data {

// Operation tables of the action states: seven entries each; the base class's
// table lies directly before the table of code 1.
inline constexpr uint32_t kActionBaseTable = 0x82001328;
inline constexpr uint32_t kActionTables = 0x82001344;
inline constexpr uint32_t kActionTableSize = 28;
inline constexpr int32_t kFirstActionCode = 1;
inline constexpr int32_t kLastActionCode = 20;
constexpr uint32_t ActionTable(int32_t code) { return kActionTables + kActionTableSize * uint32_t(code - 1); }
inline constexpr uint32_t kPlayerActionStateSize = 8;

enum ActionSlot : uint32_t {
    kDestroyAction = 0,
    kEnterAction = 1,
    kStepAction = 2,
    kStepActionWithPad = 3,
    kQueryActionForHolder = 4,
    kQueryActionForController = 5,
    kQueryActionForRoster = 6,
};

// Application globals.
inline constexpr uint32_t kHideFoulEvents = 0x822c50b0;  // byte: fouls are not shown on the overlay

// Player record: field table and its row count (the label is a format,
// controller_data.h).
inline constexpr uint32_t kPlayerFieldTable = 0x82290808;
inline constexpr uint32_t kPlayerFieldCount = 0x82003020;
inline constexpr uint32_t kPlayerFieldNames = sim_data::RowNames(sim_data::kPlayerRecord);
// Team record: snapshot label, field table and its row count; the label text
// is the one the match options' team section already gives that address.
inline constexpr uint32_t kTeamLabel = 0x82000e20;
inline constexpr uint32_t kTeamFieldTable = 0x82291508;
inline constexpr uint32_t kTeamFieldCount = 0x8200302c;
inline constexpr uint32_t kTeamFieldNames = sim_data::RowNames(sim_data::kTeamRecord);
// Ball record: the same.
inline constexpr uint32_t kBallLabel = 0x820017a8;
inline constexpr uint32_t kBallFieldTable = 0x822917b8;
inline constexpr uint32_t kBallFieldCount = 0x82003030;
inline constexpr uint32_t kBallFieldNames = sim_data::RowNames(sim_data::kBallRecord);
inline constexpr uint32_t kFieldNameStride = 0x10;

// Team texts and bound.
inline constexpr uint32_t kFarDistanceSquared = 0x82001650;
inline constexpr uint32_t kSlotPlayerActionsFormat = 0x82001654;
inline constexpr uint32_t kActions12And13Format = 0x8200166c;
inline constexpr uint32_t kTeamEntryMessage = 0x82001680;  // %d: the roster entry

// Our own reports, after the controller's in the simulation's region.
constexpr uint32_t RecordMessage(uint32_t i) { return sim_data::kRegionBase + 0x3400 + 0x80 * i; }
inline constexpr uint32_t kTeamSlotMessage = RecordMessage(0);       // %d: the player slot
inline constexpr uint32_t kNoStatsRecordMessage = RecordMessage(1);  // %d: the player's slot index
inline constexpr uint32_t kNoPadTakerMessage = RecordMessage(2);     // %d: the pad
inline constexpr uint32_t kTeamIndexMessage = RecordMessage(3);      // %d: the index asked for

}  // namespace title::record_data
