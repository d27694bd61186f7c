#pragma once
// Where the match event table, the event sink and the event presentation
// controller read their title data: the image's texts, formats, floats and
// class tables at their own addresses, and our few messages in the application
// core's part of the title-data region. match_event_data.cpp lists the values.

#include <cstdint>

#include "generated/default/render/objects/objects_data.h"

namespace title::match_event_data {

// Floats.
inline constexpr uint32_t kFloor = 0x82001324;          // floor and reset value of the hold and the values
inline constexpr uint32_t kFloatOne = 0x8200107c;       // the fourth action value's default
inline constexpr uint32_t kHoldInitial = 0x82000de4;    // a new sink's hold
inline constexpr uint32_t kStepLength = 0x8200088c;     // one simulation step
inline constexpr uint32_t kStartTimeStep = 0x8200ea8c;  // a kind-5 clip's start: draw x this x the scale
inline constexpr uint32_t kClipTimeScale = 0x8200ea04;

// The event file and the tree's globals while it is read.
inline constexpr uint32_t kEventFileName = 0x8200e68c;
inline constexpr uint32_t kEventTableRoot = 0x822c50bc;
inline constexpr uint32_t kEventTableCurrentNode = 0x822c50c0;

// Class tables: the three element handlers and the three node classes.
inline constexpr uint32_t kStartHandlerVtable = 0x8200e5a0;
inline constexpr uint32_t kAttributeHandlerVtable = 0x8200e5b4;
inline constexpr uint32_t kEndHandlerVtable = 0x8200e5bc;
inline constexpr uint32_t kEventTableNodeVtable = 0x8200e54c;
inline constexpr uint32_t kEventDefNodeVtable = 0x8200e4ac;
inline constexpr uint32_t kEventActionNodeVtable = 0x8200e3e0;

// Element names and keys.
inline constexpr uint32_t kRootElement = 0x8200e5a8;
inline constexpr uint32_t kTableCapacityKey = 0x8200e598;
inline constexpr uint32_t kEventElement = objects_data::kClassNames[8];  // the controller's class name
inline constexpr uint32_t kNameKey = 0x8200d6a0;  // also a key of the match options text
inline constexpr uint32_t kHoldKey = 0x8200e540;
inline constexpr uint32_t kEventCapacityKey = 0x8200e538;
inline constexpr uint32_t kCueKey = 0x8200e530;
inline constexpr uint32_t kActionElement = 0x8200e4f4;
inline constexpr uint32_t kKindKey = 0x8200e4a4;
inline constexpr uint32_t kClipKey = 0x8200e440;
inline constexpr uint32_t kFlagKey = 0x8200e434;
inline constexpr uint32_t kValuesKey = 0x8200e428;
inline constexpr uint32_t kValue40Key = 0x8200e420;
inline constexpr uint32_t kValue44Key = 0x8200e418;
inline constexpr uint32_t kCueGroupName = 0x8200e3b0;  // the title audio's first group

// Kind value names in the order they are compared, with their kinds.
struct KindName {
    uint32_t name;
    int32_t kind;
};
inline constexpr KindName kKindNames[8] = {
    {objects_data::kClassNames[2], 1},
    {objects_data::kClassNames[10], 2},
    {objects_data::kClassNames[11], 5},
    {objects_data::kClassNames[6], 4},
    {0x8200e48c, 6},
    {0x8200e484, 3},
    {0x8200e474, 7},
    {0x8200e46c, 8},
};

// Reports of the table reader.
inline constexpr uint32_t kTooManyEventsFormat = 0x8200e560;
inline constexpr uint32_t kTooManyActionsFormat = 0x8200e4c0;
inline constexpr uint32_t kUnknownKeyFormat = 0x8200e4fc;
inline constexpr uint32_t kUnknownActionValueFormat = 0x8200e3f4;

// The sink's resources: the numbered figure models 1 to 5, then the models of
// kinds 2 and 3, the scene model the update reads, and the models of kinds 4 and 5.
inline constexpr uint32_t kNumberedModelFormat = 0x8200e784;
inline constexpr uint32_t kKind2Model = 0x8200e75c;
inline constexpr uint32_t kKind3Model = 0x8200e730;
inline constexpr uint32_t kSceneModel = 0x8200e704;
inline constexpr uint32_t kKind4Model = 0x8200e6d4;  // shared with the digit display's model
inline constexpr uint32_t kKind5Model = 0x8200e6a8;
// Models of the skinned kinds; kind 6's name is also the clip of kinds 6 and 8.
inline constexpr uint32_t kKind6Model = 0x8200e620;
inline constexpr uint32_t kKind7Model = 0x8200e7e4;
inline constexpr uint32_t kKind8Model = 0x8200e600;

// Clip names and the dispatch.
inline constexpr uint32_t kSecondIndexMarker = 0x8200e7b0;
inline constexpr uint32_t kNoSecondIndexFormat = 0x8200e7bc;
inline constexpr uint32_t kClipNameFormat = 0x8200e678;
inline constexpr uint32_t kDigitMarker = 0x8200e674;
inline constexpr uint32_t kNoDigitMarkerFormat = 0x8200e63c;
inline constexpr uint32_t kNoClipResourceFormat = 0x8200e5d0;
inline constexpr uint32_t kSlotZeroTakenFormat = 0x8200ea6c;

// The sink's snapshot registration.
inline constexpr uint32_t kSinkLabel = 0x8200e5c4;
inline constexpr uint32_t kSinkFieldTable = 0x82291b88;
inline constexpr uint32_t kSinkFieldCount = 0x82003040;
inline constexpr uint32_t kSinkFieldNames = 0x847B4120;  // 32 bytes per row name

// Our own reports.
inline constexpr uint32_t kClipNameTooLongMessage = 0x847B4000;  // the cut name

inline constexpr uint32_t kClipNameBuffer = 256;
inline constexpr uint32_t kModelPathBuffer = 256;

}  // namespace title::match_event_data
