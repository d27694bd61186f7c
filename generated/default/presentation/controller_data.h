#pragma once
// Where the presentation controllers keep their globals and read their title
// data: the words the image gives an address for, and the rest in the
// presentation's part of our title-data region (0x840DA000 to 0x840DBFFF).

#include <cstdint>

#include "generated/default/presentation/feed_data.h"
#include "generated/default/render/objects/objects_data.h"

namespace title::controller_data {

// The PresentationControllerList pointer; the phase clock is the feed's.
inline constexpr uint32_t kControllerListGlobal = 0x822c50ec;
inline constexpr uint32_t kPresentationClock = feed_data::kPresentationClock;

// Class names, one per paired object: the render-object factory compares the
// same texts, so both halves of a pair are built under one name.
namespace names = objects_data;
inline constexpr uint32_t kFigureControllerName = names::kClassNames[2];
inline constexpr uint32_t kBallControllerName = names::kClassNames[0];
inline constexpr uint32_t kOverlayControllerName = names::kClassNames[1];
inline constexpr uint32_t kPlayStateControllerName = names::kClassNames[11];
inline constexpr uint32_t kFigureGroupControllerName = names::kClassNames[9];
inline constexpr uint32_t kScoreControllerName = names::kClassNames[5];
inline constexpr uint32_t kSlotListControllerName = names::kClassNames[8];
inline constexpr uint32_t kSideFigureControllerName = names::kClassNames[6];
inline constexpr uint32_t kPresentationStateName = names::kClassNames[7];
inline constexpr uint32_t kStatusControllerName = names::kClassNames[12];
inline constexpr uint32_t kSideModelControllerName = names::kClassNames[13];
inline constexpr uint32_t kClipFigureControllerName = names::kClassNames[10];

// Class tables of our classes (six slots each).
inline constexpr uint32_t kVtableBase = 0x840DA000;
constexpr uint32_t Vtable(uint32_t i) { return kVtableBase + 0x20 * i; }
inline constexpr uint32_t kPresentationControllerVtable = Vtable(0);
inline constexpr uint32_t kFigureControllerVtable = Vtable(1);
inline constexpr uint32_t kBallControllerVtable = Vtable(2);
inline constexpr uint32_t kOverlayControllerVtable = Vtable(3);
inline constexpr uint32_t kPlayStateControllerVtable = Vtable(4);
inline constexpr uint32_t kScoreControllerVtable = Vtable(5);
inline constexpr uint32_t kSideFigureControllerVtable = Vtable(6);
inline constexpr uint32_t kPresentationStateVtable = Vtable(7);
inline constexpr uint32_t kStatusControllerVtable = Vtable(8);
inline constexpr uint32_t kClipFigureControllerVtable = Vtable(9);

// Constants of the constructors.
inline constexpr uint32_t kUnsetTimer = 0x840DA200;         // float: a timer not running
inline constexpr uint32_t kBallTrailDefNameA = 0x840DA220;  // timed-object names
inline constexpr uint32_t kBallTrailDefNameB = 0x840DA240;
inline constexpr uint32_t kTrailDefMissingMessage = 0x840DA260;
inline constexpr uint32_t kListNotEmptyMessage = 0x840DA2A0;

}  // namespace title::controller_data
