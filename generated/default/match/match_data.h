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

}  // namespace title::match_data
