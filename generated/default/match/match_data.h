#pragma once
// Where the match set-up's and the players' constants live. The image holds
// the step constants, the snapshot labels, field tables and their counts; the
// names of the table rows and our own reports live in the match's part of the
// title-data region (0x847A0000 to 0x847AFFFF). match_data.cpp lists the values.

#include <cstdint>

namespace title::match_data {

inline constexpr uint32_t kTimerRest = 0x82000868;   // K0: rest value of every match timer
inline constexpr uint32_t kStepLength = 0x8200088c;  // STEP: one simulation step
inline constexpr uint32_t kFlipFactor = 0x82000de4;  // KFLIP: reverses a direction (users' table)
inline constexpr uint32_t kAllowanceRaiseStart = 0x820010c8;
inline constexpr uint32_t kFloatOne = 0x8200107c;   // K1 (core's)
inline constexpr uint32_t kFloatZero = 0x82001324;  // Z (core's)

inline constexpr uint32_t kZeroVectorMessage = 0x8200130c;

// Snapshot registration: record labels, field tables and the words holding their row counts.
inline constexpr uint32_t kMatchLabel = 0x820009a0;
inline constexpr uint32_t kMatchFieldTable = 0x82290b28;
inline constexpr uint32_t kMatchFieldCount = 0x82003024;
inline constexpr uint32_t kSlotLabelFormat = 0x82009fbc;  // %d: the slot index
inline constexpr uint32_t kSlotStateFieldTable = 0x82291a58;
inline constexpr uint32_t kSlotStateFieldCount = 0x82003038;
inline constexpr uint32_t kSessionLabel = 0x82009fd4;
inline constexpr uint32_t kSessionFieldTable = 0x82291b08;
inline constexpr uint32_t kSessionFieldCount = 0x8200303c;

inline constexpr uint32_t kRegionBase = 0x847A0000;
inline constexpr uint32_t kRowNameBase = kRegionBase;  // 32 bytes per row name
inline constexpr uint32_t kRowNameStride = 0x20;
inline constexpr uint32_t kMessageBase = kRegionBase + 0x4000;
constexpr uint32_t Message(uint32_t i) { return kMessageBase + 0x80 * i; }

// %d: the slot index.
inline constexpr uint32_t kIncompleteSlotMessage = Message(0);
// %s: what is missing (one of the record names below).
inline constexpr uint32_t kMissingRecordMessage = Message(1);
// %s: what could not be allocated.
inline constexpr uint32_t kAllocationFailedMessage = Message(2);
inline constexpr uint32_t kSessionName = Message(3);
inline constexpr uint32_t kBallName = Message(4);
inline constexpr uint32_t kBallStateName = Message(5);
inline constexpr uint32_t kEventSinkName = Message(6);
inline constexpr uint32_t kRosterBlockName = Message(7);
inline constexpr uint32_t kTeamName = Message(8);
inline constexpr uint32_t kPlayStateName = Message(9);
inline constexpr uint32_t kStoreName = Message(10);
inline constexpr uint32_t kSnapshotBuffersName = Message(11);
// A formatted slot label is cut to this many bytes, terminator included.
inline constexpr uint32_t kSlotLabelBufferSize = 32;
// The match options' reader could not get its handler objects.
inline constexpr uint32_t kOptionHandlersMissingMessage = Message(12);

// The options reader's handler classes: slot 0 deletes, slot 1 handles.
inline constexpr uint32_t kOptionStartHandlerVtable = 0x82000df4;
inline constexpr uint32_t kOptionAttributeHandlerVtable = 0x82000dfc;
inline constexpr uint32_t kOptionEndHandlerVtable = 0x82000e04;
inline constexpr uint32_t kOptionTextHandlerVtable = 0x82009f60;

// Element names of the options text's sections.
inline constexpr uint32_t kPad0SectionName = 0x82000e30;
inline constexpr uint32_t kPad1SectionName = 0x82000e28;
inline constexpr uint32_t kTeamSectionName = 0x82000e20;
inline constexpr uint32_t kPlayerSectionName = 0x82000e18;
inline constexpr uint32_t kMatchSectionName = 0x82000e0c;

// Attribute names and values of the options text.
inline constexpr uint32_t kPeriodLengthKey = 0x82000e5c;
inline constexpr uint32_t kOptionWordKey = 0x82000e54;
inline constexpr uint32_t kOptionFloatKey = 0x82000e48;
inline constexpr uint32_t kOptionByteKey = 0x82000e40;
inline constexpr uint32_t kOptionByteBKey = 0x82000e38;
inline constexpr uint32_t kPadSideKey = 0x82001074;
inline constexpr uint32_t kPadSide0Value = 0x8200106c;
inline constexpr uint32_t kPadSide1Value = 0x82001064;
inline constexpr uint32_t kSelectKey = 0x8200105c;  // team and player sections
inline constexpr uint32_t kTeam0Value = 0x82001054;
inline constexpr uint32_t kTeam1Value = 0x8200104c;
inline constexpr uint32_t kTeamWordKey = 0x82001040;
inline constexpr uint32_t kTeamFlagKey = 0x82001030;
// The ten roster-position values of a player's select key, position 0 first.
inline constexpr uint32_t kRosterPositionValues[10] = {
    0x82001024, 0x82001018, 0x8200100c, 0x82001000, 0x82000ff4,
    0x82000fe8, 0x82000fdc, 0x82000fd4, 0x82000fc8, 0x82000fbc,
};
inline constexpr uint32_t kPlayerNameKey = 0x82000fb0;
inline constexpr uint32_t kNumbered40Key = 0x82000fa4;
inline constexpr uint32_t kNumbered44Key = 0x82000f98;
inline constexpr uint32_t kNumbered56Key = 0x82000f8c;
inline constexpr uint32_t kNumbered52Key = 0x82000f84;
inline constexpr uint32_t kNumbered48Key = 0x82000f78;
inline constexpr uint32_t kBoolKey = 0x82000f70;
inline constexpr uint32_t kGroup1Key = 0x82000f64;
inline constexpr uint32_t kGroup2Key = 0x82000f18;
inline constexpr uint32_t kGroup3Key = 0x82000ed8;
inline constexpr uint32_t kGroup4Key = 0x82000e90;
inline constexpr uint32_t kIntegerKey = 0x82000e70;
inline constexpr uint32_t kFlagValue = 0x82000e6c;  // value that sets the named flags
// Value texts of the four value groups and the choice each one stores.
struct OptionChoice {
    uint32_t text;
    int32_t choice;
};
inline constexpr OptionChoice kGroup1Values[] = {
    {0x82000f58, 0}, {0x82000f48, 3}, {0x82000f40, 2}, {0x82000f30, 4}, {0x82000f24, 1},
};
inline constexpr OptionChoice kGroup2Values[] = {
    {0x82000f10, 1}, {0x82000f08, 2}, {0x82000efc, 3}, {0x82000ef4, 4}, {0x82000eec, 0}, {0x82000ee4, 5},
};
inline constexpr OptionChoice kGroup3Values[] = {
    {0x82000ecc, 0}, {0x82000ec0, 1}, {0x82000eb4, 2}, {0x82000ea8, 3}, {0x82000e9c, 4},
};
inline constexpr OptionChoice kGroup4Values[] = {
    {0x82000e88, 0},
    {0x82000e80, 1},
    {0x82000e78, 2},
};
// Fifteen pointers to the flag names, flag 0 first.
inline constexpr uint32_t kFlagNameTable = 0x82290190;
inline constexpr int kFlagNameCount = 15;
inline constexpr uint32_t kFlagNameTextBase = kRegionBase + 0x5000;  // 32 bytes per name

// Court geometry.
inline constexpr uint32_t kEndLinePositive = 0x8200085c;
inline constexpr uint32_t kEndLineNegative = 0x82000dd0;
inline constexpr uint32_t kSidelinePositive = 0x82000860;
inline constexpr uint32_t kSidelineNegative = 0x82000dd4;
inline constexpr uint32_t kSideSignNotBelow = 0x82000dd8;  // coordinate at or above the centre
inline constexpr uint32_t kSideSignBelow = 0x82000ddc;     // below the centre, or not a number
inline constexpr uint32_t kEndLineClearPositive = 0x8200086c;
inline constexpr uint32_t kEndLineClearNegative = 0x82000de0;
inline constexpr uint32_t kSidelineHalfLimit = 0x822901d0;
inline constexpr uint32_t kArcCentreDistance = 0x822901d4;
inline constexpr uint32_t kCornerHalfWidth = 0x822901dc;
inline constexpr uint32_t kCornerStartPositive = 0x82000874;
inline constexpr uint32_t kCornerStartNegative = 0x820009c0;
inline constexpr uint32_t kArcRadiusSquared = 0x820009bc;
inline constexpr uint32_t kQuantizeOffset = 0x82000df0;
inline constexpr uint32_t kQuantizeScale = 0x82000dec;
inline constexpr uint32_t kQuantizeStep = 0x82000de8;

}  // namespace title::match_data
